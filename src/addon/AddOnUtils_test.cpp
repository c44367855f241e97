/*
 * Tests the path helpers of the add-on installer: splitting paths into folder, name and extension,
 * the setup and Windows folders, nested folder creation, and file ages as DOS date-times.
 */
#include "AddOnUtils.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "TestSupport.h"

namespace {

TEST(PathPartsTest, DirectoryNameAndExtension) {
  // A drive-relative path keeps "C:" as its folder, a dot in a folder name makes no extension, and
  // only the last dot counts.
  struct Case {
    std::string path, dir, name, ext;
  } cases[] = {
      {"C:\\Tavrel\\tvl.dll", "C:\\Tavrel\\", "tvl.dll", ".dll"},
      {"tvl.Dll", "", "tvl.Dll", ".Dll"},
      {"C:tvl", "C:", "tvl", ""},
      {"C:\\a.b\\readme", "C:\\a.b\\", "readme", ""},
      {"C:\\Tavrel\\", "C:\\Tavrel\\", "", ""},
      {"x.tar.gz", "", "x.tar.gz", ".gz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFilePath(c.path), c.dir);
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFileExt(c.path), c.ext);
  }
}

TEST(SetupDirTest, IsTheRunningProgramsFolderWithBackslash) {
  char module[MAX_PATH];
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string dir = GetSetupDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '\\');
  // The folder followed by the module's file name must give back the whole module path.
  EXPECT_EQ(dir + ExtractFileName(module), module);
  EXPECT_TRUE(IsDirectory(dir));
}

TEST(WindowsDirTest, IsAnExistingFolder) {
  std::string dir = GetWindowsDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(IsDirectory(dir));
}

TEST(ForceDirectoriesTest, CreatesMissingParentsAndAcceptsExistingOnes) {
  TempDir temp;
  std::string deep = temp / "a\\b c\\d\\";
  EXPECT_TRUE(ForceDirectories(deep));
  EXPECT_TRUE(DirectoryExists(temp / "a\\b c\\d"));
  EXPECT_TRUE(ForceDirectories(temp / "a"));
  ASSERT_TRUE(WriteTextFile(temp / "file", "x"));
  // A folder cannot be made below a plain file, so the call fails.
  EXPECT_FALSE(ForceDirectories(temp / "file\\below"));
}

TEST(FileAgeTest, LocalWriteTimeAsDosDateTime) {
  TempDir temp;
  std::string file = temp / "a.txt";
  EXPECT_EQ(FileAge(file), -1);
  EXPECT_EQ(FileAge(temp.path()), -1);
  ASSERT_TRUE(WriteTextFile(file, "x"));
  ASSERT_TRUE(SetLocalWriteTime(file, 2006, 11, 5, 7, 30, 44));
  EXPECT_EQ(FileAge(file), DosDateTime(2006, 11, 5, 7, 30, 44));
  // DOS times count seconds in twos, so the second time is two seconds later to make sure its
  // value differs.
  ASSERT_TRUE(SetLocalWriteTime(file, 2006, 11, 5, 7, 30, 46));
  EXPECT_GT(FileAge(file), DosDateTime(2006, 11, 5, 7, 30, 44));
}

}  // namespace
