// The settings component against the real registry (a scratch key under Wine) and against the
// model in memory, in both editions. What happens below HKEY_LOCAL_MACHINE and under refusals
// is asked of the model only.

#include "EasyRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "AnsiText.h"
#include "ForwardingRegistry.h"
#include "MemoryRegistry.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "Win32Registry.h"

namespace {

// Path below a root, without a leading separator, of the key that holds the entries of installed
// programs; the UninstallEntry tests build entry keys by appending "\" and the entry name.
const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Reals are expected in the registry as a binary value holding the raw bytes of a double, sizeof
// double long; this builds that form for comparison.
RegValue DoubleValue(double number) { return MakeBinary(&number, sizeof number); }

// Lists the value names of a key in enumeration order, reading through the Registry interface
// directly rather than through the component under test.
std::vector<std::string> ValueNames(Registry& registry, RegRoot root, const std::string& path) {
  std::vector<std::string> names;
  auto key = registry.OpenKey(root, path, RegAccess::Read);
  std::string name;
  // Enumeration stops at the first index that is not Ok, so a key that cannot be opened, or one
  // with no values, gives an empty list.
  for (uint32_t i = 0; key && key->EnumValue(i, &name, nullptr) == RegStatus::Ok; ++i) names.push_back(name);
  return names;
}

// KeyPath puts "\" before each non-empty part in order. An empty company drops that level, a part
// that contains its own "\" such as "Norvik\Install" passes through whole, and four empty parts
// give "".
TEST(TRegistry, KeyPathJoinsTheNonEmptyParts) {
  struct Case {
    const char* rootSection;
    const char* company;
    const char* product;
    const char* section;
    const char* keyPath;
  } cases[] = {
      {"software", "Calderix", "Norvik\\Install", "Delphi7", "\\software\\Calderix\\Norvik\\Install\\Delphi7"},
      {"software", "Calderix", "Norvik\\Install", "", "\\software\\Calderix\\Norvik\\Install"},
      {"software", "", "Norvik", "BDS2006\\Log", "\\software\\Norvik\\BDS2006\\Log"},
      {"", "", "", "", ""},
  };
  MemoryRegistry registry;
  ScriptedInteraction ui;
  TRegistry settings(registry, ui, SetupEdition::Full);
  // Before any setter runs, the path holds only the default root section.
  EXPECT_EQ(settings.KeyPath(), "\\software");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyPath);
    settings.SetRootSection(c.rootSection);
    settings.SetCompanyName(c.company);
    settings.SetProductName(c.product);
    settings.SetSection(c.section);
    EXPECT_EQ(settings.KeyPath(), c.keyPath);
  }
}

// RestoreRoot swaps the current and previous roots. After hkCurrentUser and then hkLocalMachine,
// restoring gives hkCurrentUser back with hkLocalMachine as the previous root, and the accessor's
// root follows the option each time.
TEST(TRegistry, RestoreRootReturnsToThePreviousRoot) {
  MemoryRegistry registry;
  ScriptedInteraction ui;
  TRegistry settings(registry, ui, SetupEdition::Full);
  EXPECT_EQ(settings.Root(), TRootOption::hkCurrentUser);
  settings.SetRoot(TRootOption::hkLocalMachine);
  EXPECT_EQ(settings.Accessor().root(), RegRoot::LocalMachine);
  settings.RestoreRoot();
  EXPECT_EQ(settings.Root(), TRootOption::hkCurrentUser);
  EXPECT_EQ(settings.PreviousRoot(), TRootOption::hkLocalMachine);
  EXPECT_EQ(settings.Accessor().root(), RegRoot::CurrentUser);
}

TEST(TRegistry, EventsRunAfterCreationAndBeforeDestruction) {
  MemoryRegistry registry;
  ScriptedInteraction ui;
  std::vector<std::string> events;
  {
    // The creation callback runs inside the constructor, before SetProductName, so it sees only
    // "\software". The destroy callback still finds the key opened by OpenSection(true), so it
    // runs before that key is closed.
    TRegistry settings(registry, ui, SetupEdition::Full, [&](TRegistry& created) {
      events.push_back("create " + created.KeyPath());
    });
    settings.OnDestroy = [&](TRegistry& destroyed) {
      events.push_back("destroy " + std::string(destroyed.Accessor().hasOpenKey() ? "open" : "closed"));
    };
    settings.SetProductName("P");
    settings.OpenSection(true);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"create \\software", "destroy open"}));
}

