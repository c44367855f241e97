// The contract that both registry backends keep, run against the real registry (on a scratch
// key under Wine) and against the model in memory; the Windows value order and refusals are
// asked of the model only.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "MemoryRegistry.h"
#include "TestSupport.h"
#include "Win32Registry.h"

namespace {

// name becomes the test-name suffix; make gives each test a fresh registry.
struct Backend {
  const char* name;
  std::function<std::unique_ptr<Registry>()> make;
};

// SetUp builds a new backend and a ScratchKey on it, and every path in the suite lies below base_
// under CurrentUser. TearDown releases the ScratchKey first, while the registry it was given still
// exists.
class RegistryContract : public testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    registry_ = GetParam().make();
    scratch_ = std::make_unique<ScratchKey>(*registry_);
    base_ = scratch_->path();
  }
  void TearDown() override { scratch_.reset(); }

  // relative is joined with a separator, so Open("") asks for base_ followed by a trailing
  // backslash.
  std::unique_ptr<RegKey> Create(const std::string& relative) {
    return registry_->CreateKey(RegRoot::CurrentUser, base_ + "\\" + relative, RegAccess::All);
  }
  std::unique_ptr<RegKey> Open(const std::string& relative, RegAccess access = RegAccess::Read,
                               RegStatus* status = nullptr) {
    return registry_->OpenKey(RegRoot::CurrentUser, base_ + "\\" + relative, access, status);
  }

  std::unique_ptr<Registry> registry_;
  std::unique_ptr<ScratchKey> scratch_;
  std::string base_;
};

TEST_P(RegistryContract, LongValueIsReadWhole) {
  auto key = Create("Library");
  ASSERT_TRUE(key);
  std::string path;
  while (path.size() < 10000) path += "C:\\Components\\Library" + std::to_string(path.size()) + ";";
  ASSERT_EQ(key->SetValue("Search Path", MakeAnsiString(path)), RegStatus::Ok);
  RegValue value;
  ASSERT_EQ(Open("Library")->QueryValue("Search Path", &value), RegStatus::Ok);
  EXPECT_EQ(value.type, kRegSz);
  EXPECT_EQ(ValueAsAnsi(value), path);
}

// Enumeration gives every value whole with its name, short or long, whatever its kind.
TEST_P(RegistryContract, EnumerationGivesLongNamesAndValuesWhole) {
  auto key = Create("Log");
  ASSERT_TRUE(key);
  // 300 characters exceeds the 256-character first name buffer in Win32Key::EnumValue, forcing its
  // RegQueryInfoKeyW path.
  std::string longName(300, 'N');
  std::string longText;
  while (longText.size() < 10000) longText += "C:\\Components\\Library" + std::to_string(longText.size()) + ";";
  std::map<std::string, RegValue> written = {
      {"File1", MakeAnsiString("C:\\Comps\\Units\\Grid.dcu")},
      {longName, MakeAnsiString("a long name")},
      {"SearchPath", MakeAnsiString(longText)},
      {"Empty", MakeAnsiString("")},
      {"FileCount", MakeDword(2000000000)},
  };
  for (const auto& [name, value] : written) ASSERT_EQ(key->SetValue(name, value), RegStatus::Ok) << name;
  std::map<std::string, RegValue> enumerated;
  std::string name;
  RegValue value;
  // Enumeration runs until the first non-Ok status; the map makes the check independent of the
  // order in which names come.
  for (uint32_t i = 0; key->EnumValue(i, &name, &value) == RegStatus::Ok; ++i) enumerated[name] = value;
  EXPECT_EQ(enumerated.size(), written.size());
  for (const auto& [writtenName, writtenValue] : written) {
    auto found = enumerated.find(writtenName);
    ASSERT_NE(found, enumerated.end()) << writtenName;
    // RegValue equality compares both the kind and every byte, so truncated data would fail here.
    EXPECT_TRUE(found->second == writtenValue) << writtenName;
  }
}

