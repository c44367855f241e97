// What the releases from 2009 on keep beside their library paths: the flag that makes the IDE
// read its paths again, the user's PATH override, the C++ include path, the [DELETE] clean-up of
// both package lists and the folders it searches; on the model in memory and on the real
// registry.

#include <gtest/gtest.h>

#include <algorithm>

#include "FileSystem.h"
#include "IdeReleases.h"
#include "IdeTestRegistry.h"
#include "KnownPackages.h"
#include "LibraryInstall.h"
#include "LibraryPaths.h"
#include "PathOverride.h"
#include "PathsFlag.h"
#include "ScriptedInteraction.h"
#include "SimulatedIde.h"
#include "TestSupport.h"

namespace {

using Strings = std::vector<std::string>;

class LaterIdeEnvironment : public testing::TestWithParam<IdeTestRegistry::Kind> {
 protected:
  LaterIdeEnvironment() : registry_(GetParam()) {}

  std::unique_ptr<TComponentInstall> Bind(const SimulatedIde& ide) {
    ide.Build(registry_.get());
    base_ = ide.baseKey();
    return std::make_unique<TComponentInstall>(registry_.get(), ui_, SetupEdition::Full, FindLaterIde(ide.language), RealDisk());
  }
  std::string Value(const std::string& key, const std::string& name) {
    RegValue value;
    auto open = registry_.get().OpenKey(RegRoot::CurrentUser, key, RegAccess::Read);
    if (!open || open->QueryValue(name, &value) != RegStatus::Ok) return "<none>";
    return std::to_string(value.type) + ":" + ValueAsAnsi(value);
  }
  void Set(const std::string& key, const std::string& name, const RegValue& value) {
    registry_.get().CreateKey(RegRoot::CurrentUser, key, RegAccess::All)->SetValue(name, value);
  }
  bool KeyExists(RegRoot root, const std::string& key) {
    return registry_.get().OpenKey(root, key, RegAccess::Read) != nullptr;
  }
  Strings Dump(RegRoot root = RegRoot::CurrentUser) { return KeyDump(registry_.get(), root, base_); }
  // The value as stored, kind and bytes; kind kRegNone when there is none.
  RegValue Stored(const std::string& key, const std::string& name) {
    RegValue value;
    auto open = registry_.get().OpenKey(RegRoot::CurrentUser, key, RegAccess::Read);
    if (!open || open->QueryValue(name, &value) != RegStatus::Ok) return RegValue();
    return value;
  }