// A named factory for one registry implementation, so the same tests run against the model in
// memory and against the real registry.
struct Backend {
  const char* name;
  std::function<std::unique_ptr<Registry>()> make;
};

struct Param {
  Backend backend;
  SetupEdition edition;
};

// Builds test names such as "MemoryFull" or "Win32Classic" from the backend and the edition.
std::string ParamName(const testing::TestParamInfo<Param>& info) {
  return std::string(info.param.backend.name) + (info.param.edition == SetupEdition::Full ? "Full" : "Classic");
}

class TRegistryOnBackend : public testing::TestWithParam<Param> {
 protected:
  // The order matters: the scratch key needs the registry, and the component's root section is the
  // scratch path. Every section therefore lands below it; for example, SectionPath() is
  // "<scratch>\Calderix\Norvik\Install\Delphi7".
  void SetUp() override {
    registry_ = GetParam().backend.make();
    scratch_ = std::make_unique<ScratchKey>(*registry_);
    settings_ = std::make_unique<TRegistry>(*registry_, ui_, GetParam().edition);
    settings_->SetRootSection(scratch_->path());
    settings_->SetCompanyName("Calderix");
    settings_->SetProductName("Norvik\\Install");
    settings_->SetSection("Delphi7");
  }
  // The component goes before the scratch key, the reverse of the order in SetUp.
  void TearDown() override {
    settings_.reset();
    scratch_.reset();
  }

  bool full() const { return GetParam().edition == SetupEdition::Full; }
  // A key below the scratch key, by its path without the leading "\".
  std::string Path(const std::string& relative) const { return scratch_->path() + "\\" + relative; }
  // Matches the company, product and section set in SetUp; the helpers below read and write this
  // key directly, bypassing the component.
  std::string SectionPath() const { return Path("Calderix\\Norvik\\Install\\Delphi7"); }
  bool KeyExists(const std::string& path) const {
    return registry_->OpenKey(RegRoot::CurrentUser, path, RegAccess::Read) != nullptr;
  }
  // Gives a default-constructed RegValue when the key or the value is missing.
  RegValue Stored(const std::string& name) const {
    RegValue value;
    auto key = registry_->OpenKey(RegRoot::CurrentUser, SectionPath(), RegAccess::Read);
    if (key) key->QueryValue(name, &value);
    return value;
  }
  // Creates the whole path when needed, so stored data can be prepared before the component
  // touches the key.
  void Store(const std::string& name, const RegValue& value) {
    registry_->CreateKey(RegRoot::CurrentUser, SectionPath(), RegAccess::All)->SetValue(name, value);
  }

  // Members are destroyed in reverse order, so settings_ goes before scratch_, registry_ and ui_,
  // the objects it was built from.
  ScriptedInteraction ui_;
  std::unique_ptr<Registry> registry_;
  std::unique_ptr<ScratchKey> scratch_;
  std::unique_ptr<TRegistry> settings_;
};

