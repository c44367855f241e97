/*
 * Checks the Start-menu shortcut helpers: the ".lnk" rule, reading the Programs folder and
 * CreateShortcut end to end. The fixture puts a Programs value in a MemoryRegistry pointing into a
 * temporary folder and supplies an installer whose log the tests inspect. ReadLink loads each
 * saved shortcut back through the shell-link object so that its target, arguments, working folder
 * and show command can be compared. A refused target, a missing Programs folder or an unsafe link
 * name must leave the disk and the log untouched.
 */
#include "Shortcut.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "AddOnUtils.h"
#include "AnsiText.h"
#include "MemoryRegistry.h"
#include "TestSupport.h"
#include "UniqueHandle.h"
#include "Win32Registry.h"

namespace {

const char* const kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The name is left alone when ".lnk" occurs anywhere in it, in any case, so "Tavrel.lnk backup"
// gets nothing appended. An empty name becomes ".lnk".
TEST(EnsureLinkExtensionTest, AppendsLnkUnlessThereIsOne) {
  struct Case {
    std::string name, result;
  } cases[] = {
      {"Tavrel", "Tavrel.lnk"},
      {"Tavrel.lnk", "Tavrel.lnk"},
      {"Tavrel.LNK", "Tavrel.LNK"},
      {"Tavrel.lnk backup", "Tavrel.lnk backup"},
      {"Tavrel.txt", "Tavrel.txt.lnk"},
      {"", ".lnk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EnsureLinkExtension(c.name), c.result);
  }
}

TEST(ProgramsFolderTest, ReadFromShellFolders) {
  MemoryRegistry registry;
  // Returns empty when the Shell Folders key is missing.
  EXPECT_EQ(GetProgramsFolder(registry), "");
  registry.CreateKey(RegRoot::CurrentUser, kShellFolders, RegAccess::All)
      ->SetValue("Programs", MakeAnsiString("C:\\Menu\\Programs"));
  EXPECT_EQ(GetProgramsFolder(registry), "C:\\Menu\\Programs");

  Win32Registry real;  // a fresh Wine prefix has the value too
  EXPECT_FALSE(GetProgramsFolder(real).empty());
}

// What a saved shortcut holds, read back through the shell-link object.
struct LinkContents {
  bool loaded = false;
  std::string path, description, arguments, workingDir;
  int showCmd = 0;
};

// Returns with loaded false when creating the object, getting IPersistFile or loading fails.
LinkContents ReadLink(const std::string& file) {
  LinkContents contents;
  // Declared before the interfaces, so they are released before COM is uninitialised.
  ScopedComInit com;
  ComPtr<IShellLinkA> link;
  ComPtr<IPersistFile> persist;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              link.put_void())) ||
      FAILED(link->QueryInterface(IID_IPersistFile, persist.put_void())) ||
      FAILED(persist->Load(AnsiToWide(file).c_str(), STGM_READ)))
    return contents;
  char text[MAX_PATH * 2] = {};
  WIN32_FIND_DATAA data;
  link->GetPath(text, sizeof text, &data, 0);
  contents.path = text;
  // The buffer is cleared before each getter, so a getter that writes nothing yields an empty
  // string rather than the previous field.
  text[0] = 0;
  link->GetDescription(text, sizeof text);
  contents.description = text;
  text[0] = 0;
  link->GetArguments(text, sizeof text);
  contents.arguments = text;
  text[0] = 0;
  link->GetWorkingDirectory(text, sizeof text);
  contents.workingDir = text;
  link->GetShowCmd(&contents.showCmd);
  contents.loaded = true;
  return contents;
}

class ShortcutTest : public testing::Test {
 protected:
  // Only the target file is created; the Programs folder is named in the registry but not made.
  ShortcutTest() {
    target_ = temp_ / "Add On\\tvl.txt";
    WriteTextFile(target_, "readme");
    programs_ = temp_ / "Start Menu\\Programs";
    registry_.CreateKey(RegRoot::CurrentUser, kShellFolders, RegAccess::All)
        ->SetValue("Programs", MakeAnsiString(programs_));
  }

  TempDir temp_;
  std::string target_;
  std::string programs_;
  MemoryRegistry registry_;
  // Declared after registry_ and temp_, which it uses as they are constructed.
  TInstaller installer_{registry_, "Tavrel Add-On", temp_ / "Add On", temp_.path()};
};

