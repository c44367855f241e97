// The library search and browsing paths, on the model in memory and on the real registry.

#include <gtest/gtest.h>

#include "IdeTestRegistry.h"
#include "LibraryInstall.h"
#include "LibraryPaths.h"
#include "ScriptedInteraction.h"

namespace {

// Each test of this suite runs once per registry kind listed at the end, the model in memory and
// the real registry. registry_ is built from that parameter, and ui_ is only handed on to the
// install model.
class LibraryPathValues : public testing::TestWithParam<IdeTestRegistry::Kind> {
 protected:
  LibraryPathValues() : registry_(GetParam()) {}

  // A "\Library" key holding both spellings of the search path and a browsing path, so that
  // what is read or written tells which value was used.
  void MakeLibraryKey(const std::string& baseKey) {
    // The values are written as ANSI strings so that the plain string reads and writes of
    // LibraryPaths can be checked against them.
    auto key = registry_.get().CreateKey(RegRoot::CurrentUser, baseKey + "\\Library", RegAccess::All);
    key->SetValue("SearchPath", MakeAnsiString("one word"));
    key->SetValue("Search Path", MakeAnsiString("two words"));
    key->SetValue("Browsing Path", MakeAnsiString("browse"));
  }
  std::string Stored(const std::string& baseKey, const std::string& name) {
    RegValue value;
    auto key = registry_.get().OpenKey(RegRoot::CurrentUser, baseKey + "\\Library", RegAccess::Read);
    if (!key || key->QueryValue(name, &value) != RegStatus::Ok) return "<none>";
    return ValueAsAnsi(value);
  }

  IdeTestRegistry registry_;
  ScriptedInteraction ui_;
};

// The lowercase "delphi" row expects the same one-word value name as Delphi 3. The BDS row's key
// says 4.0 while its version is 2006, so it gets a browsing path.
TEST_P(LibraryPathValues, ValueNamesByIdeAndVersion) {
  struct Case {
    const char* name;
    int32_t version;
    const char* baseKey;
    const char* searchValue;
    bool hasBrowsingPath;
  } cases[] = {
      {"Delphi", 2, "SOFTWARE\\Borland\\Delphi\\2.0", "Search Path", false},
      {"Delphi", 3, "SOFTWARE\\Borland\\Delphi\\3.0", "SearchPath", false},
      {"delphi", 3, "SOFTWARE\\Borland\\delphi\\3.0", "SearchPath", false},
      {"Delphi", 4, "SOFTWARE\\Borland\\Delphi\\4.0", "Search Path", true},
      {"Delphi", 7, "SOFTWARE\\Borland\\Delphi\\7.0", "Search Path", true},
      {"BCB", 1, "SOFTWARE\\Borland\\BCB\\1.0", "Search Path", false},
      {"BCB", 3, "SOFTWARE\\Borland\\BCB\\3.0", "Search Path", false},
      {"BCB", 4, "SOFTWARE\\Borland\\BCB\\4.0", "Search Path", true},
      {"BCB", 6, "SOFTWARE\\Borland\\BCB\\6.0", "Search Path", true},
      {"BDS", 2006, "SOFTWARE\\Borland\\BDS\\4.0", "Search Path", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.version));
    // Each case has its own base key, so the values written by one case never reach another.
    MakeLibraryKey(c.baseKey);
    TComponentInstall ide(registry_.get(), ui_, SetupEdition::Full, c.name, c.version, RealDisk());
    EXPECT_EQ(LibraryPaths(ide).SearchPathValueName(), c.searchValue);
    // The spelling that the IDE does not use, which must keep the text MakeLibraryKey gave it.
    const std::string otherSearchValue = std::string(c.searchValue) == "SearchPath" ? "Search Path" : "SearchPath";
    EXPECT_EQ(LibraryPaths(ide).GetSearchPath(), std::string(c.searchValue) == "SearchPath" ? "one word" : "two words");
    EXPECT_EQ(LibraryPaths(ide).ReadSearchPath().status, RegReadStatus::Ok);

    LibraryPaths(ide).SetSearchPath("$(DELPHI)\\Lib;C:\\Norvik\\Lib");
    EXPECT_EQ(Stored(c.baseKey, c.searchValue), "$(DELPHI)\\Lib;C:\\Norvik\\Lib");
    EXPECT_EQ(Stored(c.baseKey, otherSearchValue), otherSearchValue == "SearchPath" ? "one word" : "two words");

    LibraryPaths(ide).SetBrowsingPath("C:\\Norvik\\Source");
    // Up to version 3 there is no browsing path: the write is skipped, the stored "browse" stays,
    // and the read reports Missing rather than Unreadable.
    if (c.hasBrowsingPath) {
      EXPECT_EQ(Stored(c.baseKey, "Browsing Path"), "C:\\Norvik\\Source");
      EXPECT_EQ(LibraryPaths(ide).GetBrowsingPath(), "C:\\Norvik\\Source");
      EXPECT_EQ(LibraryPaths(ide).ReadBrowsingPath().status, RegReadStatus::Ok);
    } else {
      EXPECT_EQ(Stored(c.baseKey, "Browsing Path"), "browse");
      EXPECT_EQ(LibraryPaths(ide).GetBrowsingPath(), "");
      EXPECT_EQ(LibraryPaths(ide).ReadBrowsingPath().status, RegReadStatus::Missing);
    }
  }
}