// Every integer kind, Int64 included, is stored as a DWORD, and every real kind as the bytes of a
// double. Reading with the value itself as the default gives a plain Integer or Real, except that
// a Date stays a Date. ShortInt -1 is stored as 0xFFFFFFFF, and LongWord 4000000000 comes back
// wrapped to int32: 4000000000 - 4294967296 = -294967296.
TEST_P(TRegistryOnBackend, EveryKindIsStoredInItsRegistryFormAndReadBack) {
  struct Case {
    const char* name;
    Variant value;
    RegValue stored;
    Variant expected;  // what a read with the value itself as default gives
  } cases[] = {
      {"Smallint", Variant::Integer(-7, varSmallint), MakeDword(static_cast<uint32_t>(-7)), Variant::Integer(-7)},
      {"Integer", Variant::Integer(123456, varInteger), MakeDword(123456), Variant::Integer(123456)},
      {"ShortInt", Variant::Integer(-1, varShortInt), MakeDword(0xFFFFFFFFu), Variant::Integer(-1)},
      {"Byte", Variant::Integer(200, varByte), MakeDword(200), Variant::Integer(200)},
      {"Word", Variant::Integer(65535, varWord), MakeDword(65535), Variant::Integer(65535)},
      {"LongWord", Variant::Integer(4000000000LL, varLongWord), MakeDword(4000000000u),
       Variant::Integer(static_cast<int32_t>(4000000000u))},
      {"Int64", Variant::Integer(5, varInt64), MakeDword(5), Variant::Integer(5)},
      {"True", Variant::Boolean(true), MakeDword(1), Variant::Boolean(true)},
      {"False", Variant::Boolean(false), MakeDword(0), Variant::Boolean(false)},
      {"Single", Variant::Real(0.25, varSingle), DoubleValue(0.25), Variant::Real(0.25)},
      {"Double", Variant::Real(-3.75), DoubleValue(-3.75), Variant::Real(-3.75)},
      {"Currency", Variant::Real(1.5, varCurrency), DoubleValue(1.5), Variant::Real(1.5)},
      {"Date", Variant::Real(39448.5, varDate), DoubleValue(39448.5), Variant::Real(39448.5, varDate)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(settings_->WriteValue(c.name, c.value));
    EXPECT_EQ(Stored(c.name), c.stored);
    Variant read = settings_->ReadValue(c.name, c.value);
    EXPECT_EQ(read.type, c.expected.type);
    EXPECT_EQ(read.integer, c.expected.integer);
    EXPECT_EQ(read.real, c.expected.real);
    EXPECT_EQ(read.boolean, c.expected.boolean);
  }
}

// The ASCII value is stored as the same UTF-16 string in both editions; only the non-ASCII one
// shows the edition. The kind read back follows the edition, not the default: a String default
// still gives varOleStr in the full edition, and a Wide default gives varString in the classic
// one.
TEST_P(TRegistryOnBackend, StringsAreUtf16InTheFullEditionAndCodePageTextInTheClassic) {
  // A character that no 8-bit code page holds shows which form was stored.
  const std::wstring wide = L"Norvik \u4e2d \u00c4";
  ASSERT_TRUE(settings_->WriteValue("Wide", Variant::Wide(wide)));
  ASSERT_TRUE(settings_->WriteValue("Ansi", Variant::String("Data Access")));
  RegValue storedWide = Stored("Wide");
  EXPECT_EQ(storedWide.type, kRegSz);
  EXPECT_EQ(Stored("Ansi"), MakeWideString(L"Data Access"));

  Variant readWide = settings_->ReadValue("Wide", Variant::String(""));
  Variant readAnsi = settings_->ReadValue("Ansi", Variant::Wide(L"default"));
  if (full()) {
    EXPECT_EQ(storedWide, MakeWideString(wide));
    EXPECT_EQ(readWide.type, varOleStr);
    EXPECT_EQ(readWide.wideText, wide);
    EXPECT_EQ(readAnsi.type, varOleStr);
    EXPECT_EQ(readAnsi.wideText, L"Data Access");
  } else {
    // In the classic edition the stored text is whatever a round trip through the code page
    // leaves, and that differs from the original.
    EXPECT_EQ(ValueAsWide(storedWide), AnsiToWide(WideToAnsi(wide)));
    EXPECT_NE(ValueAsWide(storedWide), wide);
    EXPECT_EQ(readWide.type, varString);
    EXPECT_EQ(readWide.text, WideToAnsi(wide));
    EXPECT_EQ(readAnsi.type, varString);
    EXPECT_EQ(readAnsi.text, "Data Access");
  }
}

// A DWORD of 5 reads as true under a Boolean default and as 5 under an Integer default. Plain and
// expandable strings both read as text under a text default of the edition's own kind.
TEST_P(TRegistryOnBackend, ReadsTakeTheDefaultsKindAndFallBackToTheDefault) {
  Store("Five", MakeDword(5));
  Store("Text", MakeAnsiString("C:\\Components"));
  Store("Expand", MakeAnsiString("%TEMP%\\x", kRegExpandSz));
  Store("Short", MakeBinary("\x01\x02\x03\x04", 4));
  const Variant textDefault = full() ? Variant::Wide(L"") : Variant::String("");

  EXPECT_TRUE(settings_->ReadValue("Five", Variant::Boolean(false)).boolean);
  EXPECT_EQ(settings_->ReadValue("Five", Variant::Integer(0)).integer, 5);
  Variant text = settings_->ReadValue("Text", textDefault);
  EXPECT_EQ(full() ? WideToAnsi(text.wideText) : text.text, "C:\\Components");
  Variant expand = settings_->ReadValue("Expand", textDefault);
  EXPECT_EQ(full() ? WideToAnsi(expand.wideText) : expand.text, "%TEMP%\\x");

  // A stored kind that does not fit, a default of no kind and a missing value give the default.
  struct Case {
    const char* name;
    Variant defaultValue;
  } cases[] = {
      {"Text", Variant::Integer(42)},  {"Text", Variant::Boolean(true)},     {"Five", Variant::Real(2.5)},
      {"Five", Variant::String("d")},  {"Five", Variant::Wide(L"d")},        {"Short", Variant::Real(2.5, varDate)},
      {"Five", Variant::Empty()},      {"Missing", Variant::Integer(9)},     {"Text", Variant::Integer(7, varError)},
  };
  // The result must equal the default in every field, not only in its kind. "Short" fails under a
  // Date default because it holds four bytes, not the eight of a stored double.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " as kind " + std::to_string(c.defaultValue.type));
    Variant read = settings_->ReadValue(c.name, c.defaultValue);
    EXPECT_EQ(read.type, c.defaultValue.type);
    EXPECT_EQ(read.integer, c.defaultValue.integer);
    EXPECT_EQ(read.real, c.defaultValue.real);
    EXPECT_EQ(read.boolean, c.defaultValue.boolean);
    EXPECT_EQ(read.text, c.defaultValue.text);
    EXPECT_EQ(read.wideText, c.defaultValue.wideText);
  }
}