// The second name already contains ".LNK" and keeps it. The Tavrel folder is logged once, even
// though two shortcuts go into it.
TEST_F(ShortcutTest, MakesRealLinksAndLogsTheFolderOnce) {
  CreateShortcut(registry_, installer_, target_, "Tavrel Readme");
  CreateShortcut(registry_, installer_, target_, "Tavrel Notes.LNK");

  std::string folder = programs_ + "\\Tavrel";
  std::string first = folder + "\\Tavrel Readme.lnk";
  std::string second = folder + "\\Tavrel Notes.LNK";
  ASSERT_TRUE(FileExists(first));
  ASSERT_TRUE(FileExists(second));
  EXPECT_EQ(installer_.Directories(), std::vector<std::string>{folder});
  EXPECT_EQ(installer_.Files(),
            (std::vector<std::string>{first + " [" + std::to_string(FileAge(first)) + "]",
                                      second + " [" + std::to_string(FileAge(second)) + "]"}));
  // An age other than -1 shows that the file existed when it was logged.
  EXPECT_NE(FileAge(first), -1);

  for (const std::string& file : {first, second}) {
    SCOPED_TRACE(file);
    LinkContents link = ReadLink(file);
    ASSERT_TRUE(link.loaded);
    EXPECT_TRUE(SameTextAscii(link.path, target_)) << link.path;
    EXPECT_EQ(link.arguments, "");
    // The working folder is the target's folder with its trailing backslash.
    EXPECT_TRUE(SameTextAscii(link.workingDir, temp_ / "Add On\\")) << link.workingDir;
    EXPECT_EQ(link.showCmd, SW_SHOWNORMAL);
  }
  EXPECT_EQ(ReadLink(first).description, "Tavrel Readme");
}

TEST_F(ShortcutTest, ExistingShortcutIsReplaced) {
  CreateShortcut(registry_, installer_, target_, "Tavrel");
  std::string other = temp_ / "Add On\\other.txt";
  ASSERT_TRUE(WriteTextFile(other, "other"));
  CreateShortcut(registry_, installer_, other, "Tavrel");
  EXPECT_TRUE(SameTextAscii(ReadLink(programs_ + "\\Tavrel\\Tavrel.lnk").path, other));
  // The same link name overwrites the file, and the log keeps a single entry for it.
  EXPECT_EQ(installer_.Files().size(), 1u);
}

TEST_F(ShortcutTest, NothingWithoutTargetOrProgramsFolder) {
  CreateShortcut(registry_, installer_, "", "Tavrel");
  CreateShortcut(registry_, installer_, temp_ / "Add On\\missing.txt", "Tavrel");
  CreateShortcut(registry_, installer_, temp_ / "Add On", "Tavrel");  // a folder is no file
  // The last call runs with no Programs value at all.
  registry_.DeleteTree(RegRoot::CurrentUser, kShellFolders);
  CreateShortcut(registry_, installer_, target_, "Tavrel");
  EXPECT_FALSE(DirectoryExists(programs_ + "\\Tavrel"));
  EXPECT_TRUE(installer_.Files().empty());
  EXPECT_TRUE(installer_.Directories().empty());
  EXPECT_FALSE(installer_.Modified());
}

// A link name is a file name in the Tavrel folder: one that leads elsewhere is refused whole.
// "..\..\x.lnk\..\notes.txt" would otherwise write the shortcut over "<Start Menu>\notes.txt".
TEST_F(ShortcutTest, LinkNamesThatLeadElsewhereAreRefused) {
  const std::string notes = temp_ / "Start Menu\\notes.txt";
  ASSERT_TRUE(WriteTextFile(notes, "my notes"));
  // Covers a parent part, a folder part with either slash, a drive, trailing dots, ".." alone and
  // the empty name.
  for (const char* name : {"..\\..\\x.lnk\\..\\notes.txt", "..\\notes.lnk", "Sub\\Tavrel",
                           "Sub/Tavrel", "C:Tavrel", "Tavrel..", "..", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsPlainLinkName(name));
    CreateShortcut(registry_, installer_, target_, name);
  }
  EXPECT_EQ(ReadTextFile(notes), "my notes");
  EXPECT_FALSE(FileExists(programs_ + "\\notes.lnk"));
  EXPECT_FALSE(DirectoryExists(programs_ + "\\Tavrel"));
  EXPECT_TRUE(installer_.Files().empty());
  EXPECT_TRUE(IsPlainLinkName("Tavrel Readme"));
  EXPECT_TRUE(IsPlainLinkName("Tavrel 2.1.lnk"));
}

}  // namespace
