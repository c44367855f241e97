/*
 * Checks TComponentInstall against an in-memory registry, and its registry primitives against the
 * real Win32 registry as well. SetString builds the registry state by creating keys, which the
 * class under check never does. InstallIde puts an IDE's machine values in place. Each case builds
 * a fresh registry and interaction, so no case sees another's keys or beeps, except for the
 * process environment, which one case sets and clears itself.
 */
#include "LibraryInstall.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "AnsiText.h"
#include "MemoryRegistry.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "Win32Registry.h"

namespace {

// CreateKey with full access makes the key when missing, unlike WriteRegString.
void SetString(Registry& registry, RegRoot root, const std::string& key, const std::string& name,
               const std::string& data) {
  registry.CreateKey(root, key, RegAccess::All)->SetValue(name, MakeAnsiString(data));
}

// Every IDE key holds all three edition values, so the one read tells which name was chosen.
void InstallIde(Registry& registry, const std::string& baseKey, const std::string& rootDir) {
  SetString(registry, RegRoot::LocalMachine, baseKey, "RootDir", rootDir);
  SetString(registry, RegRoot::LocalMachine, baseKey, "Edition", "from Edition");
  SetString(registry, RegRoot::LocalMachine, baseKey, "Version", "from Version");
  SetString(registry, RegRoot::LocalMachine, baseKey, "SKU", "from SKU");
}

// One row per IDE and edition, giving the expected base key, root macro, edition value read, flags
// and beeps.
TEST(TComponentInstall, CreationForEachIdeAndEdition) {
  struct Case {
    SetupEdition edition;
    const char* name;
    int32_t version;
    const char* baseKey;
    const char* rootMacro;
    const char* editionText;
    bool isBds;
    bool isDelphi;
    // A beep stands for an IDE whose personalities were wanted but none were found.
    int beeps;
  } cases[] = {
      {SetupEdition::Full, "Delphi", 3, "SOFTWARE\\Borland\\Delphi\\3.0", "", "from Version", false, true, 1},
      {SetupEdition::Full, "Delphi", 7, "SOFTWARE\\Borland\\Delphi\\7.0", "$(DELPHI)", "from Version", false, true, 1},
      {SetupEdition::Full, "BCB", 3, "SOFTWARE\\Borland\\BCB\\3.0", "", "from SKU", false, false, 1},
      {SetupEdition::Full, "BCB", 4, "SOFTWARE\\Borland\\BCB\\4.0", "$(BCB)", "from Version", false, false, 1},
      {SetupEdition::Full, "BCB", 6, "SOFTWARE\\Borland\\BCB\\6.0", "$(BCB)", "from Version", false, false, 1},
      {SetupEdition::Full, "BDS", 2006, "SOFTWARE\\Borland\\BDS\\4.0", "$(BDS)", "from Edition", true, false, 0},
      {SetupEdition::Full, "bds", 2007, "SOFTWARE\\Borland\\BDS\\5.0", "$(BDS)", "from Edition", true, false, 1},
      {SetupEdition::Full, "Delphi", 2005, "SOFTWARE\\Borland\\Delphi\\2005.0", "$(DELPHI)", "from Version", false, true, 1},
      {SetupEdition::Classic, "Delphi", 3, "SOFTWARE\\Borland\\Delphi\\3.0", "", "from Version", false, true, 0},
      {SetupEdition::Classic, "Delphi", 7, "SOFTWARE\\Borland\\Delphi\\7.0", "$(DELPHI)", "from Version", false, true, 0},
      {SetupEdition::Classic, "BCB", 3, "SOFTWARE\\Borland\\BCB\\3.0", "", "from SKU", false, false, 0},
      {SetupEdition::Classic, "BCB", 4, "SOFTWARE\\Borland\\BCB\\4.0", "$(BCB)", "from Version", false, false, 0},
      {SetupEdition::Classic, "BCB", 6, "SOFTWARE\\Borland\\BCB\\6.0", "$(BCB)", "from Version", false, false, 0},
      {SetupEdition::Classic, "BDS", 2006, "SOFTWARE\\Borland\\BDS\\4.0", "$(BDS)", "from Edition", true, false, 0},
      {SetupEdition::Classic, "BDS", 2007, "SOFTWARE\\Borland\\BDS\\5.0", "$(BDS)", "from Edition", true, false, 0},
      // The classic edition knows a BDS release by its number alone.
      {SetupEdition::Classic, "Delphi", 2005, "SOFTWARE\\Borland\\BDS\\3.0", "$(BDS)", "from Edition", true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edition == SetupEdition::Full ? "full " : "classic ") + c.name + " " +
                 std::to_string(c.version));
    MemoryRegistry registry;
    ScriptedInteraction ui;
    // RootDir is stored with a trailing backslash and must come back as stored.
    InstallIde(registry, c.baseKey, "C:\\IDE\\");
    // BDS 2006 has a personality; BDS 2007 here has none, so the full edition beeps for it.
    SetString(registry, RegRoot::CurrentUser, "SOFTWARE\\Borland\\BDS\\4.0\\Personalities", "Delphi.Win32",
              "Borland Delphi for Microsoft Windows");
    TComponentInstall ide(registry, ui, c.edition, c.name, c.version, RealDisk());
    EXPECT_EQ(ide.BaseKey, c.baseKey);
    EXPECT_EQ(ide.RootMacro, c.rootMacro);
    EXPECT_EQ(ide.Edition, c.editionText);
    EXPECT_EQ(ide.IsBds, c.isBds);
    EXPECT_EQ(ide.IsDelphi, c.isDelphi);
    EXPECT_EQ(ide.IdeName, c.name);
    EXPECT_EQ(ide.IdeVersion, c.version);
    EXPECT_EQ(ide.RootDir, "C:\\IDE\\");
    EXPECT_TRUE(ide.HasRootDir);
    EXPECT_EQ(ui.beeps(), c.beeps);
  }
}