// Reading from a section that does not exist gives the default and creates no key at any level;
// even "Calderix" directly below the scratch key stays absent.
TEST_P(TRegistryOnBackend, ReadingNeverCreatesTheSection) {
  settings_->SetSection("BDS2006\\Log");
  Variant read = settings_->ReadValue("FileCount", Variant::Integer(17));
  EXPECT_EQ(read.integer, 17);
  EXPECT_FALSE(KeyExists(Path("Calderix")));
}

// Empty and Null values make WriteValue return false, leave no value behind and show no message.
// The one successful write creates the section's whole path, four levels below the scratch key.
TEST_P(TRegistryOnBackend, WritingCreatesTheWholePathAndKindsWithoutAFormWriteNothing) {
  settings_->SetSection("BDS2006\\Log");
  EXPECT_TRUE(settings_->WriteValue("FileCount", Variant::Integer(3)));
  EXPECT_FALSE(settings_->WriteValue("Nothing", Variant::Empty()));
  EXPECT_FALSE(settings_->WriteValue("Null", Variant::Integer(0, varNull)));
  EXPECT_EQ(ValueNames(*registry_, RegRoot::CurrentUser, Path("Calderix\\Norvik\\Install\\BDS2006\\Log")),
            std::vector<std::string>{"FileCount"});
  EXPECT_TRUE(ui_.messages().empty());
}

// ClearSection takes the section path, makes it current, and creates the key when it is missing,
// leaving it open.
TEST_P(TRegistryOnBackend, ClearSectionLeavesTheSectionEmptyAndOpen) {
  // A section that does not exist yet.
  settings_->ClearSection("Delphi7\\Log");
  EXPECT_EQ(settings_->Section(), "Delphi7\\Log");
  EXPECT_TRUE(KeyExists(Path("Calderix\\Norvik\\Install\\Delphi7\\Log")));
  EXPECT_TRUE(settings_->Accessor().hasOpenKey());

  // One with values and keys below it; its sibling stays.
  settings_->SetSection("Delphi7");
  settings_->WriteValue("UnitsPath", Variant::String("C:\\Units"));
  settings_->SetSection("Delphi7\\Log");
  settings_->WriteValue("DirCount", Variant::Integer(2));
  registry_->CreateKey(RegRoot::CurrentUser, Path("Calderix\\Norvik\\Install\\Delphi7\\Log\\Deep"), RegAccess::All);
  // Afterwards the key has no values and no subkeys. The sibling Delphi7 still holds UnitsPath, as
  // the kind of the read value shows.
  settings_->ClearSection("Delphi7\\Log");
  EXPECT_TRUE(ValueNames(*registry_, RegRoot::CurrentUser, Path("Calderix\\Norvik\\Install\\Delphi7\\Log")).empty());
  EXPECT_FALSE(KeyExists(Path("Calderix\\Norvik\\Install\\Delphi7\\Log\\Deep")));
  settings_->SetSection("Delphi7");
  EXPECT_EQ(settings_->ReadValue("UnitsPath", Variant::String("")).type, full() ? varOleStr : varString);
}

