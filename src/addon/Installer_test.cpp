/*
 * Checks how the add-on installer names its uninstall key, splits and merges log entries, counts a
 * display suffix from other entries, rewrites its Setup log, places the shared remover and behaves
 * when keys are refused. The parameterised fixture runs the same cases on a MemoryRegistry and on
 * the Windows registry. Each case builds a TInstaller, acts on it and reads the result back
 * through Put, Get and SortedValueNames. Several cases read back only after the installer is
 * destroyed, because that is when a modified log is written.
 */
#include "Installer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "ForwardingRegistry.h"
#include "AddOnUtils.h"
#include "MemoryRegistry.h"
#include "PathList.h"
#include "TestSupport.h"
#include "Win32Registry.h"

namespace {

// Every installer in this file gets this title, and the expected DisplayName values and suffixes
// are built from it.
const char* const kTitle = "Tavrel Add-On";

// PathHash gives eight upper-case hex digits for any input, the empty string included. The cases
// cover bytes above 127 and a string long enough for the rotation to wrap.
TEST(PathHashTest, PacksXorAndSumIntoEightHexDigits) {
  struct Case {
    std::string text;
    std::string hash;
  } cases[] = {
      {"ABC", "0000044C"},
      {"", "00000000"},
      {"C:\\PROGRAM FILES\\CALDERIX\\TAVREL", "8061A86F"},
      {"\xC4\xD6\xDC", "00000736"},  // bytes above 127 count as unsigned
      {std::string(40, 'x'), "00006310"},  // the rotation wraps the top bit round
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PathHash(c.text), c.hash);
  }
}

