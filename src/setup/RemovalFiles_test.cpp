/*
 * Tests the removal of installed files on the real disk. It covers which installed files are
 * recycled, deleted, kept or protected, and how a recycled file lands in the trash folder. It also
 * checks that an edited file survives a bin that refuses it, and how library files are found by
 * mask. Installed files get a fixed write time whose time of day is not midnight and, unless saved
 * since, are set back to midnight, which RemoveInstalledFile reads as untouched. Every file
 * recycled into the trash is taken out again, so repeated runs leave nothing behind.
 */
#include "RemovalFiles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "AnsiText.h"
#include "FileCopy.h"
#include "TestSupport.h"
#include "UniqueHandle.h"

namespace {

// RemoveInstalledFile on the real disk as a yes or no: true when the file is gone, protected or
// recycled.
bool DeleteOrRecycle(const std::string& path, const std::string& setupDir, const std::string& loggedSetupDir,
                     int32_t& recycledCount) {
  // Any outcome but Kept or Failed counts as success, so Protected also gives true though the file
  // stays; the tests check the file's existence separately to tell the cases apart.
  FileRemoval result = RemoveInstalledFile(path, setupDir, loggedSetupDir, recycledCount, RealDisk());
  return result != FileRemoval::Kept && result != FileRemoval::Failed;
}

// Takes a recycled file out of the trash again once it has been checked.
void EmptyFromTrash(const std::string& trash, const std::string& name) {
  // The trash holds the moved file under files and its record, named after the file plus
  // .trashinfo, under info; removing both leaves the trash as the test found it.
  DeleteFileA((trash + "\\files\\" + name).c_str());
  DeleteFileA((trash + "\\info\\" + name + ".trashinfo").c_str());
}

// A name no earlier run has put into the trash.
std::string UniqueName(const std::string& stem, const std::string& extension) {
  // The process id and tick count set one run's names apart from another's, so a file a failed run
  // left in the trash never matches; the counter sets apart names made within the same tick.
  static int counter = 0;
  return stem + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount64()) +
         "_" + std::to_string(++counter) + extension;
}

TEST(SendToRecycleBin, MovesTheFileIntoTheTrash) {
  const std::string trash = TrashFolder();
  // An empty trash folder means there is nowhere to look for recycled files, so the test stops
  // here.
  ASSERT_FALSE(trash.empty()) << "not running under Wine";
  TempDir temp;
  const std::string name = UniqueName("Recycled", ".pas");
  ASSERT_TRUE(WriteTextFile(temp / name, "unit Recycled;"));

  // Recycling moves the file: it leaves temp, and its text appears unchanged in the trash with its
  // info record beside it.
  EXPECT_TRUE(SendToRecycleBin(temp / name));
  EXPECT_FALSE(FileExists(temp / name));
  EXPECT_EQ(ReadTextFile(trash + "\\files\\" + name), "unit Recycled;");
  EXPECT_TRUE(FileExists(trash + "\\info\\" + name + ".trashinfo"));
  EmptyFromTrash(trash, name);

  // A file that does not exist cannot be recycled and gives false.
  EXPECT_FALSE(SendToRecycleBin(temp / "Missing.pas"));
}

class DeleteOrRecycleTest : public ::testing::Test {
 protected:
  // An installed file: written, then given the installation's midnight mark.
  std::string Installed(const std::string& relative, bool savedSince) {
    std::string path = temp / relative;
    EXPECT_TRUE(WriteTextFile(path, relative));
    // Every file first gets a time of day other than midnight; only an untouched one is then reset
    // to midnight, so savedSince alone decides whether an editable file counts as edited.
    EXPECT_TRUE(SetLastWriteTime(path, LocalFileTime(2022, 4, 3, 10, 20, 30)));
    if (!savedSince) FileTimeOfDay(path, true);
    return path;
  }

  TempDir temp;
  // Both setup folders end in a backslash, as RemoveInstalledFile expects, so a sibling such as
  // Medium2 does not count as below Medium.
  std::string setupDir = temp / "Medium\\";
  std::string loggedSetupDir = temp / "OldMedium\\";
  int32_t recycled = 0;
};