// Counts the keys that registry opens or creates.
void CountOpens(ForwardingRegistry& registry, int* opens) {
  // Returning nullopt passes each call on to the wrapped registry; the hook only counts.
  registry.onOpenKey = registry.onCreateKey = [opens](const RegCall&) -> std::optional<RegStatus> {
    ++*opens;
    return std::nullopt;
  };
}

// While the section stays the same, 100 writes, 50 reads and an explicit OpenSection(false)
// together open or create the key only once, so the component keeps the key between calls.
TEST_P(TRegistryOnBackend, TheSectionKeyIsOpenedOnceWhileTheSectionStaysTheSame) {
  ForwardingRegistry counting(*registry_);
  int opens = 0;
  CountOpens(counting, &opens);
  TRegistry settings(counting, ui_, GetParam().edition);
  settings.SetRootSection(scratch_->path());
  settings.SetCompanyName("Calderix");
  settings.SetProductName("Norvik\\Install");
  settings.SetSection("Delphi7\\Log");
  for (int i = 1; i <= 50; ++i) {
    settings.WriteValue("File" + std::to_string(i), Variant::String("C:\\Units\\U" + std::to_string(i) + ".dcu"));
    settings.WriteValue("FileCount", Variant::Integer(i));
  }
  for (int i = 50; i >= 1; --i) EXPECT_EQ(settings.ReadValue("File" + std::to_string(i), Variant::String("")).basicType(), full() ? varOleStr : varString);
  EXPECT_TRUE(settings.OpenSection(false));
  EXPECT_EQ(opens, 1);

  // Another section, another root, or the same path set again after a change: opened anew.
  opens = 0;
  // Each change of section opens the key once: Delphi7 for two writes, then Delphi7\Log again for
  // one write, 2 in all. Setting the root, even to the root already in use, forces a third open.
  settings.SetSection("Delphi7");
  settings.WriteValue("SetupUnit", Variant::Boolean(true));
  settings.WriteValue("SetupUnitPath", Variant::String("C:\\Units"));
  settings.SetSection("Delphi7\\Log");
  settings.WriteValue("DirCount", Variant::Integer(0));
  EXPECT_EQ(opens, 2);
  settings.SetRoot(TRootOption::hkCurrentUser);
  settings.WriteValue("DirCount", Variant::Integer(1));
  EXPECT_EQ(opens, 3);
  EXPECT_EQ(Stored("SetupUnitPath"), full() ? MakeWideString(L"C:\\Units") : MakeAnsiString("C:\\Units"));
  EXPECT_TRUE(ui_.messages().empty());
}

