/*
 * Tests the add-on installer with googletest. The helpers for script lines, "#" expansion, file
 * name resolution and registry strings are called directly. Whole runs go through a fixture that
 * builds a setup medium, an add-on folder, a Programs folder and a Windows directory in a
 * temporary folder, over an in-memory registry and a scripted user interaction. Each run test
 * writes tvl\Setup.dat, queues answers for any boxes the run will show, then calls RunAddOnSetup
 * or OfferAddOnSetup. It then checks the files copied, the texts handed to the sink, the boxes
 * shown, and the dll value and removal log left in the registry.
 */
#include "TVLSetup.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>

#include "AnsiText.h"
#include "MemoryRegistry.h"
#include "PathList.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "UniqueHandle.h"
#include "Win32Registry.h"

namespace {

// The fixture points this key's "Programs" value into the temporary folder, so shortcuts made by
// LINKAS land there in a group folder named after the title.
const char* const kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// Holds ProgramFilesDir, from which the add-on folder is built when no dll value is recorded; the
// standard-user test refuses writes here while reads still work.
const char* const kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";

TEST(ScriptLineTest, KeywordAndValue) {
  // The last two cases show the cut happening before the trim. After "TITLE=" the first holds 998
  // "a", two blanks and "tail", 1004 characters in all; cutting to 1000 keeps the two blanks, and
  // trimming drops them. The second starts with two blanks before 1200 "b"; the cut leaves 2 +
  // 998, and the trim leaves 998 "b".
  struct Case {
    std::string line;
    int kind;
    std::string value;
  } cases[] = {
      {"COPYFILE=tvl.dll", lkCopyFile, "tvl.dll"},
      {"  copyfile   =   tvl.dll  ", lkCopyFile, "tvl.dll"},
      {"\tOnSuccess=All done#Restart", lkOnSuccess, "All done#Restart"},
      {"PLUGIN", lkPlugin, ""},
      {"plugin", lkPlugin, ""},
      {" PLUGIN", lkUnknown, ""},  // without "=", the line is the keyword as it stands
      {"PLUGIN ", lkUnknown, ""},
      {"TITLE=a=b", lkTitle, "a=b"},
      {"title=", lkTitle, ""},
      {"LinkAs=Tavrel Readme", lkLinkAs, "Tavrel Readme"},
      {"onerror=x", lkOnError, "x"},
      {"Message=Hi", lkMessage, "Hi"},
      {"DELETE=old.dll", lkDelete, "old.dll"},
      {"", lkUnknown, ""},
      {"; a comment", lkUnknown, ""},
      {"COPY FILE=x", lkUnknown, "x"},
      {"=x", lkUnknown, "x"},
      // cut at 1000 characters after the "=", then trimmed
      {"TITLE=" + std::string(998, 'a') + "  tail", lkTitle, std::string(998, 'a')},
      {"TITLE=  " + std::string(1200, 'b'), lkTitle, std::string(998, 'b')},
  };
  // The keyword is matched without regard to case, and trimmed only when an "=" exists, so "
  // PLUGIN" stays unknown while "  copyfile   =" matches. An empty keyword ("=x") or an inner
  // blank is unknown but still yields its value, and "#" passes through parsing untouched.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40));
    ScriptLine parsed = ParseScriptLine(c.line);
    EXPECT_EQ(parsed.kind, c.kind);
    EXPECT_EQ(parsed.value, c.value);
  }
  // The keyword table is indexed by kind minus one, so lkCopyFile, 8, reads entry 7.
  EXPECT_STREQ(ScriptKeywords[lkCopyFile - 1], "COPYFILE");
}

TEST(ScriptLineTest, LineBreaksAreLoneCarriageReturns) {
  // Each "#" becomes one lone "\r" with no "\n", so "a#b##c" keeps its six characters, and the two
  // adjacent marks stay two breaks.
  std::string text = "a#b##c";
  ExpandLineBreaks(text);
  EXPECT_EQ(text, "a\rb\r\rc");
}

TEST(ResolveFileNameTest, BareNamesGoIntoTheFolder) {
  // The folder gets a backslash only when it lacks one. Any name holding a backslash or colon is
  // returned as it stands, even the relative "sub\tvl.dll" or the drive-relative "D:tvl.dll",
  // instead of being joined to the folder.
  EXPECT_EQ(ResolveFileName("tvl.dll", "C:\\Tavrel\\"), "C:\\Tavrel\\tvl.dll");
  EXPECT_EQ(ResolveFileName("tvl.dll", "C:\\Tavrel"), "C:\\Tavrel\\tvl.dll");
  EXPECT_EQ(ResolveFileName("sub\\tvl.dll", "C:\\Tavrel"), "sub\\tvl.dll");
  EXPECT_EQ(ResolveFileName("D:tvl.dll", "C:\\Tavrel"), "D:tvl.dll");
  // An empty folder means the setup program's folder, and the expectation joins it to the name
  // with no separator of its own.
  EXPECT_EQ(ResolveFileName("tvl.dll", ""), GetSetupDir() + "tvl.dll");
}