  IdeTestRegistry registry_;
  ScriptedInteraction ui_;
  TempDir temp_;
  std::string base_;
};

const std::string kSz = std::to_string(kRegSz) + ":";

// The flag is a text "1" in the user's Globals key, for every release from 2009 on; an IDE up to
// 2007 and one never started are left as they are.
TEST_P(LaterIdeEnvironment, ForceEnvOptionsUpdateIsSetOnlyForTheLaterReleases) {
  for (const SimulatedIde& later : {Delphi2009(temp_.path()), Delphi12(temp_.path(), false), Delphi13(temp_.path())}) {
    SCOPED_TRACE(later.language);
    auto ide = Bind(later);
    EXPECT_EQ(PathsFlag(*ide).Set().kind, IdeChange::Done);
    EXPECT_EQ(Value(base_ + "\\Globals", "ForceEnvOptionsUpdate"), kSz + "1");
  }
  // The Globals key is made when the user's key lacks it, never the user's key itself.
  SimulatedIde xe2 = DelphiXE2(temp_.path());
  auto ide = Bind(xe2);
  registry_.get().DeleteTree(RegRoot::CurrentUser, base_ + "\\Globals");
  EXPECT_EQ(PathsFlag(*ide).Set().kind, IdeChange::Done);
  EXPECT_EQ(Value(base_ + "\\Globals", "ForceEnvOptionsUpdate"), kSz + "1");

  SimulatedIde fresh = Delphi10_4(temp_.path());
  fresh.started = false;
  auto never = Bind(fresh);
  EXPECT_EQ(PathsFlag(*never).Set().kind, IdeChange::LeftAlone);
  EXPECT_FALSE(KeyExists(RegRoot::CurrentUser, base_));

  SimulatedIde d7 = Delphi7(temp_.path());
  d7.Build(registry_.get());
  base_ = d7.baseKey();
  const Strings before = Dump();
  TComponentInstall old(registry_.get(), ui_, SetupEdition::Full, "Delphi", 7, RealDisk());
  EXPECT_EQ(PathsFlag(old).Set().kind, IdeChange::LeftAlone);
  EXPECT_EQ(Dump(), before);
}

// The IDE's own package folder, against which a package folder is compared before it goes on the
// PATH override.
TEST_P(LaterIdeEnvironment, DefaultPackageFolderOfEachPlatform) {
  auto ide = Bind(Delphi12(temp_.path(), true));
  const std::string common = temp_ / "Common";
  Set(base_ + "\\Environment Variables", "BDSCOMMONDIR", MakeAnsiString(common));
  EXPECT_EQ(ide->DefaultPackageDplFolder(""), common + "\\Bpl");
  EXPECT_EQ(ide->DefaultPackageDplFolder("Win32"), common + "\\Bpl");
  EXPECT_EQ(ide->DefaultPackageDplFolder("Win64"), common + "\\Bpl\\Win64");
  TComponentInstall old(registry_.get(), ui_, SetupEdition::Full, "Delphi", 7, RealDisk());
  EXPECT_EQ(old.DefaultPackageDplFolder("Win32"), "");
}

// The PATH override: made as "<folder>;$(PATH)" when missing, otherwise the folder goes in front;
// removal takes out only the entries it is given and deletes only a value it made.
TEST_P(LaterIdeEnvironment, PathOverrideAddedAndTakenOutExactly) {
  struct Case {
    const char* name;
    const char* before;  // nullptr: no PATH value
    PathOverrideChange change;
    const char* installed;
    bool createdSeen;
    const char* userAddsAfter;  // appended by the user between installation and removal
    const char* removed;        // nullptr: the value is gone
  } cases[] = {
      {"no value", nullptr, PathOverrideChange::Created, "C:\\Norvik\\Bpl;$(PATH)", true, "", nullptr},
      {"no value, the user adds an entry", nullptr, PathOverrideChange::Created, "C:\\Norvik\\Bpl;$(PATH)", true,
       ";D:\\Mine", "$(PATH);D:\\Mine"},
      {"the user's value", "D:\\Tools;$(PATH)", PathOverrideChange::Added, "C:\\Norvik\\Bpl;D:\\Tools;$(PATH)", false,
       "", "D:\\Tools;$(PATH)"},
      {"a value that is $(PATH) alone stays", "$(PATH)", PathOverrideChange::Added, "C:\\Norvik\\Bpl;$(PATH)", false, "",
       "$(PATH)"},
      {"named already", "c:\\norvik\\bpl\\;$(PATH)", PathOverrideChange::Present, "c:\\norvik\\bpl\\;$(PATH)", false, "",
       "c:\\norvik\\bpl\\;$(PATH)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    registry_.get().DeleteTree(RegRoot::CurrentUser, "SOFTWARE");
    auto ide = Bind(Delphi12(temp_.path(), false));
    const std::string env = base_ + "\\Environment Variables";
    if (c.before) Set(env, "PATH", MakeAnsiString(c.before));
    bool created = false, told = false;
    EXPECT_EQ(PathOverride(*ide).Add("C:\\Norvik\\Bpl\\", [&](bool made) { told = true, created = made; }), c.change);
    EXPECT_EQ(created, c.createdSeen);
    EXPECT_EQ(told, c.change == PathOverrideChange::Added || c.change == PathOverrideChange::Created);
    EXPECT_EQ(Value(env, "PATH"), kSz + c.installed);
    if (*c.userAddsAfter) Set(env, "PATH", MakeAnsiString(std::string(c.installed) + c.userAddsAfter));
    // The removal gets what the installation logged: nothing when the folder was named already.
    PathOverride(*ide).Remove(told ? Strings{"C:\\Norvik\\Bpl"} : Strings{}, created);
    EXPECT_EQ(Value(env, "PATH"), c.removed ? kSz + c.removed : "<none>");
  }
}

// Where the PATH override cannot be changed safely, nothing is written.
TEST_P(LaterIdeEnvironment, PathOverrideLeftAloneWhereItCannotBeChanged) {
  auto ide = Bind(Delphi13(temp_.path()));
  const std::string env = base_ + "\\Environment Variables";
  // A value of another kind is not read whole as text: it is never replaced.
  const char bytes[] = {1, 2, 3};
  Set(env, "PATH", MakeBinary(bytes, sizeof bytes));
  const Strings binary = Dump();
  EXPECT_EQ(PathOverride(*ide).Add("C:\\Norvik\\Bpl", nullptr), PathOverrideChange::Unreadable);
  PathOverride(*ide).Remove({"C:\\Norvik\\Bpl"}, true);
  EXPECT_EQ(Dump(), binary);
  // No Environment Variables key: none is made.
  registry_.get().DeleteTree(RegRoot::CurrentUser, env);
  const Strings without = Dump();
  EXPECT_EQ(PathOverride(*ide).Add("C:\\Norvik\\Bpl", [](bool) { ADD_FAILURE() << "nothing to log"; }),
            PathOverrideChange::NoKey);
  EXPECT_EQ(Dump(), without);
  // The IDEs up to 2007 have no such override.
  SimulatedIde d7 = Delphi7(temp_.path());
  d7.Build(registry_.get());
  Set(d7.baseKey() + "\\Environment Variables", "X", MakeAnsiString("1"));
  base_ = d7.baseKey();
  const Strings old = Dump();
  TComponentInstall seven(registry_.get(), ui_, SetupEdition::Full, "Delphi", 7, RealDisk());
  EXPECT_EQ(PathOverride(seven).Add("C:\\Norvik\\Bpl", nullptr), PathOverrideChange::NoKey);
  EXPECT_EQ(Dump(), old);
}

// The C++ include path: C++\Paths\<Platform> from XE2 on, C++\Paths for Win32 before; written only
// where the key exists, and taken out again to the value it had.
TEST_P(LaterIdeEnvironment, IncludePathPerPlatformOnlyWhereTheKeyExists) {
  struct Case {
    SimulatedIde ide;
    const char* platform;
    const char* key;  // nullptr: no such path
  } cases[] = {
      {Delphi2009(temp_.path()), "", "\\C++\\Paths"},
      {Delphi2009(temp_.path()), "Win64", nullptr},
      {DelphiXE2(temp_.path()), "", "\\C++\\Paths\\Win32"},
      {DelphiXE2(temp_.path()), "Win64", "\\C++\\Paths\\Win64"},
      {DelphiXE2(temp_.path()), "Linux64", nullptr},
      {Delphi12(temp_.path(), false), "Win64x", "\\C++\\Paths\\Win64x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ide.language + " " + c.platform);
    registry_.get().DeleteTree(RegRoot::CurrentUser, "SOFTWARE");
    auto ide = Bind(c.ide);
    const Strings before = Dump();
    std::string logged;
    LibraryPathChange change = LibraryPaths(*ide).Add(
        LibraryPath::Include, "C:\\Norvik\\Include\\", [&](const std::string& entry) { logged = entry; }, c.platform);
    EXPECT_EQ(LibraryPaths(*ide).HasIncludePath(c.platform), c.key != nullptr);
    if (!c.key) {
      EXPECT_EQ(change, LibraryPathChange::NoKey);
      EXPECT_EQ(logged, "");
      EXPECT_EQ(Dump(), before);
      continue;
    }
    EXPECT_EQ(change, LibraryPathChange::Added);
    EXPECT_EQ(logged, "C:\\Norvik\\Include");
    const std::string path = Value(base_ + c.key, "IncludePath");
    const std::string tail = ";C:\\Norvik\\Include";
    EXPECT_TRUE(path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0) << path;
    EXPECT_EQ(LibraryPaths(*ide).Add(LibraryPath::Include, "c:\\norvik\\include", nullptr, c.platform),
              LibraryPathChange::Present);
    EXPECT_TRUE(LibraryPaths(*ide).Remove(LibraryPath::Include, {"C:\\Norvik\\Include"}, c.platform));
    EXPECT_EQ(Dump(), before);
    EXPECT_FALSE(LibraryPaths(*ide).Remove(LibraryPath::Include, {"C:\\Norvik\\Include"}, c.platform));
  }
  // A C++ paths key without its value gets no empty value from a removal.
  auto ide = Bind(DelphiXE2(temp_.path()));
  auto key = registry_.get().OpenKey(RegRoot::CurrentUser, base_ + "\\C++\\Paths\\Win64", RegAccess::Write);
  key->DeleteValue("IncludePath");
  const Strings noValue = Dump();
  EXPECT_FALSE(LibraryPaths(*ide).Remove(LibraryPath::Include, {"C:\\Norvik\\Include"}, "Win64"));
  EXPECT_EQ(Dump(), noValue);
}

// The IDE's path values are its own text: what an installation adds and its removal takes out is
// ours, everything else in the value stays as it was, character for character (also those the
// ANSI code page lacks) and with its kind. A logged entry matches only an entry that is the same
// text: "Lukasz" is no "\u0141ukasz".
TEST_P(LaterIdeEnvironment, PathValuesKeepEveryCharacterAndTheirKind) {
  const std::wstring theirs = L"$(BDS)\\lib;C:\\Users\\\u0141ukasz\\Lib;D:\\\u9879\u76EE\\Lib";
  struct Case {
    const char* name;
    LibraryPath which;  // not asked for the PATH override
    bool pathOverride;
    const char* platform;
    const char* key;
    const char* value;
  } cases[] = {
      {"Win32 search path", LibraryPath::Search, false, "", "\\Library\\Win32", "Search Path"},
      {"Win64 browsing path", LibraryPath::Browsing, false, "Win64", "\\Library\\Win64", "Browsing Path"},
      {"Win64 include path", LibraryPath::Include, false, "Win64", "\\C++\\Paths\\Win64", "IncludePath"},
      {"PATH override", LibraryPath::Search, true, "", "\\Environment Variables", "PATH"},
  };
  for (const Case& c : cases)
    for (uint32_t type : {kRegSz, kRegExpandSz}) {
      SCOPED_TRACE(std::string(c.name) + (type == kRegSz ? " REG_SZ" : " REG_EXPAND_SZ"));
      registry_.get().DeleteTree(RegRoot::CurrentUser, "SOFTWARE");
      auto ide = Bind(Delphi12(temp_.path(), true));
      const std::string key = base_ + c.key;
      const RegValue before = MakeWideString(theirs, type);
      Set(key, c.value, before);
      if (c.pathOverride) {
        EXPECT_EQ(PathOverride(*ide).Add("C:\\Norvik\\Bpl", nullptr), PathOverrideChange::Added);
        EXPECT_EQ(Stored(key, c.value), MakeWideString(L"C:\\Norvik\\Bpl;" + theirs, type));
        PathOverride(*ide).Remove({"C:\\Users\\Lukasz\\Lib", "D:\\??\\Lib"}, false);
        EXPECT_EQ(Stored(key, c.value), MakeWideString(L"C:\\Norvik\\Bpl;" + theirs, type));
        PathOverride(*ide).Remove({"C:\\Norvik\\Bpl"}, false);
      } else {
        EXPECT_EQ(LibraryPaths(*ide).Add(c.which, "C:\\Norvik\\Lib", nullptr, c.platform), LibraryPathChange::Added);
        EXPECT_EQ(Stored(key, c.value), MakeWideString(theirs + L";C:\\Norvik\\Lib", type));
        EXPECT_FALSE(LibraryPaths(*ide).Remove(c.which, {"C:\\Users\\Lukasz\\Lib", "D:\\??\\Lib"}, c.platform));
        EXPECT_EQ(Stored(key, c.value), MakeWideString(theirs + L";C:\\Norvik\\Lib", type));
        EXPECT_TRUE(LibraryPaths(*ide).Remove(c.which, {"C:\\Norvik\\Lib"}, c.platform));
      }
      EXPECT_EQ(Stored(key, c.value), before);
    }
}

// A removal writes a path only when it takes one of its entries out: a log that names nothing,
// or nothing the path holds, leaves the value as the IDE wrote it, untidy entries and all, and
// makes no value the IDE does not have.
TEST_P(LaterIdeEnvironment, PathsThatLoseNoEntryAreNotWritten) {
  const RegValue untidy = MakeAnsiString(" $(BDS)\\lib ;;$(BDS)\\Imports; ", kRegExpandSz);
  struct Case {
    const char* name;
    LibraryPath which;
    const char* platform;
    const char* key;
    const char* value;
  } cases[] = {
      {"Win32 search path", LibraryPath::Search, "", "\\Library\\Win32", "Search Path"},
      {"Win64 search path", LibraryPath::Search, "Win64", "\\Library\\Win64", "Search Path"},
      {"Win32 browsing path", LibraryPath::Browsing, "", "\\Library\\Win32", "Browsing Path"},
      {"Win64 include path", LibraryPath::Include, "Win64", "\\C++\\Paths\\Win64", "IncludePath"},
  };
  for (const Case& c : cases)
    for (bool hasValue : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (hasValue ? "" : ", no value"));
      registry_.get().DeleteTree(RegRoot::CurrentUser, "SOFTWARE");
      auto ide = Bind(Delphi12(temp_.path(), true));
      auto key = registry_.get().OpenKey(RegRoot::CurrentUser, base_ + c.key, RegAccess::All);
      ASSERT_TRUE(key);
      if (hasValue)
        key->SetValue(c.value, untidy);
      else
        key->DeleteValue(c.value);
      const Strings before = Dump();
      for (const Strings& logged : {Strings{}, Strings{""}, Strings{"", " "}, Strings{"C:\\Elsewhere"}})
        EXPECT_FALSE(LibraryPaths(*ide).Remove(c.which, logged, c.platform));
      EXPECT_EQ(Dump(), before);
    }
  // The PATH override the same way.
  auto ide = Bind(Delphi12(temp_.path(), true));
  Set(base_ + "\\Environment Variables", "PATH", untidy);
  const Strings before = Dump();
  for (const Strings& logged : {Strings{""}, Strings{"C:\\Elsewhere"}}) PathOverride(*ide).Remove(logged, true);
  EXPECT_EQ(Dump(), before);
}

// [DELETE] PACKAGE texts clean the 64-bit IDE's list too, with the same rules: the package's file
// name counts, wherever it lies (the IDE's bin64 too), never a folder's name; the list is never
// made where the 64-bit IDE is not installed.
TEST_P(LaterIdeEnvironment, ObsoletePackagesLeaveBothIdesLists) {
  auto ide = Bind(Delphi13(temp_.path()));
  const std::string known = base_ + "\\Known Packages";
  const std::string known64 = base_ + "\\Known Packages x64";
  Set(known, "C:\\Old\\Bpl\\dclPelmoraOld.bpl", MakeAnsiString("old"));
  Set(known64, "C:\\Old\\Bpl\\Win64\\dclPelmoraOld.bpl", MakeAnsiString("old"));
  Set(known64, "$(BDS)\\bin64\\dclPelmoraOld370.bpl", MakeAnsiString("old, registered from the IDE's bin64"));
  Set(known64, "C:\\PelmoraOld\\dclMine.bpl", MakeAnsiString("mine"));
  KnownPackages(*ide).RemoveObsolete("PelmoraOld");
  EXPECT_EQ(Value(known, "C:\\Old\\Bpl\\dclPelmoraOld.bpl"), "<none>");
  EXPECT_EQ(Value(known64, "C:\\Old\\Bpl\\Win64\\dclPelmoraOld.bpl"), "<none>");
  EXPECT_EQ(Value(known64, "$(BDS)\\bin64\\dclPelmoraOld370.bpl"), "<none>");
  EXPECT_EQ(Value(known64, "C:\\PelmoraOld\\dclMine.bpl"), kSz + "mine");
  // "\" is in every entry: nothing goes.
  KnownPackages(*ide).RemoveObsolete("\\");
  EXPECT_EQ(Value(known64, "C:\\PelmoraOld\\dclMine.bpl"), kSz + "mine");

  registry_.get().DeleteTree(RegRoot::CurrentUser, "SOFTWARE");
  auto only32 = Bind(Delphi12(temp_.path(), false));
  KnownPackages(*only32).RemoveObsolete("dclstd");
  EXPECT_FALSE(KeyExists(RegRoot::CurrentUser, base_ + "\\Known Packages x64"));
}

// The folders a [DELETE] FILE mask is looked for in: every platform's search path, each with its
// own $(Platform), beside the IDE's include and lib folders.
TEST_P(LaterIdeEnvironment, LibraryFileFoldersOfEveryPlatform) {
  auto ide = Bind(DelphiXE2(temp_.path()));
  Set(base_ + "\\Library\\Win64", "Search Path", MakeAnsiString("$(BDS)\\lib\\$(Platform)\\release;C:\\Old\\Win64"));
  Set(base_ + "\\Library\\Win32", "Search Path", MakeAnsiString("C:\\Old\\Win32;;$(NOBODY)\\x"));
  const Strings folders = LibraryPaths(*ide).PlatformFileFolders();
  const std::string root = ide->RootDir;  // stored with its trailing "\", as $(BDS) expands
  for (const std::string& wanted :
       {std::string("C:\\Old\\Win32"), std::string("C:\\Old\\Win64"), root + "\\lib\\Win64\\release", root + "lib"}) {
    EXPECT_NE(std::find(folders.begin(), folders.end(), wanted), folders.end()) << wanted;
  }
  // What cannot be resolved stays as it is, for the caller to skip.
  EXPECT_NE(std::find(folders.begin(), folders.end(), "$(NOBODY)\\x"), folders.end());
}

INSTANTIATE_TEST_SUITE_P(Backends, LaterIdeEnvironment,
                         testing::Values(IdeTestRegistry::kMemory, IdeTestRegistry::kReal),
                         [](const testing::TestParamInfo<IdeTestRegistry::Kind>& info) {
                           return std::string(IdeTestRegistry::Name(info.param));
                         });

}  // namespace
