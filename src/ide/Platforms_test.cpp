// The later releases' settings per platform: library keys, package output folders, and the two
// IDEs' Known Packages, on the model in memory and on the real registry.

#include <gtest/gtest.h>

#include <algorithm>

#include "FileSystem.h"
#include "IdeReleases.h"
#include "IdeTestRegistry.h"
#include "KnownPackages.h"
#include "LibraryInstall.h"
#include "LibraryPaths.h"
#include "ScriptedInteraction.h"
#include "SimulatedIde.h"
#include "TestSupport.h"

namespace {

using Strings = std::vector<std::string>;

// Each test runs on both the model in memory and the real registry. temp_ provides the folders
// that the simulated IDEs point to.
class Platforms : public testing::TestWithParam<IdeTestRegistry::Kind> {
 protected:
  Platforms() : registry_(GetParam()) {}

  // Writes the simulated IDE's keys first, then binds an installation to it by its language name
  // through FindLaterIde.
  std::unique_ptr<TComponentInstall> Bind(const SimulatedIde& ide) {
    ide.Build(registry_.get());
    return std::make_unique<TComponentInstall>(registry_.get(), ui_, SetupEdition::Full, FindLaterIde(ide.language), RealDisk());
  }
  std::string Value(const std::string& key, const std::string& name) {
    RegValue value;
    auto open = registry_.get().OpenKey(RegRoot::CurrentUser, key, RegAccess::Read);
    if (!open || open->QueryValue(name, &value) != RegStatus::Ok) return "<none>";
    return ValueAsAnsi(value);
  }
  void Set(const std::string& key, const std::string& name, const std::string& data) {
    registry_.get().CreateKey(RegRoot::CurrentUser, key, RegAccess::All)->SetValue(name, MakeAnsiString(data));
  }
  bool KeyExists(const std::string& key) {
    return registry_.get().OpenKey(RegRoot::CurrentUser, key, RegAccess::Read) != nullptr;
  }