// The same checks run against the real registry, under a throwaway key, and against the in-memory
// one. This holds MemoryRegistry to real behaviour: a failed read leaves no key behind, and a
// DWORD value reads as empty, not as text.
TEST(RegStringTest, ReadsAndWritesStringValuesQuietly) {
  Win32Registry real;
  ScratchKey scratch(real);
  MemoryRegistry memory;
  struct Backend {
    const char* name;
    Registry& registry;
    std::string key;
  } backends[] = {{"real", real, scratch.path() + "\\Tavrel"},
                  {"memory", memory, "Software\\Calderix\\Tavrel"}};
  for (Backend& b : backends) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(GetRegString(b.registry, RegRoot::CurrentUser, b.key, "dll"), "");
    EXPECT_FALSE(b.registry.OpenKey(RegRoot::CurrentUser, b.key, RegAccess::Read));  // not created
    EXPECT_TRUE(SetRegString(b.registry, RegRoot::CurrentUser, b.key, "dll", "C:\\Tavrel\\tvl.dll"));
    EXPECT_EQ(GetRegString(b.registry, RegRoot::CurrentUser, b.key, "dll"), "C:\\Tavrel\\tvl.dll");
    // A value of another kind is ignored rather than converted, so the DWORD 7 does not read back
    // as "7".
    b.registry.OpenKey(RegRoot::CurrentUser, b.key, RegAccess::All)->SetValue("number", MakeDword(7));
    EXPECT_EQ(GetRegString(b.registry, RegRoot::CurrentUser, b.key, "number"), "");
  }
  // Only the in-memory backend can be made to refuse a write, so SetRegString's false result is
  // checked there alone.
  memory.Refuse(RegRoot::CurrentUser, "Software\\Calderix\\Locked", MemoryRegistry::kRefuseWrite);
  EXPECT_FALSE(SetRegString(memory, RegRoot::CurrentUser, "Software\\Calderix\\Locked", "dll", "x"));

  // With no ProgramFilesDir value the fixed fallback comes back; once the value is set, it wins.
  EXPECT_EQ(GetProgramFilesDir(memory), "C:\\Program Files");
  memory.CreateKey(RegRoot::LocalMachine, kCurrentVersion, RegAccess::All)
      ->SetValue("ProgramFilesDir", MakeAnsiString("D:\\Apps"));
  EXPECT_EQ(GetProgramFilesDir(memory), "D:\\Apps");
}

// A medium in a temporary folder, the add-on going to "<temp>\Program Files\Calderix\Tavrel",
// the Programs menu and the Windows directory in the same temporary folder.
class AddOnRunTest : public testing::Test {
 protected:
  AddOnRunTest() {
    // setupDir_ ends in a backslash, so Ship and Script can append "tvl\..." directly; addOnDir_
    // has none, and Installed adds one. Only the Windows directory is made here. The add-on and
    // Programs folders are left for the run to create, so the tests can check which folders it
    // logs as its own.
    setupDir_ = temp_ / "Medium\\";
    addOnDir_ = temp_ / "Program Files\\Calderix\\Tavrel";
    programs_ = temp_ / "Programs";
    windowsDir_ = temp_ / "Win Dir";
    ForceDirectories(windowsDir_);
    registry_.CreateKey(RegRoot::LocalMachine, kCurrentVersion, RegAccess::All)
        ->SetValue("ProgramFilesDir", MakeAnsiString(temp_ / "Program Files"));
    registry_.CreateKey(RegRoot::CurrentUser, kShellFolders, RegAccess::All)
        ->SetValue("Programs", MakeAnsiString(programs_));
    // The four files most scripts copy; individual tests ship more as they need them.
    Ship("tvl.dll", "library");
    Ship("cxRemove.exe", "remover");
    Ship("a.txt", "a");
    Ship("b.txt", "b");
    // The runner is built only after the registry values exist. setupDir_ is passed explicitly, so
    // the run never depends on the test program's own folder.
    runner_ = std::make_unique<TAddOnSetup>(registry_, ui_, setupDir_);
    runner_->SetWindowsDir(windowsDir_);
    runner_->SetMessageSink([this](const std::string& text) { sink_.push_back(text); });
  }

  void Ship(const std::string& name, const std::string& content) {
    // A name with a backslash, such as "Lib\Tools.dll", puts the file in a subfolder of tvl.
    WriteTextFile(setupDir_ + "tvl\\" + name, content);
  }
  // Each call overwrites the script, so one runner can be run again with a new script inside a
  // loop.
  void Script(const std::string& text) { ASSERT_TRUE(WriteTextFile(setupDir_ + "tvl\\Setup.dat", text)); }
  std::string Installed(const std::string& name) { return addOnDir_ + "\\" + name; }
  // The library path a run records, read back from the add-on key under HKEY_CURRENT_USER.
  std::string DllValue() { return GetRegString(registry_, RegRoot::CurrentUser, kAddOnKey, "dll"); }
  std::string UninstallKey() {
    // The entry name holds a hash of the upper-cased add-on folder, so each folder gets its own
    // entry and case differences in the path make no new one.
    return std::string(kUninstallRootKey) + "\\Tavrel Add-On [" + PathHash(UpperAscii(addOnDir_)) + "]";
  }
  std::string Uninstall(const std::string& name) {
    // Reads from the machine's entry only; the per-user entry is read directly in its own test.
    return GetRegString(registry_, RegRoot::LocalMachine, UninstallKey(), name);
  }
  // The logged names (without age stamps) of "File1".. or "Dir1"..
  std::vector<std::string> Logged(const std::string& prefix) {
    std::vector<std::string> names;
    // Counts up from 1 and stops at the first empty or missing entry, so a gap in the numbering
    // would hide the entries after it.
    for (int n = 1;; ++n) {
      std::string entry =
          GetRegString(registry_, RegRoot::LocalMachine, UninstallKey() + "\\Setup", prefix + std::to_string(n));
      if (entry.empty()) return names;
      // StripStamp drops the age stamp each entry carries, so the paths compare as plain text.
      names.push_back(StripStamp(entry));
    }
  }