TEST(TComponentInstall, PersonalitiesAreTheDataInEnumerationOrder) {
  MemoryRegistry registry;
  ScriptedInteraction ui;
  const std::string key = "SOFTWARE\\Borland\\BDS\\4.0\\Personalities";
  // The unnamed default value is set too, to show that it is left out of the list.
  SetString(registry, RegRoot::CurrentUser, key, "", "Borland Developer Studio 2006");  // default value: skipped
  SetString(registry, RegRoot::CurrentUser, key, "Delphi.Win32", "Borland Delphi for Microsoft Windows");
  SetString(registry, RegRoot::CurrentUser, key, "BCB", "Borland C++Builder");
  TComponentInstall ide(registry, ui, SetupEdition::Full, "BDS", 2006, RealDisk());
  EXPECT_EQ(ide.Personalities,
            (std::vector<std::string>{"Borland Delphi for Microsoft Windows", "Borland C++Builder"}));
  // The same registry under the classic edition reads no personalities at all.
  TComponentInstall classic(registry, ui, SetupEdition::Classic, "BDS", 2006, RealDisk());
  EXPECT_TRUE(classic.Personalities.empty());
}

TEST(TComponentInstall, AnIdeThatIsNotInstalled) {
  MemoryRegistry registry;
  ScriptedInteraction ui;
  TComponentInstall ide(registry, ui, SetupEdition::Full, "Delphi", 7, RealDisk());
  EXPECT_EQ(ide.RootDir, "");
  EXPECT_FALSE(ide.HasRootDir);
  // With no RootDir, the fallback to RootDir\Lib comes out as plain "Lib".
  EXPECT_EQ(ide.PackageOutputDir, "Lib");
  // With RootDir empty, CollapsePath leaves the path alone even though the root macro is set.
  EXPECT_EQ(ide.CollapsePath("C:\\IDE\\Bin"), "C:\\IDE\\Bin");
  EXPECT_TRUE(ide.ReadValueNames(RegRoot::CurrentUser, "\\Palette").empty());
  // Writes never create keys.
  EXPECT_TRUE(ide.WriteRegString(RegRoot::CurrentUser, "\\Library", "Search Path", "x"));
  // The key must still be missing after the write that reported true.
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, ide.FullKey("\\Library"), RegAccess::Read));
  // Deleting from a missing key reports true, too.
  EXPECT_TRUE(ide.DeleteRegValue(RegRoot::CurrentUser, "\\Library", "Search Path"));
}