TEST_P(LibraryPathValues, EmptyLongAndMissingPaths) {
  const std::string baseKey = "SOFTWARE\\Borland\\Delphi\\7.0";
  TComponentInstall ide(registry_.get(), ui_, SetupEdition::Full, "Delphi", 7, RealDisk());
  // Without a "\Library" key nothing is created.
  LibraryPaths(ide).SetSearchPath("x");
  LibraryPaths(ide).SetBrowsingPath("y");
  EXPECT_FALSE(registry_.get().OpenKey(RegRoot::CurrentUser, baseKey + "\\Library", RegAccess::Read));
  EXPECT_EQ(LibraryPaths(ide).ReadSearchPath().status, RegReadStatus::Missing);
  EXPECT_EQ(LibraryPaths(ide).ReadBrowsingPath().status, RegReadStatus::Missing);

  MakeLibraryKey(baseKey);
  // An empty path is written and read back as Ok, which differs from a missing one.
  LibraryPaths(ide).SetSearchPath("");
  EXPECT_EQ(Stored(baseKey, "Search Path"), "");
  EXPECT_EQ(LibraryPaths(ide).ReadSearchPath().status, RegReadStatus::Ok);

  std::string path;
  while (path.size() < 10000) path += "$(DELPHI)\\Lib\\Folder" + std::to_string(path.size()) + ";";
  LibraryPaths(ide).SetBrowsingPath(path);
  RegText read = LibraryPaths(ide).ReadBrowsingPath();
  EXPECT_EQ(read.status, RegReadStatus::Ok);
  EXPECT_EQ(read.text, path);
}

// A path that exists but is not text cannot be changed and written back: the read says so.
TEST_P(LibraryPathValues, APathOfAnotherKindIsUnreadable) {
  // A binary search path and a DWORD browsing path both exist but are not text, so both reads give
  // Unreadable.
  const std::string baseKey = "SOFTWARE\\Borland\\BCB\\6.0";
  auto key = registry_.get().CreateKey(RegRoot::CurrentUser, baseKey + "\\Library", RegAccess::All);
  key->SetValue("Search Path", MakeBinary("C:\\X", 4));
  key->SetValue("Browsing Path", MakeDword(7));
  TComponentInstall ide(registry_.get(), ui_, SetupEdition::Full, "BCB", 6, RealDisk());
  EXPECT_EQ(LibraryPaths(ide).ReadSearchPath().status, RegReadStatus::Unreadable);
  EXPECT_EQ(LibraryPaths(ide).ReadBrowsingPath().status, RegReadStatus::Unreadable);
}

// Only the memory model can refuse access, so this test is not parameterized. The value exists,
// yet a key that will not open reads as Unreadable, not Missing.
TEST(LibraryPathsRefused, AKeyThatRefusesReadingIsUnreadable) {
  IdeTestRegistry registry(IdeTestRegistry::kMemory);
  ScriptedInteraction ui;
  const std::string library = "SOFTWARE\\Borland\\Delphi\\7.0\\Library";
  registry.get().CreateKey(RegRoot::CurrentUser, library, RegAccess::All)
      ->SetValue("Search Path", MakeAnsiString("$(DELPHI)\\Lib"));
  registry.memory()->Refuse(RegRoot::CurrentUser, library, MemoryRegistry::kRefuseOpen);
  TComponentInstall ide(registry.get(), ui, SetupEdition::Full, "Delphi", 7, RealDisk());
  EXPECT_EQ(LibraryPaths(ide).ReadSearchPath().status, RegReadStatus::Unreadable);
  EXPECT_EQ(LibraryPaths(ide).ReadBrowsingPath().status, RegReadStatus::Unreadable);
}

// Each run is named by its registry kind through IdeTestRegistry::Name.
INSTANTIATE_TEST_SUITE_P(Backends, LibraryPathValues, testing::Values(IdeTestRegistry::kMemory, IdeTestRegistry::kReal),
                         [](const testing::TestParamInfo<IdeTestRegistry::Kind>& info) {
                           return std::string(IdeTestRegistry::Name(info.param));
                         });

}  // namespace