  // Declared first, so by the language's member order it is destroyed after the runner and the
  // registry.
  TempDir temp_;
  std::string setupDir_;
  std::string addOnDir_;
  std::string programs_;
  std::string windowsDir_;
  // Every fixture run uses this in-memory registry; only RegStringTest touches the real one.
  MemoryRegistry registry_;
  ScriptedInteraction ui_;
  std::unique_ptr<TAddOnSetup> runner_;
  // Each text the runner delivers, in order; a normal run adds exactly one summary.
  std::vector<std::string> sink_;
};

TEST_F(AddOnRunTest, EveryKeywordDoesItsPart) {
  // One script uses every keyword except PLUGIN. ONERROR is set, but the run succeeds, so only the
  // ONSUCCESS text shows. DELETE names a file that was never there, and that does not fail the
  // run.
  Script(
      "onerror = Broken#Badly\r\n"
      "OnSuccess=Done#Well\r\n"
      "Title = Tavrel#2\r\n"
      "MESSAGE=Hello#World\r\n"
      "DELETE=old.dll\r\n"
      "COPYFILE = cxRemove.exe\r\n"
      "COPYFILE=tvl.dll\r\n"
      "COPYFILE=a.txt\r\n"
      "LINKAS=Tavrel Readme\r\n");
  ui_.QueueAnswer(MessageAnswer::Ok);  // MESSAGE
  runner_->RunAddOnSetup();

  // The summary is the title, " Installation", two carriage returns and the chosen text. "#" is
  // expanded in the success text and in MESSAGE, but the title keeps its "#".
  EXPECT_EQ(sink_, std::vector<std::string>{"Tavrel#2 Installation\r\rDone\rWell"});
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].caption, "Calderix Installer");
  EXPECT_EQ(ui_.messages()[0].text, "Hello\rWorld");
  EXPECT_EQ(ui_.messages()[0].icon, MessageIcon::Information);
  EXPECT_EQ(ui_.messages()[0].buttons, MessageButtons::Ok);

  EXPECT_EQ(ReadTextFile(Installed("tvl.dll")), "library");
  EXPECT_EQ(ReadTextFile(Installed("a.txt")), "a");
  // The remover is sent to the Windows directory instead of the add-on folder, and it is never
  // logged as an add-on file.
  EXPECT_FALSE(FileExists(Installed("cxRemove.exe")));
  EXPECT_EQ(ReadTextFile(windowsDir_ + "\\cxRemove.exe"), "remover");
  EXPECT_EQ(DllValue(), Installed("tvl.dll"));
  // AddOnDir carries a trailing backslash. LastCopiedFile is the last target, a.txt, whereas the
  // dll value stays on the library.
  EXPECT_EQ(runner_->State().AddOnDir, addOnDir_ + "\\");
  EXPECT_EQ(runner_->State().LastCopiedFile, Installed("a.txt"));

  std::string link = programs_ + "\\Tavrel\\Tavrel Readme.lnk";
  EXPECT_TRUE(FileExists(link));
  // Folders are logged in the order they were made: the add-on folder, then the shortcut's group.
  // Files follow copy order, with the shortcut last.
  EXPECT_EQ(Logged("Dir"), (std::vector<std::string>{addOnDir_, programs_ + "\\Tavrel"}));
  EXPECT_EQ(Logged("File"), (std::vector<std::string>{Installed("tvl.dll"), Installed("a.txt"), link}));
  EXPECT_EQ(Uninstall("DisplayName"), "Tavrel Add-On");
  // Both the remover's path and the entry name are quoted; the Windows directory here contains a
  // blank.
  EXPECT_EQ(Uninstall("UninstallString"),
            "\"" + windowsDir_ + "\\cxRemove.exe\" \"Tavrel Add-On [" + PathHash(UpperAscii(addOnDir_)) + "]\"");
}