TEST(TComponentInstall, PackageOutputDirPrefersTheIdesOwnValue) {
  MemoryRegistry registry;
  ScriptedInteraction ui;
  InstallIde(registry, "SOFTWARE\\Borland\\Delphi\\7.0", "C:\\D7");
  TComponentInstall plain(registry, ui, SetupEdition::Full, "Delphi", 7, RealDisk());
  // RootDir without a trailing backslash still gives a single separator before Lib.
  EXPECT_EQ(plain.PackageOutputDir, "C:\\D7\\Lib");
  SetString(registry, RegRoot::CurrentUser, "SOFTWARE\\Borland\\Delphi\\7.0\\Library", "Package DPL Output",
            "$(DELPHI)\\Projects\\Bpl");
  // A second object is built because fields are read only at construction.
  TComponentInstall withValue(registry, ui, SetupEdition::Full, "Delphi", 7, RealDisk());
  EXPECT_EQ(withValue.PackageOutputDir, "$(DELPHI)\\Projects\\Bpl");
}

TEST(TComponentInstall, CollapseAndExpand) {
  MemoryRegistry registry;
  ScriptedInteraction ui;
  InstallIde(registry, "SOFTWARE\\Borland\\Delphi\\7.0", "C:\\IDE\\");
  TComponentInstall ide(registry, ui, SetupEdition::Full, "Delphi", 7, RealDisk());
  struct Case {
    const char* path;
    const char* collapsed;
  } collapse[] = {
      {"c:\\ide\\Bin\\X.bpl", "$(DELPHI)Bin\\X.bpl"},
      {"D:\\C:\\IDE\\Bin", "D:\\C:\\IDE\\Bin"},  // only a match at the very start counts
      {"C:\\ID", "C:\\ID"},
  };
  for (const Case& c : collapse) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ide.CollapsePath(c.path), c.collapsed);
  }
  struct Expand {
    const char* path;
    const char* expanded;
  } expand[] = {
      {"$(DELPHI)\\Lib", "C:\\IDE\\\\Lib"},
      {"$(delphi)Bin\\X.bpl", "C:\\IDE\\Bin\\X.bpl"},
      {"$(DELPHI)\\A;$(DELPHI)\\B", "C:\\IDE\\\\A;$(DELPHI)\\B"},  // the first macro only
      {"x$(DELPHI)", "xC:\\IDE\\"},
      {"D:\\Plain", "D:\\Plain"},
  };
  for (const Expand& e : expand) {
    SCOPED_TRACE(e.path);
    EXPECT_EQ(ide.ExpandPath(e.path), e.expanded);
  }
  // A collapsed path keeps no extra separator, so expanding it gives back the original.
  EXPECT_EQ(ide.ExpandPath(ide.CollapsePath("C:\\IDE\\Source\\Pelmora")), "C:\\IDE\\Source\\Pelmora");

  // Delphi 3 has no root macro, so neither direction changes a path.
  TComponentInstall delphi3(registry, ui, SetupEdition::Full, "Delphi", 3, RealDisk());
  EXPECT_EQ(delphi3.CollapsePath("C:\\IDE\\Bin"), "C:\\IDE\\Bin");
  EXPECT_EQ(delphi3.ExpandPath("$(DELPHI)\\Bin"), "$(DELPHI)\\Bin");
}