TEST_F(DeleteOrRecycleTest, ModifiedSourceFilesGoToTheRecycleBinOthersAreDeleted) {
  const std::string trash = TrashFolder();
  ASSERT_FALSE(trash.empty()) << "not running under Wine";
  // Mixed-case extensions show that matching ignores case. Modified.dcu shows an extension no user
  // edits, Modified.pas.bak shows that only the last extension counts, and the untouched cases
  // show that a midnight time means deletion even for sources.
  struct Case {
    std::string name;
    bool savedSince;
    bool recycled;
  } cases[] = {
      {UniqueName("Modified", ".pas"), true, true},
      {UniqueName("Modified", ".DFM"), true, true},
      {UniqueName("Modified", ".inc"), true, true},
      {UniqueName("Modified", ".Dpr"), true, true},
      // The C++ sources, the project files and the texts are the user's work as well.
      {UniqueName("Modified", ".cpp"), true, true},
      {UniqueName("Modified", ".c"), true, true},
      {UniqueName("Modified", ".H"), true, true},
      {UniqueName("Modified", ".hpp"), true, true},
      {UniqueName("Modified", ".dpk"), true, true},
      {UniqueName("Modified", ".dproj"), true, true},
      {UniqueName("Modified", ".cbproj"), true, true},
      {UniqueName("Modified", ".bpr"), true, true},
      {UniqueName("Modified", ".bpk"), true, true},
      {UniqueName("Modified", ".txt"), true, true},
      {UniqueName("Untouched", ".pas"), false, false},
      {UniqueName("Untouched", ".cpp"), false, false},
      {UniqueName("Modified", ".dcu"), true, false},
      {UniqueName("Modified.pas", ".bak"), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Installed("Target\\" + c.name, c.savedSince);
    const int32_t before = recycled;
    EXPECT_TRUE(DeleteOrRecycle(path, setupDir, loggedSetupDir, recycled));
    EXPECT_FALSE(FileExists(path));
    // Compared with the count before this case, so an extra increment is caught at the case that
    // caused it.
    EXPECT_EQ(recycled, before + (c.recycled ? 1 : 0));
    EXPECT_EQ(FileExists(trash + "\\files\\" + c.name), c.recycled);
    EmptyFromTrash(trash, c.name);
  }
}

TEST_F(DeleteOrRecycleTest, FilesBelowEitherSetupFolderStay) {
  const std::string cases[] = {
      Installed("Medium\\Source\\Grid.pas", true),
      Installed("Medium\\Units\\Grid.dcu", false),
      Installed("OldMedium\\Units\\Grid.dcu", false),
  };
  // The logged folder is passed upper-cased to show that the prefix test ignores case; the saved
  // Grid.pas below Medium stays though elsewhere it would be recycled.
  const std::string upperLogged = UpperAscii(loggedSetupDir);
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    // Protected counts as success, yet the file must still exist.
    EXPECT_TRUE(DeleteOrRecycle(path, setupDir, upperLogged, recycled));
    EXPECT_TRUE(FileExists(path));
  }
  EXPECT_EQ(recycled, 0);
  // An empty setup folder protects nothing.
  const std::string elsewhere = Installed("Target\\Grid.dcu", false);
  // With both folders empty, IsBelow protects nothing, so an untouched file anywhere is deleted.
  EXPECT_TRUE(DeleteOrRecycle(elsewhere, "", "", recycled));
  EXPECT_FALSE(FileExists(elsewhere));
}