TEST_P(RegistryContract, MissingKeysAndValuesAreNotFound) {
  RegStatus status = RegStatus::Ok;
  // status starts as Ok so that NotFound proves OpenKey wrote it.
  EXPECT_FALSE(Open("Nothing\\Here", RegAccess::Read, &status));
  EXPECT_EQ(status, RegStatus::NotFound);
  auto key = Create("Empty");
  // A null value pointer only asks whether the value exists.
  EXPECT_EQ(key->QueryValue("absent", nullptr), RegStatus::NotFound);
  EXPECT_EQ(key->DeleteValue("absent"), RegStatus::NotFound);
  EXPECT_EQ(registry_->DeleteTree(RegRoot::CurrentUser, base_ + "\\Nothing"), RegStatus::NotFound);
}

TEST_P(RegistryContract, NamesCompareWithoutRegardToCase) {
  auto key = Create("Palette");
  key->SetValue("Data Controls", MakeAnsiString("TDBGrid;"));
  RegValue value;
  // Both the key path and the value name are given in a different case from how they were written.
  auto reopened = Open("PALETTE");
  ASSERT_TRUE(reopened);
  ASSERT_EQ(reopened->QueryValue("DATA CONTROLS", &value), RegStatus::Ok);
  EXPECT_EQ(ValueAsAnsi(value), "TDBGrid;");
  // Writing under another spelling replaces the value; there is still one.
  key->SetValue("data controls", MakeAnsiString("TDBEdit;"));
  std::string name;
  EXPECT_EQ(key->EnumValue(0, &name, &value), RegStatus::Ok);
  EXPECT_EQ(ValueAsAnsi(value), "TDBEdit;");
  // A second index giving NotFound proves the rewrite replaced the value instead of adding one.
  EXPECT_EQ(key->EnumValue(1, &name, nullptr), RegStatus::NotFound);
}