TEST(TComponentInstall, OtherDirectoryMacrosAreResolvedOrReported) {
  MemoryRegistry registry;
  ScriptedInteraction ui;
  const std::string base = "SOFTWARE\\Borland\\BDS\\4.0";
  InstallIde(registry, base, "C:\\BDS\\4.0\\");
  // BDS 2006 has no release descriptor, so no release default applies and the fallback under the
  // documents folder is used.
  TComponentInstall ide(registry, ui, SetupEdition::Full, "BDS", 2006, RealDisk());

  // The IDE's default: the user's documents folder.
  std::string expanded = ide.ExpandPath("$(BDSPROJECTSDIR)\\Bpl");
  EXPECT_FALSE(HasUnresolvedMacro(expanded)) << expanded;
  EXPECT_TRUE(EndsWithAscii(expanded, "\\Borland Studio Projects\\Bpl")) << expanded;

  // The process environment comes before the default...
  SetEnvironmentVariableA("BDSPROJECTSDIR", "E:\\Env Projects");
  EXPECT_EQ(ide.ExpandPath("$(BDSPROJECTSDIR)\\Bpl"), "E:\\Env Projects\\Bpl");
  // ...and the IDE's own environment variables before both.
  SetString(registry, RegRoot::CurrentUser, base + "\\Environment Variables", "BDSPROJECTSDIR", "F:\\Ide Projects");
  EXPECT_EQ(ide.ExpandPath("$(BDSPROJECTSDIR)\\Bpl"), "F:\\Ide Projects\\Bpl");
  // A null value removes the variable, so later tests see it unset.
  SetEnvironmentVariableA("BDSPROJECTSDIR", nullptr);

  // The root macro is replaced, while a macro nobody knows stays in place.
  EXPECT_EQ(ide.ExpandPath("$(BDS)\\lib;$(UNKNOWNDIR)\\x"), "C:\\BDS\\4.0\\\\lib;$(UNKNOWNDIR)\\x");
  EXPECT_TRUE(HasUnresolvedMacro(ide.ExpandPath("$(UNKNOWNDIR)\\Bpl")));
}

TEST(TComponentInstall, HelpPrefixByIdeAndVersion) {
  MemoryRegistry registry;
  ScriptedInteraction ui;
  struct Case {
    const char* name;
    int32_t version;
    const char* prefix;
  } cases[] = {{"Delphi", 5, "delphi5"}, {"Delphi", 3, "delphi3"}, {"BCB", 3, "bcb"},
               {"BCB", 6, "bcb6"},       {"BDS", 2006, "bcb2006"}, {"BCB", 1, "bcb"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::to_string(c.version));
    EXPECT_EQ(TComponentInstall(registry, ui, SetupEdition::Full, c.name, c.version, RealDisk()).HelpPrefix(), c.prefix);
  }
}

// The primitives against both backends: a value read whole whatever its length, the
// unnamed default skipped, names without regard to case, and reads that tell a missing value
// from one that cannot be read as text.
class Primitives : public testing::TestWithParam<bool> {
 protected:
  // A true parameter runs against the real Win32 registry, false against the in-memory one.
  std::unique_ptr<Registry> registry_ =
      GetParam() ? std::unique_ptr<Registry>(new Win32Registry) : std::unique_ptr<Registry>(new MemoryRegistry);
  ScriptedInteraction ui_;
  // Members are initialised in declaration order, so registry_ exists before scratch_ and ide_ use
  // it, and key_ is read after scratch_ is made.
  ScratchKey scratch_{*registry_};
  TComponentInstall ide_{*registry_, ui_, SetupEdition::Full, "Delphi", 7, RealDisk()};
  std::string key_ = scratch_.path();
};