TEST_F(DeleteOrRecycleTest, FilesThatCannotBeDeletedStayAndReportFalse) {
  const std::string readOnly = Installed("Target\\ReadOnly.pas", true);
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
  const std::string inUse = Installed("Target\\InUse.dcu", false);
  // Share mode 0 denies every other opening of the file while this handle is open, so the deletion
  // below cannot take it.
  UniqueFile lock(CreateFileA(inUse.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(lock.valid());

  // A read-only edited file gives false and stays in place, and nothing is counted as recycled.
  EXPECT_FALSE(DeleteOrRecycle(readOnly, setupDir, loggedSetupDir, recycled));
  EXPECT_TRUE(FileExists(readOnly));
  EXPECT_FALSE(DeleteOrRecycle(inUse, setupDir, loggedSetupDir, recycled));
  EXPECT_TRUE(FileExists(inUse));
  // A missing file gives false as well.
  EXPECT_FALSE(DeleteOrRecycle(temp / "Target\\Missing.pas", setupDir, loggedSetupDir, recycled));
  EXPECT_EQ(recycled, 0);
  // Normal attributes again, so no read-only file is left in the temporary folder.
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The shell deletes outright what no recycle bin takes and still reports success: such an edited
// file must stay, neither deleted nor counted as recycled; an untouched one is deleted as usual.
// The bin refuses up front (its item list cannot be read) or only when the file is moved in.
TEST(RemoveInstalledFile, AnEditedFileNoRecycleBinTakesIsKept) {
  // The test runs once for each part of the trash that RecycleBinRefusal makes unusable, info and
  // files, covering both ways the bin can refuse.
  for (const char* part : {"info", "files"}) {
    SCOPED_TRACE(part);
    TempDir temp;
    const std::string edited = temp / "Edited.pas";
    const std::string untouched = temp / "Untouched.pas";
    ASSERT_TRUE(WriteTextFile(edited, "unit Edited; // mine"));
    ASSERT_TRUE(WriteTextFile(untouched, "unit Untouched;"));
    // The edited file gets a time of day other than midnight and the untouched one exactly
    // midnight, so only the first counts as saved since the installation.
    ASSERT_TRUE(SetLastWriteTime(edited, LocalFileTime(2022, 4, 3, 10, 20, 30)));
    ASSERT_TRUE(SetLastWriteTime(untouched, LocalFileTime(2022, 4, 3, 0, 0, 0)));
    int32_t recycled = 0;
    RecycleBinRefusal refusal(part);
    ASSERT_TRUE(refusal.active()) << "not running under Wine";

    EXPECT_EQ(RemoveInstalledFile(edited, "", "", recycled, RealDisk()), FileRemoval::Kept);
    EXPECT_EQ(ReadTextFile(edited), "unit Edited; // mine");
    // Its time stays off midnight, so the next removal again treats it as edited rather than
    // deleting it.
    EXPECT_NE(LastWriteTimeOfDay(edited), 0);  // still seen as edited by the next removal
    // No file with the .setup-keep suffix is left beside it.
    EXPECT_FALSE(FileExists(edited + ".setup-keep"));
    // Through the wrapper a kept file gives false, and recycled stays 0.
    EXPECT_FALSE(DeleteOrRecycle(edited, "", "", recycled));
    EXPECT_EQ(recycled, 0);
    // The refusing bin does not stop an untouched file from being deleted.
    EXPECT_EQ(RemoveInstalledFile(untouched, "", "", recycled, RealDisk()), FileRemoval::Deleted);
    EXPECT_FALSE(FileExists(untouched));
  }
}

// The shell deleted the edited file outright, and something took its name before it could be
// put back: the second name made beforehand is all that is left of the file, and it stays.
TEST(RecycleOrKeep, TheSecondNameStaysWhenTheFileCannotBePutBack) {
  TempDir temp;
  const std::string edited = temp / "Edited.pas";
  ASSERT_TRUE(WriteTextFile(edited, "unit Edited; // mine"));
  // The callback deletes the file outright, as the shell does when no bin takes it, then makes a
  // folder under the same name, so the file cannot return there.
  EXPECT_FALSE(RecycleOrKeep(edited, [](const std::string& file) {
    DeleteFileA(file.c_str());
    CreateDirectoryA(file.c_str(), nullptr);
  }));
  // The text survives only under RecycleSpareName, the second name made before recycling.
  EXPECT_EQ(ReadTextFile(RecycleSpareName(edited)), "unit Edited; // mine");
  // Put back where nothing took the name: no second name is left over.
  const std::string other = temp / "Other.pas";
  ASSERT_TRUE(WriteTextFile(other, "unit Other; // mine"));
  // Here only the file is deleted, so it returns under its own name with its text, and no spare
  // name remains.
  EXPECT_FALSE(RecycleOrKeep(other, [](const std::string& file) { DeleteFileA(file.c_str()); }));
  EXPECT_EQ(ReadTextFile(other), "unit Other; // mine");
  EXPECT_FALSE(FileExists(RecycleSpareName(other)));
}

TEST(FindLibraryFiles, FindsOnlyOrdinaryFilesMatchingTheMask) {
  TempDir temp;
  const std::string lib = temp / "Lib";
  // Hidden, system and dot-named files, a .pas file and a folder named like a .dcu test the
  // filter: only the two ordinary .dcu files, whatever the case of their names, are found.
  for (const char* name : {"Grid.dcu", "Edit.DCU", "Hidden.dcu", "System.dcu", ".Dot.dcu",
                           "Grid.pas", "Folder.dcu\\Inner.dcu"})
    ASSERT_TRUE(WriteTextFile(lib + "\\" + name, "x"));
  SetFileAttributesA((lib + "\\Hidden.dcu").c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA((lib + "\\System.dcu").c_str(), FILE_ATTRIBUTE_SYSTEM);

  // With and without a trailing backslash the folder gives the same full paths, joined by one
  // backslash.
  for (const std::string& dir : {lib, lib + "\\"}) {
    SCOPED_TRACE(dir);
    std::vector<std::string> found = FindLibraryFiles(dir, "*.dcu");
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{lib + "\\Edit.DCU", lib + "\\Grid.dcu"}));
  }
  // Matches Grid.dcu and Grid.pas.
  EXPECT_EQ(FindLibraryFiles(lib, "Gr?d.*").size(), 2u);
  // Matching ignores case, but the returned path keeps the name as it is on disk.
  EXPECT_EQ(FindLibraryFiles(lib, "grid.DCU"), (std::vector<std::string>{lib + "\\Grid.dcu"}));
  EXPECT_TRUE(FindLibraryFiles(lib, "Nothing*.dcu").empty());
  // A missing folder gives an empty list.
  EXPECT_TRUE(FindLibraryFiles(temp / "Missing", "*.dcu").empty());
}

TEST(FindLibraryFiles, ANameMatchesOnlyByItselfNotByItsShortName) {
  TempDir temp;
  for (const char* name : {"Grid.dcu", "Grid.dcuold", "Norvik Grid Extra.dcu2", "README"})
    ASSERT_TRUE(WriteTextFile(temp / name, "x"));
  // Grid.dcuold and the long name ending .dcu2 may have short names ending .DCU that a system
  // wildcard search would match; only Grid.dcu matches by its long name.
  std::vector<std::string> found = FindLibraryFiles(temp.path(), "*.dcu");
  EXPECT_EQ(found, (std::vector<std::string>{temp / "Grid.dcu"}));
  // *.* matches every name, even README without a dot.
  found = FindLibraryFiles(temp.path(), "*.*");
  EXPECT_EQ(found.size(), 4u);
}

TEST(MaskMatchesLongName, WildcardsAgainstTheWholeName) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  } cases[] = {
      {"Grid.dcu", "*.dcu", true},       {"Grid.DCU", "*.dcu", true},
      {"Grid.dcuold", "*.dcu", false},   {"Grid.dcu", "Gr?d.dcu", true},
      {"Grd.dcu", "Gr?d.dcu", false},    {"NorvikGrid.bpl", "Norvik*.bpl", true},
      {"Norvik.bpl.bak", "Norvik*.bpl", false}, {"a.b.c", "*.c", true},
      {"README", "*.*", true},           {"README", "README.*", true},
      {"README", "*.txt", false},        {"x", "*", true},
      {"Grid.dcu", "Grid.dcu*", true},   {"Grid.dcu", "*Grid*", true},
      {"Grid", "*.", false},
  };
  // The mask must cover the whole name: * spans any run, dots included, and ? spans one character;
  // *.* and README.* accept a name without a dot, but *. does not match Grid.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.mask);
    EXPECT_EQ(MaskMatchesLongName(c.name, c.mask), c.matches);
  }
}

TEST(FindLibraryFiles, AnEmptyFolderNameSearchesNowhere) {
  TempDir temp;
  ASSERT_TRUE(WriteTextFile(temp / "Grid.dcu", "x"));
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(temp.path().c_str()));
  // An empty folder must not fall back to the current directory, which here holds a matching
  // Grid.dcu.
  std::vector<std::string> found = FindLibraryFiles("", "*.dcu");
  // Restored before the check, so a failed expectation does not leave later tests in temp.
  SetCurrentDirectoryA(previous);
  EXPECT_TRUE(found.empty());
}

}  // namespace