// After other code deletes the kept key, a read must not reuse it. It gives the default and
// creates nothing when the key is gone, or the new value when the key was made again, and
// OpenSection(false) reports whether the key exists.
TEST_P(TRegistryOnBackend, TheKeptKeyIsLeftWhenItsKeyWasDeletedBehindIt) {
  // What other code may do to the section between two operations of the component.
  struct Case {
    const char* what;
    bool madeAgain;       // the section exists again, with "Path" = "C:\Again"
  } cases[] = {{"deleted", false}, {"deleted and made again", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case begins with a write, so the component holds an open key before the deletion.
    ASSERT_TRUE(settings_->WriteValue("Path", Variant::String("C:\\First")));
    registry_->DeleteTree(RegRoot::CurrentUser, SectionPath());
    if (c.madeAgain) Store("Path", MakeWideString(L"C:\\Again"));

    // A read sees the key as it is now: the new value, or the default and no key made.
    std::string read = full() ? WideToAnsi(settings_->ReadValue("Path", Variant::Wide(L"none")).wideText)
                              : settings_->ReadValue("Path", Variant::String("none")).text;
    EXPECT_EQ(read, c.madeAgain ? "C:\\Again" : "none");
    EXPECT_EQ(KeyExists(SectionPath()), c.madeAgain);
    EXPECT_EQ(settings_->OpenSection(false), c.madeAgain);

    // A write lands in the key that is there now, made again where needed.
    ASSERT_TRUE(settings_->WriteValue("Path", Variant::String("C:\\Second")));
    EXPECT_EQ(Stored("Path"), full() ? MakeWideString(L"C:\\Second") : MakeAnsiString("C:\\Second"));
    // And so does the next one, through a key deleted right after it was opened.
    registry_->DeleteTree(RegRoot::CurrentUser, SectionPath());
    // OpenSection(true) makes the key again, and it is deleted again at once; the following write
    // must still end in a key that exists afterwards. The final DeleteTree lets the next case
    // start without the section.
    EXPECT_TRUE(settings_->OpenSection(true));
    registry_->DeleteTree(RegRoot::CurrentUser, SectionPath());
    ASSERT_TRUE(settings_->WriteValue("Count", Variant::Integer(4)));
    EXPECT_EQ(Stored("Count"), MakeDword(4));
    registry_->DeleteTree(RegRoot::CurrentUser, SectionPath());
  }
  EXPECT_TRUE(ui_.messages().empty());
}

// Each test gets a fresh registry object from its backend's factory.
std::unique_ptr<Registry> MakeMemory() { return std::make_unique<MemoryRegistry>(); }
std::unique_ptr<Registry> MakeWin32() { return std::make_unique<Win32Registry>(); }

// Four combinations: both backends in both editions.
INSTANTIATE_TEST_SUITE_P(Backends, TRegistryOnBackend,
                         testing::Values(Param{{"Memory", MakeMemory}, SetupEdition::Full},
                                         Param{{"Memory", MakeMemory}, SetupEdition::Classic},
                                         Param{{"Win32", MakeWin32}, SetupEdition::Full},
                                         Param{{"Win32", MakeWin32}, SetupEdition::Classic}),
                         ParamName);

// With opening refused at the company key, WriteValue shows a "retrying" message, tries again,
// shows a "failed again" message and returns false, leaving the root unchanged. Both messages name
// the value, UnitsPath, not the section. Two answers are queued for the two OK boxes, and once the
// refusal is lifted the key is still absent, so the failed write created nothing.
TEST(TRegistry, WriteSaysTwiceThatTheSectionCannotBeOpened) {
  MemoryRegistry registry;
  ScriptedInteraction ui;
  TRegistry settings(registry, ui, SetupEdition::Full);
  settings.SetCompanyName("Calderix");
  registry.Refuse(RegRoot::CurrentUser, "software\\Calderix", MemoryRegistry::kRefuseOpen);
  ui.QueueAnswers({MessageAnswer::Ok, MessageAnswer::Ok});
  EXPECT_FALSE(settings.WriteValue("UnitsPath", Variant::String("C:\\Units")));
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[0].caption, "Setup");
  EXPECT_EQ(ui.messages()[0].text, "Open section UnitsPath failed, retrying");
  EXPECT_EQ(ui.messages()[0].buttons, MessageButtons::Ok);
  EXPECT_EQ(ui.messages()[1].text, "Open section UnitsPath failed again");
  EXPECT_EQ(settings.Root(), TRootOption::hkCurrentUser);
  registry.Refuse(RegRoot::CurrentUser, "software\\Calderix", 0);
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, "software\\Calderix", RegAccess::Read));
}

TEST(TRegistry, WriteRetriesOnceAfterSayingSo) {
  // The first creation of a key fails, as when another program holds the key.
  MemoryRegistry memory;
  ForwardingRegistry registry(memory);
  // Counts down so that only the first CreateKey fails; returning a status makes that call fail,
  // and nullopt lets later calls through to memory.
  int failuresLeft = 1;
  registry.onCreateKey = [&](const RegCall&) -> std::optional<RegStatus> {
    if (failuresLeft == 0) return std::nullopt;
    --failuresLeft;
    return RegStatus::Failed;
  };
  ScriptedInteraction ui;
  ui.QueueAnswer(MessageAnswer::Ok);
  TRegistry settings(registry, ui, SetupEdition::Full);
  settings.SetCompanyName("Calderix");
  EXPECT_TRUE(settings.WriteValue("UnitsPath", Variant::String("C:\\Units")));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Open section UnitsPath failed, retrying");
  EXPECT_EQ(settings.ReadValue("UnitsPath", Variant::Wide(L"")).wideText, L"C:\\Units");
  // Setting the root to itself made it the previous root too.
  EXPECT_EQ(settings.PreviousRoot(), TRootOption::hkCurrentUser);
}