TEST_F(AddOnRunTest, PluginAsksAndOkGoesOn) {
  // PLUGIN shows its value after a fixed prompt in an OK/Cancel box. Ok lets the script go on, and
  // with no TITLE line the plugin value also serves as the summary's title.
  Script("PLUGIN=Tavrel 2.1\r\nCOPYFILE=tvl.dll\r\n");
  ui_.QueueAnswer(MessageAnswer::Ok);
  runner_->RunAddOnSetup();
  ASSERT_EQ(ui_.messages().size(), 1u);
  EXPECT_EQ(ui_.messages()[0].caption, "Calderix Installer");
  EXPECT_EQ(ui_.messages()[0].text, "You are about to install:\rTavrel 2.1");
  EXPECT_EQ(ui_.messages()[0].icon, MessageIcon::Information);
  EXPECT_EQ(ui_.messages()[0].buttons, MessageButtons::OkCancel);
  EXPECT_TRUE(FileExists(Installed("tvl.dll")));
  EXPECT_EQ(sink_, std::vector<std::string>{"Tavrel 2.1 Installation\r\rInstallation successful"});
  EXPECT_FALSE(ui_.exited());
}

TEST_F(AddOnRunTest, CancelAtPluginKeepsTheLogOfWhatWasCopiedAndEnds) {
  // Cancel at PLUGIN ends the program through the interaction instead of returning. No summary
  // reaches the sink and the later copy never happens. The log entries already written for the
  // first copy and its folder are kept.
  Script("COPYFILE=tvl.dll\r\nplugin = Tavrel\r\nCOPYFILE=a.txt\r\n");
  ui_.QueueAnswer(MessageAnswer::Cancel);
  runner_->RunAddOnSetup();
  EXPECT_TRUE(ui_.exited());
  EXPECT_TRUE(sink_.empty());
  EXPECT_TRUE(FileExists(Installed("tvl.dll")));
  EXPECT_FALSE(FileExists(Installed("a.txt")));
  EXPECT_EQ(Logged("File"), std::vector<std::string>{Installed("tvl.dll")});
  EXPECT_EQ(Logged("Dir"), std::vector<std::string>{addOnDir_});
}

TEST_F(AddOnRunTest, TheLastLineRunsWithOrWithoutALineEnd) {
  // Each ending must still run the final COPYFILE and pick up the ONSUCCESS text, and a bare LF
  // counts as a line end too.
  struct Case {
    const char* name;
    std::string ending;
  } cases[] = {
      {"no line end", ""}, {"CR LF", "\r\n"}, {"empty line after", "\r\n\r\n"}, {"LF only", "\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The add-on folder is removed each time, so the FileExists check proves the copy happened in
    // this case.
    RemoveTree(addOnDir_);
    sink_.clear();
    std::string body = "TITLE=Tavrel\r\nONSUCCESS=Ready\r\nCOPYFILE=tvl.dll";
    // The LF case rebuilds the whole body, so no CR is left anywhere in the file.
    if (std::string(c.name) == "LF only") body = "TITLE=Tavrel\nONSUCCESS=Ready\nCOPYFILE=tvl.dll";
    Script(body + c.ending);
    runner_->RunAddOnSetup();
    EXPECT_TRUE(FileExists(Installed("tvl.dll")));
    EXPECT_EQ(sink_, std::vector<std::string>{"Tavrel Installation\r\rReady"});
  }
}

TEST_F(AddOnRunTest, KeywordsInAnyCaseBarePluginAndLeadingBlank) {
  // The bare "PLUGIN" prompts with an empty name after the line break. " PLUGIN", with no "=", is
  // an unknown line and is skipped silently, and unknown lines do not fail the run.
  Script("  copyfile   =   tvl.dll  \r\n PLUGIN\r\nPLUGIN\r\nTiTlE =  Tavrel  \r\n");
  ui_.QueueAnswer(MessageAnswer::Ok);  // the bare PLUGIN
  runner_->RunAddOnSetup();
  EXPECT_TRUE(FileExists(Installed("tvl.dll")));
  ASSERT_EQ(ui_.messages().size(), 1u);  // " PLUGIN" is skipped
  EXPECT_EQ(ui_.messages()[0].text, "You are about to install:\r");
  EXPECT_EQ(sink_, std::vector<std::string>{"Tavrel Installation\r\rInstallation successful"});
}

TEST_F(AddOnRunTest, Summaries) {
  // A failed COPYFILE stops the script, so a later TITLE never applies. With no title the summary
  // starts with a blank. A DELETE and a nonsense line alone still count as success.
  struct Case {
    const char* name;
    std::string script;
    std::string summary;
  } cases[] = {
      {"success", "TITLE=Tavrel\r\nCOPYFILE=tvl.dll\r\n", "Tavrel Installation\r\rInstallation successful"},
      {"failure stops the script", "TITLE=Tavrel\r\nCOPYFILE=none.dll\r\nTITLE=Later\r\n",
       "Tavrel Installation\r\rInstallation failed!"},
      {"no title", "COPYFILE=tvl.dll\r\n", " Installation\r\rInstallation successful"},
      {"failure before the title", "COPYFILE=none.*\r\nTITLE=Tavrel\r\n", " Installation\r\rInstallation failed!"},
      {"# only in the three texts", "TITLE=A#B\r\nONERROR=x#y\r\nCOPYFILE=none\r\n", "A#B Installation\r\rx\ry"},
      {"nothing to copy", "DELETE=tvl.dll\r\nnonsense\r\n", " Installation\r\rInstallation successful"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a fresh runner, the TITLE from the second case would carry into the "no title" case
    // and spoil its leading blank.
    runner_ = std::make_unique<TAddOnSetup>(registry_, ui_, setupDir_);  // texts last per object
    runner_->SetWindowsDir(windowsDir_);
    runner_->SetMessageSink([this](const std::string& text) { sink_.push_back(text); });
    sink_.clear();
    Script(c.script);
    runner_->RunAddOnSetup();
    EXPECT_EQ(sink_, std::vector<std::string>{c.summary});
  }
}

TEST_F(AddOnRunTest, ScriptAndSourcesComeFromTheSetupFolderWhateverTheCurrentDirectory) {
  // Paths come from setupDir_ and not from the working directory. Even with the working directory
  // on a decoy medium, the real script runs, and the mask "*.txt" picks up b.txt from the shipped
  // folder.
  Script("TITLE=Tavrel\r\nCOPYFILE=tvl.dll\r\nCOPYFILE=*.txt\r\n");
  // A decoy medium in the current directory must not be used.
  std::string elsewhere = temp_ / "Elsewhere";
  WriteTextFile(elsewhere + "\\tvl\\Setup.dat", "TITLE=Decoy\r\nCOPYFILE=decoy.dll\r\n");
  WriteTextFile(elsewhere + "\\tvl\\decoy.dll", "decoy");
  WriteTextFile(elsewhere + "\\tvl\\tvl.dll", "decoy");
  // The working directory is saved before the move and restored after the run, so later tests see
  // it unchanged.
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.c_str()));
  runner_->RunAddOnSetup();
  SetCurrentDirectoryA(previous);

  EXPECT_EQ(sink_, std::vector<std::string>{"Tavrel Installation\r\rInstallation successful"});
  EXPECT_EQ(ReadTextFile(Installed("tvl.dll")), "library");
  EXPECT_EQ(ReadTextFile(Installed("b.txt")), "b");
  EXPECT_FALSE(FileExists(Installed("decoy.dll")));
}