TEST_P(RegistryContract, EnumerationIncludesTheDefaultValueUnderAnEmptyName) {
  auto key = Create("Personalities");
  // The empty name is the key's default value.
  key->SetValue("", MakeAnsiString("Borland Developer Studio 2006"));
  key->SetValue("Delphi.Win32", MakeAnsiString("Borland Delphi for Microsoft Windows"));
  std::vector<std::string> names;
  std::string name;
  // Only membership is checked, since the two backends need not list values in the same order.
  for (uint32_t i = 0; key->EnumValue(i, &name, nullptr) == RegStatus::Ok; ++i) names.push_back(name);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_NE(std::find(names.begin(), names.end(), ""), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Delphi.Win32"), names.end());
}

TEST_P(RegistryContract, ValueKindsAreKept) {
  auto key = Create("Kinds");
  // The double is kept as binary, the same way RegistryAccessor stores floats.
  double number = 1.5;
  key->SetValue("dword", MakeDword(5));
  key->SetValue("binary", MakeBinary(&number, sizeof number));
  key->SetValue("expand", MakeAnsiString("%TEMP%\\x", kRegExpandSz));
  key->SetValue("wide", MakeWideString(L"Caf\u00e9"));
  RegValue value;
  key->QueryValue("dword", &value);
  EXPECT_EQ(value, MakeDword(5));
  key->QueryValue("binary", &value);
  EXPECT_EQ(value, MakeBinary(&number, sizeof number));
  key->QueryValue("expand", &value);
  EXPECT_EQ(value.type, kRegExpandSz);
  EXPECT_EQ(ValueAsAnsi(value), "%TEMP%\\x");
  key->QueryValue("wide", &value);
  // A non-ASCII wide string is read back through ValueAsWide, with no 8-bit conversion involved.
  EXPECT_EQ(ValueAsWide(value), L"Caf\u00e9");
}

TEST_P(RegistryContract, HandlesKeepTheAccessTheyWereOpenedWith) {
  Create("Locked")->SetValue("v", MakeAnsiString("x"));
  // A Read handle refuses both writing and deleting, even though the key was created with All.
  auto readOnly = Open("Locked", RegAccess::Read);
  EXPECT_EQ(readOnly->SetValue("v", MakeAnsiString("y")), RegStatus::AccessDenied);
  EXPECT_EQ(readOnly->DeleteValue("v"), RegStatus::AccessDenied);
}

TEST_P(RegistryContract, DeleteSelfRefusesAKeyWithSubkeys) {
  Create("Parent\\Child");
  auto parent = Open("Parent", RegAccess::All);
  // Any non-Ok status passes; only the refusal itself is part of the contract.
  EXPECT_NE(parent->DeleteSelf(), RegStatus::Ok);
  EXPECT_TRUE(Open("Parent\\Child"));
  auto child = Open("Parent\\Child", RegAccess::All);
  EXPECT_EQ(child->DeleteSelf(), RegStatus::Ok);
  EXPECT_FALSE(Open("Parent\\Child"));
  EXPECT_TRUE(Open("Parent"));
}

TEST_P(RegistryContract, DeleteTreeTakesEverythingBelow) {
  // Tree has two direct subkeys, A and C; B lies one level deeper, so SubKeyNames gives 2.
  Create("Tree\\A\\B")->SetValue("v", MakeDword(1));
  Create("Tree\\C");
  std::vector<std::string> names;
  Open("Tree")->SubKeyNames(&names);
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(registry_->DeleteTree(RegRoot::CurrentUser, base_ + "\\Tree"), RegStatus::Ok);
  EXPECT_FALSE(Open("Tree"));
  // The scratch key itself survives the deletion of the subtree below it.
  EXPECT_TRUE(Open(""));
}

// The name lambda makes each test name end in Memory or Win32.
INSTANTIATE_TEST_SUITE_P(Backends, RegistryContract,
                         testing::Values(Backend{"Memory", [] { return std::make_unique<MemoryRegistry>(); }},
                                         Backend{"Win32", [] { return std::make_unique<Win32Registry>(); }}),
                         [](const testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

// A failure reaches the caller with the system's own error code, so that it can be reported.
TEST(Win32Registry, StatusCarriesTheSystemErrorCode) {
  Win32Registry registry;
  ScratchKey scratch(registry);
  // The preset kind and the code 99 are both expected to be overwritten by OpenKey.
  RegStatus status(RegStatus::Failed, 99);
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, scratch.path() + "\\Nothing", RegAccess::Read, &status));
  EXPECT_EQ(status, RegStatus::NotFound);
  EXPECT_EQ(status.systemError(), 2u);  // ERROR_FILE_NOT_FOUND
  auto key = registry.OpenKey(RegRoot::CurrentUser, scratch.path(), RegAccess::All, &status);
  ASSERT_TRUE(key);
  // A success reports 0 as its system error.
  EXPECT_EQ(status.systemError(), 0u);
  RegStatus deleted = key->DeleteValue("absent");
  EXPECT_EQ(deleted, RegStatus::NotFound);
  EXPECT_EQ(deleted.systemError(), 2u);
}

// Below HKEY_CURRENT_USER\Software a key is one key for both registry views, so it is opened as
// it is: found where Windows keeps it, also where Wine, asked for the 32-bit view, would turn
// aside into a Wow6432Node that a level of the path happens to hold.
TEST(Win32Registry, PerUserKeysAreOpenedWhereWindowsKeepsThem) {
  Win32Registry registry;
  ScratchKey scratch(registry);
  // The same name is created twice, once directly and once below a level called Wow6432Node, and
  // each copy records its own path.
  for (const char* path : {"\\Inner", "\\Wow6432Node\\Inner"}) {
    auto key = registry.CreateKey(RegRoot::CurrentUser, scratch.path() + path, RegAccess::All);
    ASSERT_TRUE(key);
    ASSERT_EQ(key->SetValue("where", MakeAnsiString(path)), RegStatus::Ok);
  }
  auto key = registry.OpenKey(RegRoot::CurrentUser, scratch.path() + "\\Inner", RegAccess::Read);
  ASSERT_TRUE(key);
  RegValue value;
  ASSERT_EQ(key->QueryValue("where", &value), RegStatus::Ok);
  // Reading back the direct path shows that the key outside Wow6432Node was opened.
  EXPECT_EQ(ValueAsAnsi(value), "\\Inner");
}

// The model's own promises: what Wine does differently, and refusals.

std::vector<std::string> ValueNames(RegKey& key) {
  std::vector<std::string> names;
  std::string name;
  for (uint32_t i = 0; key.EnumValue(i, &name, nullptr) == RegStatus::Ok; ++i) names.push_back(name);
  return names;
}

TEST(MemoryRegistry, ValuesEnumerateInCreationOrderAndARewrittenValueMovesLast) {
  MemoryRegistry registry;
  auto key = registry.CreateKey(RegRoot::CurrentUser, "Palette", RegAccess::All);
  for (const char* page : {"Standard", "Win32", "Data Controls", "Additional"})
    key->SetValue(page, MakeAnsiString("T;"));
  EXPECT_EQ(ValueNames(*key), (std::vector<std::string>{"Standard", "Win32", "Data Controls", "Additional"}));
  // A rewrite under another case keeps position 1 and keeps the original spelling, Win32.
  key->SetValue("WIN32", MakeAnsiString("U;"));  // in place
  EXPECT_EQ(ValueNames(*key)[1], "Win32");
  key->DeleteValue("Win32");
  key->SetValue("Win32", MakeAnsiString("T;"));  // deleted and written again: now the last one
  EXPECT_EQ(ValueNames(*key), (std::vector<std::string>{"Standard", "Data Controls", "Additional", "Win32"}));
}

TEST(MemoryRegistry, RefusedKeysFailAsWindowsWould) {
  MemoryRegistry registry;
  const std::string uninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  registry.CreateKey(RegRoot::LocalMachine, uninstall, RegAccess::All);
  // kRefuseWrite lets a Read open succeed but refuses an All open and the creation of a subkey.
  registry.Refuse(RegRoot::LocalMachine, uninstall, MemoryRegistry::kRefuseWrite);
  RegStatus status;
  EXPECT_TRUE(registry.OpenKey(RegRoot::LocalMachine, uninstall, RegAccess::Read));
  EXPECT_FALSE(registry.OpenKey(RegRoot::LocalMachine, uninstall, RegAccess::All, &status));
  EXPECT_EQ(status, RegStatus::AccessDenied);
  EXPECT_FALSE(registry.CreateKey(RegRoot::LocalMachine, uninstall + "\\Product", RegAccess::All, &status));
  EXPECT_EQ(status, RegStatus::AccessDenied);

  registry.Refuse(RegRoot::CurrentUser, "Software\\Locked", MemoryRegistry::kRefuseOpen);
  // kRefuseOpen refuses even CreateKey on the refused path, whatever access is asked.
  EXPECT_FALSE(registry.CreateKey(RegRoot::CurrentUser, "Software\\Locked", RegAccess::Read, &status));
  EXPECT_EQ(status, RegStatus::AccessDenied);

  registry.CreateKey(RegRoot::CurrentUser, "Software\\Kept", RegAccess::All);
  // The refused path is matched regardless of case.
  registry.Refuse(RegRoot::CurrentUser, "SOFTWARE\\KEPT", MemoryRegistry::kRefuseDelete);
  EXPECT_EQ(registry.DeleteTree(RegRoot::CurrentUser, "Software\\Kept"), RegStatus::AccessDenied);
  // Flags of 0 lift the refusal.
  registry.Refuse(RegRoot::CurrentUser, "Software\\Kept", 0);
  EXPECT_EQ(registry.DeleteTree(RegRoot::CurrentUser, "Software\\Kept"), RegStatus::Ok);
}

TEST(MemoryRegistry, AHandleToADeletedKeyFails) {
  MemoryRegistry registry;
  auto key = registry.CreateKey(RegRoot::CurrentUser, "Software\\Gone", RegAccess::All);
  registry.DeleteTree(RegRoot::CurrentUser, "Software\\Gone");
  // A handle that outlives its key reports Failed, not NotFound.
  EXPECT_EQ(key->SetValue("v", MakeDword(1)), RegStatus::Failed);
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, "Software\\Gone", RegAccess::Read));
}

}  // namespace