// The part after the first " [" is the stamp, and a closing "]" is dropped when there is one. For
// example, "C:\\a [b]\\c [7]" splits into "C:\\a" and "b]\\c [7". An entry with no " [" has an
// empty stamp.
TEST(LogEntryTest, NameAndStampOfAnEntry) {
  struct Case {
    std::string entry;
    std::string name;
    std::string stamp;
  } cases[] = {
      {"C:\\Tavrel\\tvl.dll [123]", "C:\\Tavrel\\tvl.dll", "123"},
      {"C:\\Tavrel", "C:\\Tavrel", ""},
      {"Tavrel Add-On [beta]", "Tavrel Add-On", "beta"},
      {"C:\\a [b]\\c [7]", "C:\\a", "b]\\c [7"},  // the first " [" counts
      {"C:\\x [12", "C:\\x", "12"},
      {"C:\\x [", "C:\\x", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(StripStamp(c.entry), c.name);
    EXPECT_EQ(StampOf(c.entry), c.stamp);
  }
}

TEST(LogEntryTest, AddUniqueKeepsOneEntryPerNameAtTheEnd) {
  std::vector<std::string> list = {"C:\\T\\a.dll [1]", "C:\\T\\b.txt [2]", "C:\\t\\A.DLL [3]",
                                   "C:\\T\\c.txt [4]"};
  AddUnique(list, "C:\\T\\a.dll [9]");
  EXPECT_EQ(list, (std::vector<std::string>{"C:\\T\\b.txt [2]", "C:\\T\\c.txt [4]", "C:\\T\\a.dll [9]"}));

  std::vector<std::string> dirs = {"C:\\Odd [dir]", "C:\\Other"};
  AddUnique(dirs, "c:\\odd [another]");  // compared by the part before " ["
  EXPECT_EQ(dirs, (std::vector<std::string>{"C:\\Other", "c:\\odd [another]"}));
}

// All three spellings give the hash of "C:\\TOOLS\\TAVREL", so letter case and a trailing
// backslash do not change the key. An empty folder leaves the bare title with no bracket.
TEST(KeyNameTest, OneKeyPerFolderWhateverItsCaseOrTrailingBackslash) {
  MemoryRegistry registry;
  std::string expected = std::string(kTitle) + " [" + PathHash("C:\\TOOLS\\TAVREL") + "]";
  for (const char* folder : {"C:\\Tools\\Tavrel", "c:\\tools\\tavrel\\", "C:\\TOOLS\\TAVREL"}) {
    SCOPED_TRACE(folder);
    TInstaller installer(registry, kTitle, folder, "C:\\Win");
    EXPECT_EQ(installer.KeyName(), expected);
    EXPECT_EQ(installer.UninstallKey(), std::string(kUninstallRootKey) + "\\" + expected);
  }
  EXPECT_NE(TInstaller(registry, kTitle, "C:\\Tools\\Other", "C:\\Win").KeyName(), expected);
  EXPECT_EQ(TInstaller(registry, kTitle, "", "C:\\Win").KeyName(), kTitle);
}

// The same cases on the memory registry and on the real one, whose uninstall root is moved
// into a scratch key so that other entries of the machine do not count.
enum class Backend { Memory, Real };

class InstallerTest : public testing::TestWithParam<Backend> {
 protected:
  // With the Memory backend, redirected_ stays unconfigured and registry() hands out memory_
  // instead.
  InstallerTest() {
    if (GetParam() == Backend::Real) {
      scratch_ = std::make_unique<ScratchKey>(win32_);
      redirected_.Redirect(RegRoot::LocalMachine, kUninstallRootKey, RegRoot::CurrentUser,
                           scratch_->path() + "\\Uninstall");
    }
    // Only the Windows folder is created here. folder_ is just a name, and the tests that need
    // files in it write them.
    windowsDir_ = temp_ / "Win Dir";
    ForceDirectories(windowsDir_);
    folder_ = temp_ / "Tavrel";
  }

  Registry& registry() {
    if (GetParam() == Backend::Memory) return memory_;
    return redirected_;
  }
  std::unique_ptr<TInstaller> MakeInstaller() {
    return std::make_unique<TInstaller>(registry(), kTitle, folder_, windowsDir_);
  }
  // Entries of other add-ons are planted at such paths under the uninstall root.
  std::string KeyOf(const std::string& name) { return std::string(kUninstallRootKey) + "\\" + name; }

  // An ASSERT inside a void helper returns only from the helper, so the calling test carries on
  // after a failed write.
  void Put(const std::string& path, const std::string& name, const std::string& text) {
    std::unique_ptr<RegKey> key = registry().CreateKey(RegRoot::LocalMachine, path, RegAccess::All);
    ASSERT_TRUE(key);
    ASSERT_EQ(key->SetValue(name, MakeAnsiString(text)), RegStatus::Ok);
  }
  // Returns nullopt when the key or the value is missing, which lets callers write EXPECT_FALSE
  // for "no such value".
  std::optional<std::string> Get(const std::string& path, const std::string& name) {
    std::unique_ptr<RegKey> key = registry().OpenKey(RegRoot::LocalMachine, path, RegAccess::Read);
    RegValue value;
    if (!key || key->QueryValue(name, &value) != RegStatus::Ok) return std::nullopt;
    return ValueAsAnsi(value);
  }
  // Indexes from 0 until EnumValue stops succeeding; a missing key gives an empty list. The names
  // are sorted so that enumeration order does not matter to the comparisons.
  std::vector<std::string> SortedValueNames(const std::string& path) {
    std::vector<std::string> names;
    std::unique_ptr<RegKey> key = registry().OpenKey(RegRoot::LocalMachine, path, RegAccess::Read);
    std::string name;
    for (uint32_t i = 0; key && key->EnumValue(i, &name, nullptr) == RegStatus::Ok; ++i)
      names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir temp_;
  std::string windowsDir_;
  std::string folder_;
  MemoryRegistry memory_;
  Win32Registry win32_;
  std::unique_ptr<ScratchKey> scratch_;
  // Built from win32_, so it must stay declared after it: members are constructed in declaration
  // order.
  ForwardingRegistry redirected_{win32_};
};

// From the cases: the plain title counts 1, "[3]" counts 3, "[beta]" counts 0, and a longer name
// starting with the title counts 1. A name in another letter case, or one that does not start with
// the title, counts nothing. The suffix is one more than the highest count, and there is none when
// that count is 0. For example, "plain and [3]" gives a highest count of 3, hence " [4]". The
// installer's own entry is left out of the count.
TEST_P(InstallerTest, DisplaySuffixCountsTheOtherEntriesOfTheTitle) {
  struct Case {
    const char* name;
    std::vector<std::string> neighbours;
    std::string ownDisplayName;  // an earlier entry of the same folder, if any
    std::string suffix;
  } cases[] = {
      {"first installation", {}, "", ""},
      {"plain title beside", {"Tavrel Add-On"}, "", " [2]"},
      {"plain and [3]", {"Tavrel Add-On", "Tavrel Add-On [3]"}, "", " [4]"},
      {"[beta] counts 0", {"Tavrel Add-On [beta]"}, "", ""},
      {"title without bracket counts 1", {"Tavrel Add-On [beta]", "Tavrel Add-On Tools"}, "", " [2]"},
      {"other case and other titles", {"tavrel add-on [5]", "Other [9]", "A Tavrel Add-On"}, "", ""},
      {"own entry recomputed", {"Tavrel Add-On"}, "Tavrel Add-On [7]", " [2]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the root so that entries from the previous case do not count.
    registry().DeleteTree(RegRoot::LocalMachine, kUninstallRootKey);
    for (size_t i = 0; i < c.neighbours.size(); ++i)
      Put(KeyOf("Other" + std::to_string(i)), "DisplayName", c.neighbours[i]);
    std::unique_ptr<TInstaller> installer = MakeInstaller();
    if (!c.ownDisplayName.empty()) {
      Put(installer->UninstallKey(), "DisplayName", c.ownDisplayName);
      // A new installer is made so that it meets its own entry from the start.
      installer = MakeInstaller();
    }
    EXPECT_EQ(installer->DisplaySuffix(), c.suffix);
  }
}

// Loading works like repeated AddUnique. a[1], first, b[2] and A[3] leave first, b[2], A[3]; then
// c[4]; b[5] drops b[2]; c[6] drops c[4]; a[7] drops A[3]; b[8] drops b[5]. The result is first,
// c[6], a[7], b[8]. The folders T, U, t, U, T reduce to U, T in the same way.
TEST_P(InstallerTest, LoadsMergesAndRewritesTheLogWithoutOldNumberedValues) {
  std::string first = folder_ + "\\tvl.dll";
  ASSERT_TRUE(WriteTextFile(first, "library"));
  // A fixed write time makes the expected stamp exactly DosDateTime of these fields.
  ASSERT_TRUE(SetLocalWriteTime(first, 2009, 3, 14, 15, 9, 26));
  // A short-lived installer only supplies the key path. With nothing logged, it writes nothing
  // when it ends.
  std::string logKey = TInstaller(registry(), kTitle, folder_, windowsDir_).UninstallKey() + "\\Setup";
  // An earlier log that names the same few files and folders several times.
  const char* files[] = {"C:\\T\\a.txt [1]", first.c_str(), "C:\\T\\b.txt [2]", "C:\\t\\A.TXT [3]",
                         "C:\\T\\c.txt [4]", "C:\\T\\b.txt [5]", "C:\\T\\c.txt [6]", "C:\\T\\a.txt [7]",
                         "C:\\T\\b.txt [8]"};
  for (int n = 0; n < 9; ++n) Put(logKey, "File" + std::to_string(n + 1), files[n]);
  const char* dirs[] = {"C:\\T", "C:\\U", "c:\\t", "C:\\U", "C:\\T"};
  for (int n = 0; n < 5; ++n) Put(logKey, "Dir" + std::to_string(n + 1), dirs[n]);

  std::unique_ptr<TInstaller> installer = MakeInstaller();
  EXPECT_EQ(installer->Files(), (std::vector<std::string>{first, "C:\\T\\c.txt [6]", "C:\\T\\a.txt [7]",
                                                          "C:\\T\\b.txt [8]"}));
  EXPECT_EQ(installer->Directories(), (std::vector<std::string>{"C:\\U", "C:\\T"}));
  // Collapsing duplicates while loading does not count as a change.
  EXPECT_FALSE(installer->Modified());

  installer->LogFile(first);  // logged again: moves to the end with its age
  EXPECT_TRUE(installer->Modified());
  installer.reset();

  // Only Dir1 and Dir2 and File1 to File4 remain, so the old File5 to File9 and Dir3 to Dir5 are
  // deleted by the rewrite.
  EXPECT_EQ(SortedValueNames(logKey), (std::vector<std::string>{"Dir1", "Dir2", "File1", "File2",
                                                                "File3", "File4"}));
  EXPECT_EQ(Get(logKey, "Dir1"), "C:\\U");
  EXPECT_EQ(Get(logKey, "Dir2"), "C:\\T");
  EXPECT_EQ(Get(logKey, "File1"), "C:\\T\\c.txt [6]");
  EXPECT_EQ(Get(logKey, "File4"),
            first + " [" + std::to_string(DosDateTime(2009, 3, 14, 15, 9, 26)) + "]");
}

TEST_P(InstallerTest, NothingLoggedMeansNothingRewritten) {
  std::string logKey = MakeInstaller()->UninstallKey() + "\\Setup";
  Put(logKey, "File1", "C:\\T\\a.txt [1]");
  Put(logKey, "File2", "C:\\T\\A.txt [2]");
  // Both entries name the same file, yet they stay as they are, because an unmodified log is not
  // rewritten.
  MakeInstaller().reset();
  EXPECT_EQ(SortedValueNames(logKey), (std::vector<std::string>{"File1", "File2"}));
}

// A missing file and a folder are both stamped -1. Logging the file again once it exists replaces
// its entry rather than adding one.
TEST_P(InstallerTest, FileAgesInTheLog) {
  std::string later = folder_ + "\\later.txt";
  std::unique_ptr<TInstaller> installer = MakeInstaller();
  installer->LogFile(later);  // not there yet
  installer->LogDirectory(folder_);
  installer->LogFile(temp_.path());  // a directory has no age
  EXPECT_EQ(installer->Files(), (std::vector<std::string>{later + " [-1]", temp_.path() + " [-1]"}));

  ASSERT_TRUE(WriteTextFile(later, "now"));
  ASSERT_TRUE(SetLocalWriteTime(later, 2021, 12, 31, 23, 59, 58));
  installer->LogFile(later);
  EXPECT_EQ(installer->Files().back(),
            later + " [" + std::to_string(DosDateTime(2021, 12, 31, 23, 59, 58)) + "]");
  EXPECT_EQ(installer->Files().size(), 2u);
  EXPECT_TRUE(installer->SaveLog());
  EXPECT_FALSE(installer->Modified());
  EXPECT_EQ(Get(installer->UninstallKey() + "\\Setup", "Dir1"), folder_);
}

// The shipped remover is stamped 2010. A placed copy from 2001 is replaced, while copies from 2010
// and 2015 stay.
TEST_P(InstallerTest, RemoverIsCopiedWhenNewerAndNamedWithItsQuotedPath) {
  std::string shipped = temp_ / "tvl\\cxRemove.exe";
  std::string placed = windowsDir_ + "\\cxRemove.exe";
  struct Case {
    const char* name;
    const char* argument;     // file name given to InstallRemover
    bool shippedExists;
    const char* placedBefore;  // content of the placed remover before, or null
    int placedYear;
    const char* placedAfter;   // content expected afterwards, or null for none
    bool placedIsFolder = false;  // a folder of the remover's name: the copy cannot place it
  } cases[] = {
      {"missing is copied", "cxRemove.exe", true, nullptr, 0, "new"},
      {"mixed case is recognised", "CxReMoVe.ExE", true, nullptr, 0, "new"},
      {"older is replaced", "cxRemove.exe", true, "old", 2001, "new"},
      {"same age stays", "cxRemove.exe", true, "old", 2010, "old"},
      {"newer stays", "cxRemove.exe", true, "old", 2015, "old"},
      {"no shipped file copies nothing", "cxRemove.exe", false, nullptr, 0, nullptr},
      {"a copy that fails places nothing", "cxRemove.exe", true, nullptr, 0, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    registry().DeleteTree(RegRoot::LocalMachine, kUninstallRootKey);
    // Removes what the previous case left: the files, and the folder made by the last case.
    DeleteFileA(shipped.c_str());
    DeleteFileA(placed.c_str());
    RemoveDirectoryA(placed.c_str());
    if (c.placedIsFolder) {
      ASSERT_TRUE(CreateDirectoryA(placed.c_str(), nullptr));
    }
    if (c.shippedExists) {
      ASSERT_TRUE(WriteTextFile(shipped, "new"));
      ASSERT_TRUE(SetLocalWriteTime(shipped, 2010, 6, 1, 12, 0, 0));
    }
    if (c.placedBefore) {
      ASSERT_TRUE(WriteTextFile(placed, c.placedBefore));
      ASSERT_TRUE(SetLocalWriteTime(placed, c.placedYear, 6, 1, 12, 0, 0));
    }
    std::unique_ptr<TInstaller> installer = MakeInstaller();
    // Returns true whenever the name is the remover's, in any letter case, even when nothing gets
    // copied.
    EXPECT_TRUE(installer->InstallRemover(temp_ / "tvl\\" + c.argument));
    EXPECT_TRUE(installer->Files().empty());  // shared by all add-ons: never logged
    EXPECT_FALSE(installer->Modified());
    if (c.placedAfter) {
      EXPECT_EQ(ReadTextFile(placed), c.placedAfter);
      EXPECT_EQ(Get(installer->UninstallKey(), "DisplayName"), kTitle);
      EXPECT_EQ(Get(installer->UninstallKey(), "UninstallString"),
                "\"" + windowsDir_ + "\\cxRemove.exe\" \"" + installer->KeyName() + "\"");
      EXPECT_TRUE(installer->SaveAll());
    } else {
      // No entry that starts a program which is not there; the add-on's summary says that it
      // cannot be removed from the Control Panel.
      EXPECT_FALSE(FileExists(placed));
      EXPECT_FALSE(Get(installer->UninstallKey(), "UninstallString"));
      EXPECT_FALSE(installer->SaveAll());
    }
    // DeleteFileA does not remove a folder, so the folder case is undone here.
    RemoveDirectoryA(placed.c_str());
  }
}

// Only the exact name cxRemove.exe is recognised. Longer names, or the name without its extension,
// return false and add no UninstallString.
TEST_P(InstallerTest, OtherFilesAreNotTheRemover) {
  std::unique_ptr<TInstaller> installer = MakeInstaller();
  for (const char* name : {"tvl.dll", "cxRemove.exe.bak", "my cxRemove.exe", "cxRemove"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(installer->InstallRemover(temp_ / "tvl\\" + name));
  }
  EXPECT_FALSE(Get(installer->UninstallKey(), "UninstallString"));
}

// Another folder's entry already shows the plain title, so this entry's DisplayName gets " [2]".
TEST_P(InstallerTest, SecondFolderGetsTheNextNumberInItsEntry) {
  Put(KeyOf("First"), "DisplayName", kTitle);
  std::unique_ptr<TInstaller> installer = MakeInstaller();
  installer->WriteUninstallEntry();
  EXPECT_EQ(Get(installer->UninstallKey(), "DisplayName"), std::string(kTitle) + " [2]");
}

// Names the instances Memory and Real in the test names.
INSTANTIATE_TEST_SUITE_P(Backends, InstallerTest, testing::Values(Backend::Memory, Backend::Real),
                         [](const testing::TestParamInfo<Backend>& info) {
                           return info.param == Backend::Memory ? "Memory" : "Real";
                         });

// Writes are refused in both roots.
TEST(InstallerFaultTest, RefusedKeysSaveAndWriteNothingAndRaiseNothing) {
  MemoryRegistry registry;
  TempDir temp;
  TInstaller installer(registry, kTitle, temp / "Tavrel", temp.path());
  registry.Refuse(RegRoot::LocalMachine, installer.UninstallKey(), MemoryRegistry::kRefuseWrite);
  registry.Refuse(RegRoot::LocalMachine, installer.UninstallKey() + "\\Setup", MemoryRegistry::kRefuseWrite);
  // The user's keys refuse too, or the log and the entry would go there.
  registry.Refuse(RegRoot::CurrentUser, installer.UninstallKey(), MemoryRegistry::kRefuseWrite);
  registry.Refuse(RegRoot::CurrentUser, installer.UninstallKey() + "\\Setup", MemoryRegistry::kRefuseWrite);
  installer.LogDirectory(temp.path());
  EXPECT_FALSE(installer.SaveLog());
  // Modified stays true after the failed save, so the changes are not treated as written.
  EXPECT_TRUE(installer.Modified());
  EXPECT_FALSE(installer.WriteUninstallEntry());
  // No key is left behind in either root.
  EXPECT_FALSE(registry.OpenKey(RegRoot::LocalMachine, installer.UninstallKey(), RegAccess::Read));
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, installer.UninstallKey(), RegAccess::Read));
}

TEST(InstallerFaultTest, UnreadableUninstallRootMeansNoSuffixAndNoLog) {
  MemoryRegistry registry;
  // The entry is created before the root is refused; once the root is refused, it cannot be read.
  registry.CreateKey(RegRoot::LocalMachine, std::string(kUninstallRootKey) + "\\Other", RegAccess::All)
      ->SetValue("DisplayName", MakeAnsiString(kTitle));
  registry.Refuse(RegRoot::LocalMachine, kUninstallRootKey, MemoryRegistry::kRefuseOpen);
  TInstaller installer(registry, kTitle, "C:\\Tavrel", "C:\\Win");
  EXPECT_EQ(installer.DisplaySuffix(), "");
  EXPECT_TRUE(installer.Files().empty());
}

// The log and the entry really land below HKEY_LOCAL_MACHINE (of the test's Wine prefix).
TEST(InstallerMachineTest, WritesAndReadsItsKeyBelowLocalMachine) {
  Win32Registry registry;
  TempDir temp;
  std::string file = temp / "Tavrel\\tvl.dll";
  ASSERT_TRUE(WriteTextFile(file, "library"));
  ASSERT_TRUE(WriteTextFile(temp / "tvl\\cxRemove.exe", "remover"));
  std::string uninstallKey;
  {
    TInstaller installer(registry, kTitle, temp / "Tavrel", temp.path());
    uninstallKey = installer.UninstallKey();
    installer.LogDirectory(temp / "Tavrel");
    installer.LogFile(file);
    EXPECT_TRUE(installer.InstallRemover(temp / "tvl\\cxRemove.exe"));
  }
  // Declared after that block, so that the key is deleted even when an ASSERT below ends the test
  // early.
  struct Cleanup {
    Registry& registry;
    std::string key;
    ~Cleanup() { registry.DeleteTree(RegRoot::LocalMachine, key); }
  } cleanup{registry, uninstallKey};

  HKEY raw = nullptr;
  // Opening directly in the 32-bit view of HKEY_LOCAL_MACHINE shows where the key really went.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (uninstallKey + "\\Setup").c_str(), 0,
                          KEY_READ | KEY_WOW64_32KEY, &raw),
            ERROR_SUCCESS);
  RegCloseKey(raw);
  // The trailing backslash still reaches the same key.
  TInstaller again(registry, kTitle, temp / "Tavrel\\", temp.path());
  EXPECT_EQ(again.Directories(), std::vector<std::string>{temp / "Tavrel"});
  ASSERT_EQ(again.Files().size(), 1u);
  EXPECT_EQ(StripStamp(again.Files()[0]), file);
  EXPECT_EQ(StampOf(again.Files()[0]), std::to_string(FileAge(file)));
  // The remover lands in the folder given as the Windows folder, here temp.path().
  EXPECT_TRUE(FileExists(temp / "cxRemove.exe"));
}

}  // namespace