TEST_F(AddOnRunTest, MissingScriptReportsAndDoesNothingElse) {
  // With no Setup.dat, the only text delivered is the not-found notice. No uninstall key is made,
  // and the add-on folder is never created.
  runner_->RunAddOnSetup();
  EXPECT_EQ(sink_, std::vector<std::string>{"Configuration file not found"});
  EXPECT_FALSE(registry_.OpenKey(RegRoot::LocalMachine, kUninstallRootKey, RegAccess::Read));
  EXPECT_FALSE(DirectoryExists(addOnDir_));
}

TEST_F(AddOnRunTest, OneFailedCopyOfAMaskFailsTheStepAndKeepsTheRest) {
  // A folder named b.txt blocks that one copy. The mask still copies a.txt and c.txt, but the step
  // fails, and the script stops before LINKAS and Tools.dll.
  Ship("c.txt", "c");
  ForceDirectories(Installed("b.txt"));  // a folder in the way: this copy cannot succeed
  Script("TITLE=Tavrel\r\nCOPYFILE=tvl.dll\r\nCOPYFILE=*.txt\r\nLINKAS=Readme\r\nCOPYFILE=Tools.dll\r\n");
  Ship("Tools.dll", "tools");
  runner_->RunAddOnSetup();

  EXPECT_EQ(sink_, std::vector<std::string>{"Tavrel Installation\r\rInstallation failed!"});
  EXPECT_EQ(ReadTextFile(Installed("a.txt")), "a");
  EXPECT_EQ(ReadTextFile(Installed("c.txt")), "c");
  EXPECT_TRUE(FileExists(Installed("tvl.dll")));
  EXPECT_FALSE(FileExists(Installed("Tools.dll")));     // the script stopped
  EXPECT_FALSE(DirectoryExists(programs_ + "\\Tavrel"));  // LINKAS not reached
  EXPECT_EQ(DllValue(), Installed("tvl.dll"));            // from the line that succeeded
  // b.txt is logged although it never arrived, so the log holds each target the step tried. The
  // mask's order is not fixed, hence the sort.
  std::vector<std::string> files = Logged("File");
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0], Installed("tvl.dll"));
  std::vector<std::string> masked(files.begin() + 1, files.end());
  std::sort(masked.begin(), masked.end());
  EXPECT_EQ(masked, (std::vector<std::string>{Installed("a.txt"), Installed("b.txt"), Installed("c.txt")}));
}