TEST_P(Primitives, ReadWriteAndListValues) {
  std::string longPath;
  while (longPath.size() < 10000) longPath += "$(DELPHI)\\Lib\\Sub" + std::to_string(longPath.size()) + ";";
  EXPECT_TRUE(ide_.WriteRegString(RegRoot::CurrentUser, key_, "Search Path", longPath));
  // The name is read back in another case: value names ignore case.
  EXPECT_EQ(ide_.ReadRegString(RegRoot::CurrentUser, key_, "search path"), longPath);
  // A value of exactly 4096 characters must also come back whole.
  std::string exact(4096, 'x');
  ide_.WriteRegString(RegRoot::CurrentUser, key_, "Exact", exact);
  EXPECT_EQ(ide_.ReadRegString(RegRoot::CurrentUser, key_, "Exact"), exact);

  // The unnamed default value is set directly; ReadValueNames must leave it out.
  registry_->OpenKey(RegRoot::CurrentUser, key_, RegAccess::All)->SetValue("", MakeAnsiString("default"));
  std::vector<std::string> names = ide_.ReadValueNames(RegRoot::CurrentUser, key_);
  std::sort(names.begin(), names.end());  // Wine enumerates sorted, Windows in creation order
  EXPECT_EQ(names, (std::vector<std::string>{"Exact", "Search Path"}));

  // Deleting under a name in another case succeeds.
  EXPECT_TRUE(ide_.DeleteRegValue(RegRoot::CurrentUser, key_, "EXACT"));
  // Deleting the same value again reports false, since it is gone.
  EXPECT_FALSE(ide_.DeleteRegValue(RegRoot::CurrentUser, key_, "Exact"));  // no longer there
}

TEST_P(Primitives, ReadsTellMissingFromUnreadable) {
  auto key = registry_->OpenKey(RegRoot::CurrentUser, key_, RegAccess::All);
  key->SetValue("Empty", MakeAnsiString(""));
  key->SetValue("Number", MakeDword(0x00334231));  // "1B3" as bytes
  // An empty string value exists, so its status is Ok, not Missing.
  EXPECT_EQ(ide_.TryReadRegString(RegRoot::CurrentUser, key_, "Empty").status, RegReadStatus::Ok);
  EXPECT_EQ(ide_.TryReadRegString(RegRoot::CurrentUser, key_, "Absent").status, RegReadStatus::Missing);
  // A missing key reads the same as a missing value.
  EXPECT_EQ(ide_.TryReadRegString(RegRoot::CurrentUser, key_ + "\\NoKey", "x").status, RegReadStatus::Missing);
  RegText number = ide_.TryReadRegString(RegRoot::CurrentUser, key_, "Number");
  EXPECT_EQ(number.status, RegReadStatus::Unreadable);
  EXPECT_EQ(number.text, "1B3");  // the data as text whatever its kind, as before
  EXPECT_EQ(ide_.ReadRegString(RegRoot::CurrentUser, key_, "Number"), "1B3");
}

// The instances are named after their backend.
INSTANTIATE_TEST_SUITE_P(Backends, Primitives, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Win32" : "Memory");
                         });

TEST(TComponentInstall, AKeyThatRefusesReadingIsUnreadable) {
  MemoryRegistry registry;
  ScriptedInteraction ui;
  TComponentInstall ide(registry, ui, SetupEdition::Full, "Delphi", 7, RealDisk());
  SetString(registry, RegRoot::CurrentUser, ide.FullKey("\\Library"), "Search Path", "$(DELPHI)\\Lib");
  // Refusing to open the key with its value in place must give Unreadable, not Missing, with no
  // text.
  registry.Refuse(RegRoot::CurrentUser, ide.FullKey("\\Library"), MemoryRegistry::kRefuseOpen);
  RegText read = ide.TryReadRegString(RegRoot::CurrentUser, "\\Library", "Search Path");
  EXPECT_EQ(read.status, RegReadStatus::Unreadable);
  EXPECT_EQ(read.text, "");
}

TEST(TComponentInstall, FullKeyAddsTheBaseKeyToRelativeKeys) {
  MemoryRegistry registry;
  ScriptedInteraction ui;
  TComponentInstall ide(registry, ui, SetupEdition::Full, "Delphi", 7, RealDisk());
  EXPECT_EQ(ide.FullKey("\\Library"), "SOFTWARE\\Borland\\Delphi\\7.0\\Library");
  // A key without a leading backslash is taken as it stands.
  EXPECT_EQ(ide.FullKey("Software\\Other"), "Software\\Other");
  EXPECT_EQ(ide.FullKey(""), "SOFTWARE\\Borland\\Delphi\\7.0");
}

}  // namespace