  IdeTestRegistry registry_;
  ScriptedInteraction ui_;
  TempDir temp_;
};

// Key names are normalized to one spelling whatever case they are given in; anything not
// recognized exactly, even with a trailing blank, gives "". Android32 maps to the macro value
// "Android".
TEST(PlatformNames, KeyNamesAndTheirMacroValues) {
  EXPECT_EQ(PlatformKeyName("win64"), "Win64");
  EXPECT_EQ(PlatformKeyName("LINUX64"), "Linux64");
  EXPECT_EQ(PlatformKeyName("Win64x"), "Win64x");
  for (const char* other : {"", "Win", "Win6", "Win64 ", "Android", "x64", "Source"}) EXPECT_EQ(PlatformKeyName(other), "") << other;
  EXPECT_EQ(PlatformMacroValue("Android32"), "Android");
  EXPECT_EQ(PlatformMacroValue("Win64"), "Win64");
}

// Which key each release keeps its library settings in, and which platforms it has.
TEST_P(Platforms, LibraryKeyAndPlatformsByRelease) {
  // For each release: the key that holds its default platform's library settings, and the
  // platforms it must and must not report. 2009 keeps a single \Library key; XE2 and 12 keep one
  // key per platform, with Win32 as the default.
  struct Case {
    SimulatedIde ide;
    const char* defaultKey;
    Strings has;
    Strings hasNot;
  } cases[] = {
      {Delphi2009(temp_.path()), "\\Library", {"Win32", "win32"}, {"Win64", "Linux64", "Bogus"}},
      {DelphiXE2(temp_.path()), "\\Library\\Win32", {"Win32", "Win64", "OSX32"}, {"Linux64", "Win64x", "Bogus"}},
      {Delphi12(temp_.path(), false), "\\Library\\Win32",
       {"Win32", "Win64", "Win64x", "Linux64", "Android32", "OSX64"}, {"OSX32", "WinARM64EC", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ide.language);
    auto ide = Bind(c.ide);
    EXPECT_EQ(ide->LibraryKey(), c.defaultKey);
    EXPECT_EQ(ide->LibraryKey("Win32"), c.defaultKey);
    // Per-platform keys are expected exactly for key numbers from 9 on.
    EXPECT_EQ(ide->LibraryPerPlatform(), c.ide.keyNumber >= 9);
    for (const std::string& platform : c.has) EXPECT_TRUE(ide->HasPlatform(platform)) << platform;
    for (const std::string& platform : c.hasNot) EXPECT_FALSE(ide->HasPlatform(platform)) << platform;
    // The default platform's path is the one the page offers.
    EXPECT_EQ(LibraryPaths(*ide).GetSearchPath(), Value(c.ide.baseKey() + c.defaultKey, "Search Path"));
    EXPECT_NE(LibraryPaths(*ide).GetSearchPath(), "<none>");
    EXPECT_FALSE(LibraryPaths(*ide).GetSearchPath().empty());
  }
  // The older IDEs know no platforms at all.
  SimulatedIde d7 = Delphi7(temp_.path());
  d7.Build(registry_.get());
  TComponentInstall old(registry_.get(), ui_, SetupEdition::Full, "Delphi", 7, RealDisk());
  // Delphi 7 ignores the platform and answers \Library for Win64, and it reports no platform, not
  // even Win32.
  EXPECT_EQ(old.LibraryKey("Win64"), "\\Library");
  EXPECT_FALSE(old.HasPlatform("Win32"));
}

// A platform's path is changed in its own key only, and taking the entry out again leaves the
// value as it was.
TEST_P(Platforms, EachPlatformsPathIsItsOwn) {
  SimulatedIde xe2 = DelphiXE2(temp_.path());
  auto ide = Bind(xe2);
  const std::string win32 = xe2.baseKey() + "\\Library\\Win32";
  const std::string win64 = xe2.baseKey() + "\\Library\\Win64";
  // Win32's whole key is saved, so a change there, of any value, would be seen.
  const auto before32 = KeyDump(registry_.get(), RegRoot::CurrentUser, win32);
  const std::string search64 = Value(win64, "Search Path");
  const std::string browse64 = Value(win64, "Browsing Path");
  std::string logged;
  // The trailing backslash is dropped both in the value and in the entry handed to the log
  // callback. The entry goes at the end of the path, after the IDE's own entries.
  EXPECT_EQ(LibraryPaths(*ide).Add(LibraryPath::Search, "C:\\Norvik\\Units\\Win64\\",
                                  [&](const std::string& entry) { logged = entry; }, "Win64"),
            LibraryPathChange::Added);
  EXPECT_EQ(logged, "C:\\Norvik\\Units\\Win64");
  EXPECT_EQ(Value(win64, "Search Path"), search64 + ";C:\\Norvik\\Units\\Win64");
  // The same folder in another case counts as present, and nothing is written.
  EXPECT_EQ(LibraryPaths(*ide).Add(LibraryPath::Search, "c:\\norvik\\units\\win64", nullptr, "Win64"),
            LibraryPathChange::Present);
  EXPECT_EQ(LibraryPaths(*ide).Add(LibraryPath::Browsing, "C:\\Norvik\\Source\\Win64", nullptr, "Win64"),
            LibraryPathChange::Added);
  EXPECT_EQ(Value(win64, "Browsing Path"), browse64 + ";C:\\Norvik\\Source\\Win64");
  EXPECT_EQ(KeyDump(registry_.get(), RegRoot::CurrentUser, win32), before32);
  // Changing Win64 must not create the single \Library value used by releases before XE2.
  EXPECT_EQ(Value(xe2.baseKey() + "\\Library", "Search Path"), "<none>");  // the old key is not made up

  // Removal also matches ignoring case, and it brings each value back to exactly what it was.
  LibraryPaths(*ide).Remove(LibraryPath::Search, {"C:\\NORVIK\\Units\\Win64"}, "Win64");
  LibraryPaths(*ide).Remove(LibraryPath::Browsing, {"C:\\Norvik\\Source\\Win64"}, "Win64");
  EXPECT_EQ(Value(win64, "Search Path"), search64);
  EXPECT_EQ(Value(win64, "Browsing Path"), browse64);
  // A platform the IDE lacks gets no key.
  LibraryPaths(*ide).Add(LibraryPath::Search, "C:\\Norvik\\Units\\Linux64", nullptr, "Linux64");
  // Linux64 is not among XE2's platforms, so no key is made for it.
  EXPECT_FALSE(KeyExists(xe2.baseKey() + "\\Library\\Linux64"));
}

// Package output folders come from each platform's own settings, $(Platform) resolved as the IDE
// does (Android32 builds into "Android").
TEST_P(Platforms, PackageOutputFoldersPerPlatform) {
  SimulatedIde d12 = Delphi12(temp_.path(), false);
  auto ide = Bind(d12);
  const std::string common = temp_ / "Common";
  // BDSCOMMONDIR points into the temporary folder; only the folders created on the next line
  // exist.
  Set(d12.baseKey() + "\\Environment Variables", "BDSCOMMONDIR", common);
  for (const char* dir : {"Bpl", "Bpl\\Win64", "Bpl\\Android", "Dcp", "Dcp\\Win64"}) ForceDirectories(common + "\\" + dir);
  EXPECT_EQ(ide->PackageDplFolder(), common + "\\Bpl");
  EXPECT_EQ(ide->PackageDplFolder("Win32"), common + "\\Bpl");
  EXPECT_EQ(ide->PackageDplFolder("Win64"), common + "\\Bpl\\Win64");
  EXPECT_EQ(ide->PackageDcpFolder("Win64"), common + "\\Dcp\\Win64");
  // Android32 resolves $(Platform) to "Android", so its packages go to Bpl\Android.
  EXPECT_EQ(ide->PackageDplFolder("Android32"), common + "\\Bpl\\Android");
  // Linux64 is a platform of 12, but its folder was not created, so the answer is "".
  EXPECT_EQ(ide->PackageDplFolder("Linux64"), "");  // named, but not there
  EXPECT_EQ(ide->PackageDplFolder("OSX32"), "");    // no such platform in 12
  // $(Platform) is replaced in any case, each time it occurs.
  EXPECT_EQ(ide->ExpandPlatformPath("$(platform)\\x\\$(PLATFORM)", "Win64"), "Win64\\x\\Win64");
  // The IDEs up to 2007 have no $(Platform): it stays as written.
  SimulatedIde d2006 = BDS2006(temp_.path());
  d2006.Build(registry_.get());
  TComponentInstall old(registry_.get(), ui_, SetupEdition::Full, "BDS", 2006, RealDisk());
  EXPECT_EQ(old.ExpandPlatformPath("C:\\$(Platform)", "Win64"), "C:\\$(Platform)");
}

// The 64-bit IDE's packages go to its own list, which is never created; registering takes the
// package out of that IDE's disabled list and drops its cache entry, nothing else.
TEST_P(Platforms, KnownPackagesOfBothIdes) {
  // A fresh registry for each pass, so what the first pass registered cannot affect the second.
  for (bool with64 : {false, true}) {
    SCOPED_TRACE(with64 ? "with the 64-bit IDE" : "32-bit IDE only");
    IdeTestRegistry fresh(GetParam());
    SimulatedIde d12 = Delphi12(temp_.path(), with64);
    d12.Build(fresh.get());
    TComponentInstall ide(fresh.get(), ui_, SetupEdition::Full, FindLaterIde("Delphi 12"), RealDisk());
    EXPECT_EQ(KnownPackages(ide).Has64BitIde(), with64);
    const std::string base = d12.baseKey();
    auto set = [&](const std::string& key, const std::string& name, const std::string& data) {
      fresh.get().CreateKey(RegRoot::CurrentUser, base + key, RegAccess::All)->SetValue(name, MakeAnsiString(data));
    };
    const std::string bpl32 = "C:\\Common\\Bpl\\dclNorvik290.bpl";
    const std::string bpl64 = "C:\\Common\\Bpl\\Win64\\dclNorvik290.bpl";
    set("\\Environment Variables", "BDSCOMMONDIR", "C:\\Common");
    set("\\Disabled Packages", "c:\\common\\bpl\\DCLNORVIK290.BPL", "Norvik (disabled)");
    set("\\Disabled Packages", "$(BDSCOMMONDIR)\\Bpl\\dclNorvik290.bpl", "Norvik, as the IDE names it");
    set("\\Disabled Packages", "C:\\Other\\dclOther290.bpl", "Other");
    set("\\Disabled Packages", "$(BDSCOMMONDIR)\\Bpl\\dclOther290.bpl", "Other");
    if (with64) set("\\Disabled Packages x64", bpl64, "Norvik (disabled)");
    set("\\Package Cache\\dclNorvik290.bpl", "SchemaVersion", "1");
    set("\\Package Cache\\dclNorvik290.bpl\\Units", "Norvik", "");
    set("\\Package Cache\\dclOther290.bpl", "SchemaVersion", "1");
    const auto knownBefore = KeyDump(fresh.get(), RegRoot::CurrentUser, base + "\\Known Packages");

    // Registering the Win32 package leaves only the other package's disabled entries and drops
    // only its own cache key.
    EXPECT_TRUE(KnownPackages(ide).Register(bpl32, "Norvik Components"));
    // Wine lists values sorted, Windows and the model in creation order.
    Strings disabled = ValueLines(fresh.get(), RegRoot::CurrentUser, base + "\\Disabled Packages");
    std::sort(disabled.begin(), disabled.end());
    EXPECT_EQ(disabled, (Strings{"$(BDSCOMMONDIR)\\Bpl\\dclOther290.bpl=Other", "C:\\Other\\dclOther290.bpl=Other"}));
    EXPECT_FALSE(fresh.get().OpenKey(RegRoot::CurrentUser, base + "\\Package Cache\\dclNorvik290.bpl", RegAccess::Read));
    EXPECT_TRUE(fresh.get().OpenKey(RegRoot::CurrentUser, base + "\\Package Cache\\dclOther290.bpl", RegAccess::Read));

    // Reports a change only when the 64-bit IDE is there; without it, no x64 list is created.
    IdeChange change64 = KnownPackages(ide).Register(bpl64, "Norvik Components", PackageIde::Ide64);
    EXPECT_EQ(static_cast<bool>(change64), with64);
    auto x64 = fresh.get().OpenKey(RegRoot::CurrentUser, base + "\\Known Packages x64", RegAccess::Read);
    ASSERT_EQ(x64 != nullptr, with64);
    if (with64) {
      EXPECT_EQ(ValueLines(fresh.get(), RegRoot::CurrentUser, base + "\\Known Packages x64"),
                (Strings{"$(BDS)\\bin64\\dclstd290.bpl=Embarcadero Standard Components",
                         bpl64 + "=Norvik Components"}));
      // The 64-bit disabled list loses its only entry and is left empty but present.
      EXPECT_EQ(ValueLines(fresh.get(), RegRoot::CurrentUser, base + "\\Disabled Packages x64"), Strings{});
    }
    // The 32-bit IDE's list got the Win32 package only.
    auto known = KeyDump(fresh.get(), RegRoot::CurrentUser, base + "\\Known Packages");
    // The 32-bit list gained exactly one value; the Win64 package did not go there.
    EXPECT_EQ(known.size(), knownBefore.size() + 1);

    // Unregistering takes out exactly the entry that names the path, in each list.
    set("\\Package Cache\\dclNorvik290.bpl", "SchemaVersion", "1");
    // The path differs from the registered one only in case, yet it must take out exactly that
    // entry.
    KnownPackages(ide).Unregister("C:\\COMMON\\Bpl\\dclNorvik290.bpl", PackageIde::Ide32);
    EXPECT_EQ(KeyDump(fresh.get(), RegRoot::CurrentUser, base + "\\Known Packages"), knownBefore);
    EXPECT_FALSE(fresh.get().OpenKey(RegRoot::CurrentUser, base + "\\Package Cache\\dclNorvik290.bpl", RegAccess::Read));
    if (with64) {
      KnownPackages(ide).Unregister(bpl64, PackageIde::Ide64);
      EXPECT_EQ(ValueLines(fresh.get(), RegRoot::CurrentUser, base + "\\Known Packages x64"),
                Strings{"$(BDS)\\bin64\\dclstd290.bpl=Embarcadero Standard Components"});
    }
  }
}

// The older IDEs' registration is as it always was: their disabled list and cache stay.
TEST_P(Platforms, OlderIdesKeepTheirDisabledPackagesAndCache) {
  // BDS 2006 has neither a 64-bit IDE nor the cache and disabled-list handling: registering and
  // unregistering leave both keys unchanged.
  SimulatedIde d2006 = BDS2006(temp_.path());
  d2006.Build(registry_.get());
  const std::string base = d2006.baseKey();
  const std::string bpl = "$(BDS)\\Projects\\Bpl\\dclNorvik100.bpl";
  Set(base + "\\Disabled Packages", bpl, "Norvik (disabled)");
  Set(base + "\\Package Cache\\dclNorvik100.bpl", "SchemaVersion", "1");
  const auto disabled = KeyDump(registry_.get(), RegRoot::CurrentUser, base + "\\Disabled Packages");
  const auto cache = KeyDump(registry_.get(), RegRoot::CurrentUser, base + "\\Package Cache");
  TComponentInstall ide(registry_.get(), ui_, SetupEdition::Full, "BDS", 2006, RealDisk());
  EXPECT_FALSE(KnownPackages(ide).Has64BitIde());
  EXPECT_TRUE(KnownPackages(ide).Register(bpl, "Norvik Components"));
  KnownPackages(ide).Unregister(bpl);
  EXPECT_EQ(KeyDump(registry_.get(), RegRoot::CurrentUser, base + "\\Disabled Packages"), disabled);
  EXPECT_EQ(KeyDump(registry_.get(), RegRoot::CurrentUser, base + "\\Package Cache"), cache);
  // Unregister removed the entry that Register made.
  EXPECT_EQ(Value(base + "\\Known Packages", bpl), "<none>");
}

// Both backends, each test named after its backend.
INSTANTIATE_TEST_SUITE_P(Backends, Platforms, testing::Values(IdeTestRegistry::kMemory, IdeTestRegistry::kReal),
                         [](const testing::TestParamInfo<IdeTestRegistry::Kind>& info) {
                           return std::string(IdeTestRegistry::Name(info.param));
                         });

}  // namespace