TEST_F(AddOnRunTest, ReadOnlyFilesAreOverwrittenAndLeftWritable) {
  // The add-on folder exists before the run here, because writing the old library makes it.
  ASSERT_TRUE(WriteTextFile(Installed("tvl.dll"), "old"));
  SetFileAttributesA(Installed("tvl.dll").c_str(), FILE_ATTRIBUTE_READONLY);
  // A read-only target is replaced, and a read-only source still yields a writable copy, so
  // neither blocks a later run. The source's attribute is reset afterwards.
  SetFileAttributesA((setupDir_ + "tvl\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  Script("COPYFILE=tvl.dll\r\nCOPYFILE=a.txt\r\n");
  runner_->RunAddOnSetup();
  SetFileAttributesA((setupDir_ + "tvl\\a.txt").c_str(), FILE_ATTRIBUTE_NORMAL);

  EXPECT_EQ(sink_, std::vector<std::string>{" Installation\r\rInstallation successful"});
  EXPECT_EQ(ReadTextFile(Installed("tvl.dll")), "library");
  for (const char* name : {"tvl.dll", "a.txt"}) {
    SCOPED_TRACE(name);
    DWORD attributes = GetFileAttributesA(Installed(name).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY);
  }
  // The folder existed already: it is not logged as made by the add-on.
  EXPECT_TRUE(Logged("Dir").empty());
}

TEST_F(AddOnRunTest, TheDllValueFollowsEveryCopiedLibrary) {
  // Each copied file whose extension is .dll, matched without regard to case as ".Dll" shows,
  // rewrites the dll value. The a.txt copied after it leaves the value alone.
  Ship("Tools.Dll", "tools");
  Script("COPYFILE=tvl.dll\r\nCOPYFILE=Tools.Dll\r\nCOPYFILE=a.txt\r\n");
  runner_->RunAddOnSetup();
  EXPECT_EQ(DllValue(), Installed("Tools.Dll"));
  // The next run installs into the folder of the library recorded there.
  EXPECT_EQ(ExtractFilePath(DllValue()), addOnDir_ + "\\");
}

TEST_F(AddOnRunTest, TheDllValueNamesTheLibraryAsCopied) {
  // The value names the target by file name only, inside the add-on folder, whether the line is a
  // mask or a path into a subfolder of tvl. So "Lib\Tools.dll" installs as Tools.dll directly in
  // the add-on folder.
  struct Case {
    const char* line;
    const char* shipped;
  } cases[] = {{"*.dll", "tvl.dll"}, {"Lib\\Tools.dll", "Lib\\Tools.dll"}, {"Lib\\T*.dll", "Lib\\Tools.dll"}};
  Ship("Lib\\Tools.dll", "tools");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    sink_.clear();
    Script(std::string("COPYFILE=") + c.line + "\r\n");
    runner_->RunAddOnSetup();
    EXPECT_EQ(sink_, std::vector<std::string>{" Installation\r\rInstallation successful"});
    EXPECT_EQ(DllValue(), Installed(ExtractFileName(c.shipped)));
  }
}

TEST_F(AddOnRunTest, FoldersMatchedByAMaskAreSkipped) {
  // A mask copies files only. The Docs folder matched by "*" is neither copied nor entered, so its
  // Readme.txt is not installed, and the run still succeeds.
  Ship("Docs\\Readme.txt", "readme");
  Script("COPYFILE=*\r\n");
  runner_->RunAddOnSetup();
  EXPECT_EQ(sink_, std::vector<std::string>{" Installation\r\rInstallation successful"});
  EXPECT_EQ(ReadTextFile(Installed("a.txt")), "a");
  EXPECT_FALSE(FileExists(Installed("Docs")));
  EXPECT_FALSE(FileExists(Installed("Readme.txt")));
}

// Through the ANSI functions "x\uFF0F..\uFF0F..\uFF0FEscaped.txt" reads "x/../../Escaped.txt":
// a file beside "tvl" copied above the add-on folder. It is refused and named instead.
TEST_F(AddOnRunTest, NamesTheCodePageCannotHoldAreRefusedAndNamed) {
  // A file in the setup folder, one level above tvl, which the odd name would reach through the
  // ANSI functions.
  ASSERT_TRUE(WriteTextFile(setupDir_ + "Escaped.txt", "outside"));
  const std::wstring name = L"x\xFF0F..\xFF0F..\xFF0F" L"Escaped.txt";
  {
    // Made through the wide API, since the ANSI form cannot hold the name.
    UniqueFile file(CreateFileW((AnsiToWide(setupDir_ + "tvl\\") + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
  }
  Script("TITLE=Tavrel\r\nCOPYFILE=*.txt\r\n");
  runner_->RunAddOnSetup();

  EXPECT_FALSE(FileExists(temp_ / "Program Files\\Calderix\\Escaped.txt"));
  EXPECT_EQ(ReadTextFile(Installed("a.txt")), "a");
  // The refused file gets a message of its own, with "?" for each character the code page lacks,
  // ahead of the summary. The refusal fails the run even though a.txt was copied.
  EXPECT_EQ(sink_, (std::vector<std::string>{
                       "File not copied (its name cannot be kept): " + setupDir_ + "tvl\\x?..?..?Escaped.txt",
                       "Tavrel Installation\r\rInstallation failed!"}));
  // No logged path may point outside the add-on folder.
  for (const std::string& file : Logged("File")) EXPECT_TRUE(StartsWithAscii(file, addOnDir_ + "\\")) << file;
}

TEST_F(AddOnRunTest, ALinkNameThatLeadsElsewhereIsRefused) {
  ASSERT_TRUE(WriteTextFile(temp_ / "notes.txt", "my notes"));
  // A LINKAS name with ".." parts is refused without a message. The run still succeeds, the notes
  // file keeps its text, and no shortcut is logged.
  Script("TITLE=Tavrel\r\nCOPYFILE=a.txt\r\nLINKAS=..\\..\\x.lnk\\..\\notes.txt\r\n");
  runner_->RunAddOnSetup();
  EXPECT_EQ(sink_, std::vector<std::string>{"Tavrel Installation\r\rInstallation successful"});
  EXPECT_EQ(ReadTextFile(temp_ / "notes.txt"), "my notes");
  EXPECT_EQ(Logged("File"), std::vector<std::string>{Installed("a.txt")});
}

// Without administrator rights the machine's keys can be read but not written: the add-on still
// goes where the machine says, and its entry and log go below HKEY_CURRENT_USER.
TEST_F(AddOnRunTest, AStandardUserGetsThePerUserEntryAndLog) {
  // The uninstall root exists but refuses writes. CurrentVersion refuses writes too, yet stays
  // readable, so ProgramFilesDir still decides the add-on folder.
  registry_.CreateKey(RegRoot::LocalMachine, kUninstallRootKey, RegAccess::All);
  registry_.Refuse(RegRoot::LocalMachine, kCurrentVersion, MemoryRegistry::kRefuseWrite);
  registry_.Refuse(RegRoot::LocalMachine, kUninstallRootKey, MemoryRegistry::kRefuseWrite);
  Script("TITLE=Tavrel\r\nCOPYFILE=cxRemove.exe\r\nCOPYFILE=tvl.dll\r\n");
  runner_->RunAddOnSetup();

  EXPECT_EQ(sink_, std::vector<std::string>{"Tavrel Installation\r\rInstallation successful"});
  EXPECT_EQ(ReadTextFile(Installed("tvl.dll")), "library");
  EXPECT_EQ(GetRegString(registry_, RegRoot::CurrentUser, UninstallKey(), "DisplayName"), "Tavrel Add-On");
  EXPECT_EQ(StripStamp(GetRegString(registry_, RegRoot::CurrentUser, UninstallKey() + "\\Setup", "File1")),
            Installed("tvl.dll"));
  // Nothing is left below the machine's uninstall root.
  EXPECT_FALSE(registry_.OpenKey(RegRoot::LocalMachine, UninstallKey(), RegAccess::Read));

  // A second run finds the per-user log and keeps what it holds.
  Ship("b.dll", "b");
  sink_.clear();
  Script("TITLE=Tavrel\r\nCOPYFILE=b.dll\r\n");
  runner_->RunAddOnSetup();
  EXPECT_EQ(StripStamp(GetRegString(registry_, RegRoot::CurrentUser, UninstallKey() + "\\Setup", "File2")),
            Installed("b.dll"));
}

TEST_F(AddOnRunTest, NoEntryOrLogAnywhereIsSaidInsteadOfSuccess) {
  // With both uninstall roots refusing writes, the success text gives way to the notice. This
  // holds whether the script copied the library or only the remover.
  registry_.CreateKey(RegRoot::LocalMachine, kUninstallRootKey, RegAccess::All);
  registry_.CreateKey(RegRoot::CurrentUser, kUninstallRootKey, RegAccess::All);
  registry_.Refuse(RegRoot::LocalMachine, kUninstallRootKey, MemoryRegistry::kRefuseWrite);
  registry_.Refuse(RegRoot::CurrentUser, kUninstallRootKey, MemoryRegistry::kRefuseWrite);
  for (const char* script : {"TITLE=Tavrel\r\nCOPYFILE=tvl.dll\r\n", "TITLE=Tavrel\r\nCOPYFILE=cxRemove.exe\r\n"}) {
    SCOPED_TRACE(script);
    sink_.clear();
    Script(script);
    runner_->RunAddOnSetup();
    EXPECT_EQ(sink_, std::vector<std::string>{"Tavrel Installation\r\rInstalled, but the add-on cannot be removed via "
                                              "'Add/Remove Programs': its uninstall information could not be saved"});
  }
}

TEST_F(AddOnRunTest, RemoverGoesToTheWindowsDirectoryOnlyWhenNewer) {
  // The shipped remover, dated 2010, is older than the 2012 copy already in the Windows directory,
  // so it is not copied. The upper-case CXREMOVE.EXE line shows the remover is recognised whatever
  // its case, and the entry's uninstall command is still written.
  ASSERT_TRUE(SetLocalWriteTime(setupDir_ + "tvl\\cxRemove.exe", 2010, 1, 1, 0, 0, 0));
  ASSERT_TRUE(WriteTextFile(windowsDir_ + "\\cxRemove.exe", "newer"));
  ASSERT_TRUE(SetLocalWriteTime(windowsDir_ + "\\cxRemove.exe", 2012, 1, 1, 0, 0, 0));
  Script("COPYFILE=tvl.dll\r\nCOPYFILE=CXREMOVE.EXE\r\nLINKAS=Library\r\n");
  runner_->RunAddOnSetup();
  EXPECT_EQ(ReadTextFile(windowsDir_ + "\\cxRemove.exe"), "newer");
  EXPECT_FALSE(FileExists(Installed("cxRemove.exe")));
  EXPECT_FALSE(FileExists(Installed("CXREMOVE.EXE")));
  EXPECT_EQ(runner_->State().LastCopiedFile, Installed("tvl.dll"));  // the remover is no target
  EXPECT_EQ(Logged("File"),
            (std::vector<std::string>{Installed("tvl.dll"), programs_ + "\\Tavrel\\Library.lnk"}));
  EXPECT_FALSE(Uninstall("UninstallString").empty());
}

TEST_F(AddOnRunTest, AddOnFolderFromTheDllValueOrProgramFiles) {
  // The add-on folder is the folder of the recorded dll value when that has one. Otherwise it is
  // ProgramFilesDir plus a fixed subpath, and failing that "C:\Program Files" plus it. A folder
  // taken from the dll value keeps its trailing backslash; the Program Files form has none.
  Script("TITLE=Tavrel\r\n");
  MemoryRegistry bare;  // neither a "dll" nor a "ProgramFilesDir" value
  TAddOnSetup fresh(bare, ui_, setupDir_);
  fresh.RunAddOnSetup();
  EXPECT_EQ(fresh.State().AddOnDir, "C:\\Program Files\\Calderix\\Tavrel");

  struct Case {
    std::string dll;
    std::string addOnDir;
  } cases[] = {
      {"", addOnDir_},
      {"tvl.dll", addOnDir_},  // no folder in it: as if there were no value
      {"D:\\Tools\\Tavrel\\tvl.dll", "D:\\Tools\\Tavrel\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dll);
    SetRegString(registry_, RegRoot::CurrentUser, kAddOnKey, "dll", c.dll);
    // The script has only TITLE, so each run copies nothing and leaves the dll value exactly as
    // the case set it.
    runner_->RunAddOnSetup();
    EXPECT_EQ(runner_->State().AddOnDir, c.addOnDir);
  }
}

TEST_F(AddOnRunTest, OfferFollowsTheAgesOfTheTwoLibraries) {
  // OfferAddOnSetup asks only when the shipped library exists and is either strictly newer than
  // the installed one or faces no installed one. With the shipped file dated 2008-05-05, an
  // installed one from 2005 prompts, and one from the same moment does not. Every case answers No.
  Script("COPYFILE=tvl.dll\r\n");
  std::string shipped = setupDir_ + "tvl\\tvl.dll";
  std::string installed = temp_ / "Installed\\tvl.dll";
  struct Case {
    const char* name;
    bool hasShipped;
    int installedYear;  // 0: no installed library
    bool offered;
  } cases[] = {
      {"nothing installed", true, 0, true},
      {"installed older", true, 2005, true},
      {"installed as old", true, 2008, false},
      {"installed newer", true, 2011, false},
      {"nothing shipped", false, 0, false},
      {"nothing shipped, installed", false, 2005, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no dll value and neither library on disk.
    registry_.DeleteTree(RegRoot::CurrentUser, kAddOnKey);
    DeleteFileA(installed.c_str());
    DeleteFileA(shipped.c_str());
    if (c.hasShipped) {
      Ship("tvl.dll", "library");
      ASSERT_TRUE(SetLocalWriteTime(shipped, 2008, 5, 5, 10, 0, 0));
    }
    if (c.installedYear) {
      ASSERT_TRUE(WriteTextFile(installed, "installed"));
      ASSERT_TRUE(SetLocalWriteTime(installed, c.installedYear, 5, 5, 10, 0, 0));
      SetRegString(registry_, RegRoot::CurrentUser, kAddOnKey, "dll", installed);
    }
    size_t before = ui_.messages().size();
    ui_.QueueAnswer(MessageAnswer::No);
    runner_->OfferAddOnSetup();
    ASSERT_EQ(ui_.messages().size(), before + (c.offered ? 1 : 0));
    if (c.offered) {
      const ScriptedInteraction::Message& box = ui_.messages().back();
      EXPECT_EQ(box.caption, "Setup");
      EXPECT_EQ(box.text, "Do you want to install a new version of the Tavrel?");
      EXPECT_EQ(box.icon, MessageIcon::None);
      EXPECT_EQ(box.buttons, MessageButtons::YesNo);
    } else {
      // Replacing the interaction keeps the queued No from answering the next case's box.
      ui_ = ScriptedInteraction();  // drop the unused answer
    }
    EXPECT_TRUE(sink_.empty());  // No: nothing runs
  }
}

TEST_F(AddOnRunTest, YesToTheOfferRunsTheScript) {
  // Yes runs the script, which records the newly copied library. The second offer compares the
  // shipped file with that copy, finds them of equal age and asks nothing.
  Script("TITLE=Tavrel\r\nCOPYFILE=tvl.dll\r\n");
  ui_.QueueAnswer(MessageAnswer::Yes);
  runner_->OfferAddOnSetup();
  EXPECT_EQ(sink_, std::vector<std::string>{"Tavrel Installation\r\rInstallation successful"});
  EXPECT_EQ(DllValue(), Installed("tvl.dll"));
  sink_.clear();
  runner_->OfferAddOnSetup();  // now as old as the shipped one
  EXPECT_EQ(ui_.messages().size(), 1u);
  EXPECT_TRUE(sink_.empty());
}

}  // namespace