// Each test starts with the Uninstall key under HKEY_LOCAL_MACHINE and one unrelated entry,
// "Other", with a DisplayName, which the tests check is never touched.
class UninstallEntry : public testing::TestWithParam<SetupEdition> {
 protected:
  void SetUp() override {
    registry_.CreateKey(RegRoot::LocalMachine, kUninstall, RegAccess::All);
    registry_.CreateKey(RegRoot::LocalMachine, std::string(kUninstall) + "\\Other", RegAccess::All)
        ->SetValue("DisplayName", MakeAnsiString("Other"));
  }
  // Value names of one entry below the Uninstall key, under the given root.
  std::vector<std::string> Entry(RegRoot root, const std::string& name) {
    return ValueNames(registry_, root, std::string(kUninstall) + "\\" + name);
  }
  // Gives ValueAsAnsi of a default RegValue when the entry or the value is missing.
  std::string Data(RegRoot root, const std::string& name, const std::string& value) {
    RegValue data;
    auto key = registry_.OpenKey(root, std::string(kUninstall) + "\\" + name, RegAccess::Read);
    if (key) key->QueryValue(value, &data);
    return ValueAsAnsi(data);
  }

  MemoryRegistry registry_;
  ScriptedInteraction ui_;
};

// An entry gets exactly DisplayName and UninstallString, written below HKEY_LOCAL_MACHINE and
// nowhere under the current user. The call leaves the root at hkCurrentUser and no key open.
TEST_P(UninstallEntry, IsWrittenBelowLocalMachineWithExactlyItsValues) {
  TRegistry settings(registry_, ui_, GetParam());
  const std::string command = "\"C:\\Medium\\Setup.exe\" /Remove";
  EXPECT_TRUE(settings.RegisterUninstall("Norvik for Delphi 7", command, ""));
  EXPECT_EQ(Entry(RegRoot::LocalMachine, "Norvik for Delphi 7"),
            (std::vector<std::string>{"DisplayName", "UninstallString"}));
  EXPECT_EQ(Data(RegRoot::LocalMachine, "Norvik for Delphi 7", "DisplayName"), "Norvik for Delphi 7");
  EXPECT_EQ(Data(RegRoot::LocalMachine, "Norvik for Delphi 7", "UninstallString"), command);
  EXPECT_FALSE(registry_.OpenKey(RegRoot::CurrentUser, kUninstall, RegAccess::Read));
  EXPECT_EQ(settings.Root(), TRootOption::hkCurrentUser);
  EXPECT_FALSE(settings.Accessor().hasOpenKey());

  // Only the full edition writes a version.
  EXPECT_TRUE(settings.RegisterUninstall("Versioned", command, "2.1"));
  // A version of "2.1" adds a third value in the full edition only.
  EXPECT_EQ(Entry(RegRoot::LocalMachine, "Versioned").size(), GetParam() == SetupEdition::Full ? 3u : 2u);
}

// A write refusal on the Uninstall key under HKEY_LOCAL_MACHINE sends the entry to the same path
// under the current user, with no message. Afterwards PreviousRoot is hkLocalMachine, the root the
// call switched to before restoring.
TEST_P(UninstallEntry, FallsBackToTheCurrentUserWhenLocalMachineRefuses) {
  registry_.Refuse(RegRoot::LocalMachine, kUninstall, MemoryRegistry::kRefuseWrite);
  TRegistry settings(registry_, ui_, GetParam());
  EXPECT_TRUE(settings.RegisterUninstall("Norvik for BDS 2006", "\"C:\\Setup.exe\" /Remove", ""));
  EXPECT_TRUE(Entry(RegRoot::LocalMachine, "Norvik for BDS 2006").empty());
  EXPECT_EQ(Entry(RegRoot::CurrentUser, "Norvik for BDS 2006"),
            (std::vector<std::string>{"DisplayName", "UninstallString"}));
  EXPECT_EQ(Data(RegRoot::CurrentUser, "Norvik for BDS 2006", "UninstallString"), "\"C:\\Setup.exe\" /Remove");
  // The root before the call is back.
  EXPECT_EQ(settings.Root(), TRootOption::hkCurrentUser);
  EXPECT_EQ(settings.Accessor().root(), RegRoot::CurrentUser);
  EXPECT_EQ(settings.PreviousRoot(), TRootOption::hkLocalMachine);
  EXPECT_TRUE(ui_.messages().empty());
}

// When both roots refuse, the result is false and the root is still restored.
TEST_P(UninstallEntry, AnEntryThatCannotBeMadeAnywhereIsFalse) {
  registry_.Refuse(RegRoot::LocalMachine, kUninstall, MemoryRegistry::kRefuseWrite);
  registry_.Refuse(RegRoot::CurrentUser, kUninstall, MemoryRegistry::kRefuseWrite);
  TRegistry settings(registry_, ui_, GetParam());
  EXPECT_FALSE(settings.RegisterUninstall("Norvik for Delphi 7", "x /Remove", ""));
  EXPECT_EQ(settings.Root(), TRootOption::hkCurrentUser);
}

// Names that are empty or start with "\" must fail without writing into the Uninstall key, into
// the root key or into a "Norvik" key at the root. They must also not create the Uninstall key
// under the current user.
TEST_P(UninstallEntry, NeverWritesIntoTheUninstallKeyItself) {
  TRegistry settings(registry_, ui_, GetParam());
  for (const char* name : {"", "\\", "\\Norvik"}) {
    SCOPED_TRACE(std::string("name '") + name + "'");
    EXPECT_FALSE(settings.RegisterUninstall(name, "x /Remove", "1.0"));
    EXPECT_TRUE(ValueNames(registry_, RegRoot::LocalMachine, kUninstall).empty());
    EXPECT_TRUE(ValueNames(registry_, RegRoot::LocalMachine, "").empty());
    EXPECT_FALSE(registry_.OpenKey(RegRoot::CurrentUser, kUninstall, RegAccess::Read));
    EXPECT_FALSE(registry_.OpenKey(RegRoot::LocalMachine, "Norvik", RegAccess::Read));
  }
}

// The entry exists under both roots, and "Kept" exists under the current user. A section is opened
// first, to see whether removal leaves it open.
TEST_P(UninstallEntry, RemovalDeletesTheEntryFromBothRoots) {
  registry_.CreateKey(RegRoot::LocalMachine, std::string(kUninstall) + "\\Norvik for Delphi 7", RegAccess::All);
  registry_.CreateKey(RegRoot::CurrentUser, std::string(kUninstall) + "\\Norvik for Delphi 7", RegAccess::All);
  registry_.CreateKey(RegRoot::CurrentUser, std::string(kUninstall) + "\\Kept", RegAccess::All);
  TRegistry settings(registry_, ui_, GetParam());
  settings.SetSection("Delphi7");
  settings.OpenSection(true);

  // An empty name, or one that would name the Uninstall key itself, touches nothing.
  settings.UnregisterUninstall("");
  settings.UnregisterUninstall("\\");
  EXPECT_TRUE(settings.Accessor().hasOpenKey());
  EXPECT_TRUE(registry_.OpenKey(RegRoot::LocalMachine, std::string(kUninstall) + "\\Other", RegAccess::Read));

  // A real name deletes the entry from both roots and nothing else.
  settings.UnregisterUninstall("Norvik for Delphi 7");
  EXPECT_FALSE(registry_.OpenKey(RegRoot::LocalMachine, std::string(kUninstall) + "\\Norvik for Delphi 7",
                                 RegAccess::Read));
  EXPECT_FALSE(registry_.OpenKey(RegRoot::CurrentUser, std::string(kUninstall) + "\\Norvik for Delphi 7",
                                 RegAccess::Read));
  EXPECT_TRUE(registry_.OpenKey(RegRoot::LocalMachine, std::string(kUninstall) + "\\Other", RegAccess::Read));
  EXPECT_TRUE(registry_.OpenKey(RegRoot::CurrentUser, std::string(kUninstall) + "\\Kept", RegAccess::Read));
  EXPECT_EQ(settings.Root(), TRootOption::hkCurrentUser);
  // A missing entry is no error.
  settings.UnregisterUninstall("Norvik for Delphi 7");
  EXPECT_EQ(settings.Root(), TRootOption::hkCurrentUser);
}

// Runs the uninstall tests in both editions, named "Full" and "Classic".
INSTANTIATE_TEST_SUITE_P(Editions, UninstallEntry, testing::Values(SetupEdition::Full, SetupEdition::Classic),
                         [](const testing::TestParamInfo<SetupEdition>& info) {
                           return std::string(info.param == SetupEdition::Full ? "Full" : "Classic");
                         });

}  // namespace
