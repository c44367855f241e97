// Known Packages and the component palette. The order of the palette pages is asked of the
// model in memory only (Wine enumerates values sorted by name); that a key is left untouched
// is asked of both backends.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "ForwardingRegistry.h"
#include "IdeTestRegistry.h"
#include "KnownPackages.h"
#include "LibraryInstall.h"
#include "Palette.h"
#include "ScriptedInteraction.h"

namespace {

// The Palette key that the Delphi 7 installations bound below act on; the tests write pages
// straight into it and read them back.
const char kPalette[] = "SOFTWARE\\Borland\\Delphi\\7.0\\Palette";
// Where the product keeps a reorder's backup.
const char kBackup[] = "Software\\Calderix\\Norvik\\Install\\Delphi7\\Palette Backup";

using Entries = std::vector<std::pair<std::string, RegValue>>;

// Reads every value of the key under HKEY_CURRENT_USER by index until EnumValue stops returning
// Ok. A missing key gives an empty list, so an absent key and an empty one compare alike. The
// order is the backend's enumeration order, which the order checks depend on.
Entries ReadEntries(Registry& registry, const std::string& path) {
  Entries entries;
  auto key = registry.OpenKey(RegRoot::CurrentUser, path, RegAccess::Read);
  std::string name;
  RegValue value;
  for (uint32_t i = 0; key && key->EnumValue(i, &name, &value) == RegStatus::Ok; ++i) entries.emplace_back(name, value);
  return entries;
}

// Just the value names, in the order they were read, for comparing page order without comparing
// data.
std::vector<std::string> NamesOf(const Entries& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.first);
  return names;
}

// Creates the key when missing and sets the values in the given order. On the model in memory that
// order is also the order ReadEntries later enumerates.
void WriteEntries(Registry& registry, const std::string& path, const Entries& entries) {
  auto key = registry.CreateKey(RegRoot::CurrentUser, path, RegAccess::All);
  for (const auto& entry : entries) key->SetValue(entry.first, entry.second);
}

// Pages as an IDE holds them, with one value of another kind, which must keep its kind.
Entries StandardPages() {
  // Data Controls sits at index 1 and X last at index 4, and KeepsKindsWhileMoving rotates by
  // these positions. Win32 is an expandable string and Win32.Hidden is binary, so any move that
  // rewrites them as plain strings shows up.
  return {{"Standard", MakeAnsiString("StdCtrls.TButton;StdCtrls.TEdit;")},
          {"Data Controls", MakeAnsiString("DBGrids.TDBGrid;")},
          {"Win32", MakeAnsiString("ComCtrls.TTreeView;", kRegExpandSz)},
          {"Win32.Hidden", MakeBinary("\x01\x02", 2)},
          {"X", MakeAnsiString("Pelmora.TPelmoraGrid;")}};
}

std::string StoredPage(Registry& registry, const std::string& page) {
  RegValue value;
  auto key = registry.OpenKey(RegRoot::CurrentUser, kPalette, RegAccess::Read);
  if (!key || key->QueryValue(page, &value) != RegStatus::Ok) return "<none>";
  return ValueAsAnsi(value);
}

// Runs each test once on the model in memory and once on the real registry. Each test gets a fresh
// registry of that kind.
class PaletteOnBackend : public testing::TestWithParam<IdeTestRegistry::Kind> {
 protected:
  PaletteOnBackend() : registry_(GetParam()) {}
  IdeTestRegistry registry_;
  ScriptedInteraction ui_;
};

TEST_P(PaletteOnBackend, AddToPaletteQualifiesAndAppends) {
  // Each case gives the release, the class, the page's data before (or no page), and the data
  // expected after. For example, TPelmoraDataSet on Delphi 7 is expected as
  // "PelmoraData.TPelmoraDataSet;", while the same class on Delphi 5 is expected bare as
  // "TPelmoraDataSet;".
  struct Case {
    const char* ide;
    int32_t version;
    const char* className;
    const char* before;  // nullptr: the page does not exist yet
    const char* after;
  } cases[] = {
      {"Delphi", 7, "TPelmoraDataSet", nullptr, "PelmoraData.TPelmoraDataSet;"},
      {"Delphi", 7, "TPelmoraNavigator", nullptr, "PelmoraNavigator.TPelmoraNavigator;"},
      {"Delphi", 6, "tpelmoraGrid", nullptr, "Pelmora.tpelmoraGrid;"},
      {"Delphi", 5, "TPelmoraDataSet", nullptr, "TPelmoraDataSet;"},
      {"BCB", 6, "TPelmoraNavigator", nullptr, "PelmoraNavigator.TPelmoraNavigator;"},
      {"BDS", 2006, "TPelmoraDataSet", nullptr, "PelmoraData.TPelmoraDataSet;"},
      {"Delphi", 7, "TOther", nullptr, "TOther;"},
      {"Delphi", 7, "NorvikUnit.TPelmoraGrid", nullptr, "NorvikUnit.TPelmoraGrid;"},
      // The page's own form: no ";" at its end, blanks around it.
      {"Delphi", 7, "TOther", "A.TOne;B.TTwo", "A.TOne;B.TTwo;TOther;"},
      {"Delphi", 7, "TOther", "  A.TOne; \t ", "A.TOne;TOther;"},
      {"Delphi", 7, "TOther", "", "TOther;"},
      // Present already, also as part of a longer name and in another case: nothing is written.
      {"Delphi", 7, "TPelmoraDataSet", "pelmoradata.tpelmoradataset;", "pelmoradata.tpelmoradataset;"},
      {"Delphi", 7, "TPelmoraGrid", "Pelmora.TPelmoraGridEx; ", "Pelmora.TPelmoraGridEx; "},
      {"Delphi", 7, "", "A.TOne", "A.TOne"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ide) + " " + std::to_string(c.version) + " " + c.className + " on '" +
                 (c.before ? c.before : "<none>") + "'");
    // A new installation for each case, because the release changes the key and the unit prefix
    // expected.
    TComponentInstall ide(registry_.get(), ui_, SetupEdition::Full, c.ide, c.version, RealDisk());
    const std::string palette = ide.FullKey("\\Palette");
    // The page key is emptied first so that no case sees a page left by the one before.
    registry_.get().DeleteTree(RegRoot::CurrentUser, palette);
    auto key = registry_.get().CreateKey(RegRoot::CurrentUser, palette, RegAccess::All);
    // With before null no value is written, so Add has to make the page itself.
    if (c.before) key->SetValue("Norvik", MakeAnsiString(c.before));
    // Add is expected to report success in every case, including the empty class name and a class
    // already listed, where nothing is written.
    EXPECT_TRUE(Palette(ide).Add("Norvik", c.className));
    RegValue stored;
    // The conditional applies to the whole "||": the value must exist when a class was given or
    // the page existed before. No case has both empty, so every case here expects Ok.
    ASSERT_EQ(key->QueryValue("Norvik", &stored), c.className[0] || c.before ? RegStatus::Ok : RegStatus::NotFound);
    EXPECT_EQ(ValueAsAnsi(stored), c.after);
    // The stored kind is a plain string in every case, also for a page Add created.
    EXPECT_EQ(stored.type, kRegSz);
    // A second call finds the class.
    EXPECT_TRUE(Palette(ide).Add("Norvik", c.className));
    // Reading the page again after the second Add must give the same value, kind included: a
    // repeated Add changes nothing.
    RegValue again;
    key->QueryValue("Norvik", &again);
    EXPECT_EQ(again, stored);
  }
}

// A page longer than 10000 characters must be read and written back whole, with the new class
// appended at its end.
TEST_P(PaletteOnBackend, AddToPaletteAppendsToALongPageWhole) {
  std::string classes;
  while (classes.size() < 10000) classes += "Unit" + std::to_string(classes.size()) + ".TComponent;";
  WriteEntries(registry_.get(), kPalette, {{"Norvik", MakeAnsiString(classes)}});
  TComponentInstall ide(registry_.get(), ui_, SetupEdition::Full, "Delphi", 7, RealDisk());
  EXPECT_TRUE(Palette(ide).Add("Norvik", "TPelmoraGrid"));
  EXPECT_EQ(StoredPage(registry_.get(), "Norvik"), classes + "Pelmora.TPelmoraGrid;");
}

// A page that is binary or a DWORD is not text: Add reports false and leaves both values, with
// their kinds and data, unchanged.
TEST_P(PaletteOnBackend, AddToPaletteHoldsThePageWhenItIsNotText) {
  const RegValue binary = MakeBinary("\x41\x42\x00\x43", 4);
  WriteEntries(registry_.get(), kPalette, {{"Norvik", binary}, {"Counted", MakeDword(3)}});
  TComponentInstall ide(registry_.get(), ui_, SetupEdition::Full, "Delphi", 7, RealDisk());
  EXPECT_FALSE(Palette(ide).Add("Norvik", "TPelmoraGrid"));
  EXPECT_FALSE(Palette(ide).Add("Counted", "TPelmoraGrid"));
  Entries after = ReadEntries(registry_.get(), kPalette);
  // Exactly two values remain: neither a text copy nor a new value was added next to them.
  ASSERT_EQ(after.size(), 2u);
  for (const auto& entry : after) EXPECT_EQ(entry.second, entry.first == "Norvik" ? binary : MakeDword(3));
}

// With neither the Palette key nor the Known Packages key present, Add still returns true while
// Register returns false, and neither creates its key.
TEST_P(PaletteOnBackend, MissingKeysAreNotCreated) {
  TComponentInstall ide(registry_.get(), ui_, SetupEdition::Full, "Delphi", 7, RealDisk());
  EXPECT_TRUE(Palette(ide).Add("Norvik", "TPelmoraGrid"));
  // Nothing was written, and the result says so: the IDE would not know the package.
  EXPECT_FALSE(KnownPackages(ide).Register("$(DELPHI)\\Projects\\Bpl\\Norvik70.bpl", "Norvik Components"));
  EXPECT_FALSE(registry_.get().OpenKey(RegRoot::CurrentUser, kPalette, RegAccess::Read));
  EXPECT_FALSE(registry_.get().OpenKey(RegRoot::CurrentUser, ide.FullKey("\\Known Packages"), RegAccess::Read));
}

// An empty path returns true without writing. Registering the same path twice replaces the
// description instead of adding a second value.
TEST_P(PaletteOnBackend, RegisterPackageNamesTheValueByThePath) {
  TComponentInstall ide(registry_.get(), ui_, SetupEdition::Full, "Delphi", 7, RealDisk());
  const std::string known = ide.FullKey("\\Known Packages");
  WriteEntries(registry_.get(), known, {{"$(DELPHI)\\Bin\\dclstd70.bpl", MakeAnsiString("Borland Standard Components")}});
  EXPECT_TRUE(KnownPackages(ide).Register("", "nothing"));
  EXPECT_TRUE(KnownPackages(ide).Register("$(DELPHI)\\Projects\\Bpl\\Norvik70.bpl", "Old description"));
  EXPECT_TRUE(KnownPackages(ide).Register("$(DELPHI)\\Projects\\Bpl\\Norvik70.bpl", "Norvik Components"));
  Entries after = ReadEntries(registry_.get(), known);
  // The IDE's own entry and one entry named by the path, which holds the later description.
  ASSERT_EQ(after.size(), 2u);
  for (const auto& entry : after)
    if (entry.first != "$(DELPHI)\\Bin\\dclstd70.bpl") {
      EXPECT_EQ(entry.first, "$(DELPHI)\\Projects\\Bpl\\Norvik70.bpl");
      EXPECT_EQ(ValueAsAnsi(entry.second), "Norvik Components");
    }
}

// In each case the page or Data Controls is missing, or there is nothing to move, so PlacePage
// must leave the key exactly as it was.
TEST_P(PaletteOnBackend, PlacePalettePageLeavesTheKeyAloneUnlessBothPagesAreThere) {
  struct Case {
    const char* why;
    Entries pages;
    const char* page;
  } cases[] = {
      {"page missing", StandardPages(), "Norvik"},
      {"empty page", StandardPages(), ""},
      {"no Data Controls",
       {{"Standard", MakeAnsiString("A;")}, {"Win32", MakeAnsiString("B;")}, {"X", MakeAnsiString("C;")}},
       "X"},
      {"Data Access",
       {{"Data Access", MakeAnsiString("A;")}, {"Standard", MakeAnsiString("B;")},
        {"Data Controls", MakeAnsiString("C;")}, {"Win32", MakeAnsiString("D;")}},
       "Data Access"},
      {"data access, any case",
       {{"Data Access", MakeAnsiString("A;")}, {"Standard", MakeAnsiString("B;")},
        {"Data Controls", MakeAnsiString("C;")}, {"Win32", MakeAnsiString("D;")}},
       "dAtA aCcEsS"},
      {"one page only", {{"Data Controls", MakeAnsiString("C;")}}, "Data Controls"},
      {"the page is Data Controls itself",
       {{"Data Controls", MakeAnsiString("C;")}, {"Win32", MakeAnsiString("D;")}}, "Data Controls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case starts from a key holding only its own pages.
    registry_.get().DeleteTree(RegRoot::CurrentUser, kPalette);
    WriteEntries(registry_.get(), kPalette, c.pages);
    // The key is read back rather than compared to c.pages, so that the comparison uses the
    // backend's own enumeration order.
    Entries before = ReadEntries(registry_.get(), kPalette);
    TComponentInstall ide(registry_.get(), ui_, SetupEdition::Full, "Delphi", 7, RealDisk());
    Palette(ide).PlacePage(c.page, kBackup);
    EXPECT_EQ(ReadEntries(registry_.get(), kPalette), before);
  }
}

// The page is named "x" in lower case. Since the real backend may list values in its own order,
// only each value's data and kind are checked by name, not the order.
TEST_P(PaletteOnBackend, PlacePalettePageKeepsEveryValue) {
  WriteEntries(registry_.get(), kPalette, StandardPages());
  TComponentInstall ide(registry_.get(), ui_, SetupEdition::Full, "Delphi", 7, RealDisk());
  Palette(ide).PlacePage("x", kBackup);
  Entries after = ReadEntries(registry_.get(), kPalette);
  Entries expected = StandardPages();
  ASSERT_EQ(after.size(), expected.size());
  for (const auto& entry : expected) {
    SCOPED_TRACE(entry.first);
    // Found by exact name, so a page renamed in the move counts as lost.
    auto found = std::find_if(after.begin(), after.end(), [&](const auto& e) { return e.first == entry.first; });
    ASSERT_NE(found, after.end());
    EXPECT_EQ(found->second, entry.second);
  }
}

// Test names take the backend's name, so a failure shows which registry it ran on.
INSTANTIATE_TEST_SUITE_P(Backends, PaletteOnBackend,
                         testing::Values(IdeTestRegistry::kMemory, IdeTestRegistry::kReal),
                         [](const testing::TestParamInfo<IdeTestRegistry::Kind>& info) {
                           return std::string(IdeTestRegistry::Name(info.param));
                         });

// The order is checked on the model in memory only. Both the page and "Data Controls" are matched
// ignoring case: page "X" finds "x" after "data controls", and the value keeps its own spelling.
TEST(PlacePalettePage, MovesThePageRightAfterDataControls) {
  struct Case {
    std::vector<const char*> before;
    const char* page;
    std::vector<const char*> after;
  } cases[] = {
      {{"Standard", "Data Controls", "Win32", "X"}, "X", {"Standard", "Data Controls", "X", "Win32"}},
      {{"X", "Standard", "Data Controls", "Win32"}, "X", {"Standard", "Data Controls", "X", "Win32"}},
      {{"Standard", "DATA CONTROLS", "X", "Win32"}, "X", {"Standard", "DATA CONTROLS", "X", "Win32"}},
      {{"Standard", "data controls", "Win32", "System", "x"}, "X",
       {"Standard", "data controls", "x", "Win32", "System"}},
      {{"Data Controls", "X"}, "X", {"Data Controls", "X"}},
      {{"X", "Data Controls"}, "X", {"Data Controls", "X"}},
  };
  for (const Case& c : cases) {
    // Trace label: the page and the first page of the case.
    SCOPED_TRACE(std::string("page ") + c.page + " after " + c.before.front());
    MemoryRegistry registry;
    ScriptedInteraction ui;
    Entries pages;
    // Each page's data is its name plus ".TClass;", so after the move every value can be checked
    // against its own name.
    for (const char* name : c.before) pages.emplace_back(name, MakeAnsiString(std::string(name) + ".TClass;"));
    // An unnamed default value is put next to the pages; the move must carry it along like any
    // page.
    pages.emplace_back("", MakeAnsiString("default value"));
    WriteEntries(registry, kPalette, pages);
    TComponentInstall ide(registry, ui, SetupEdition::Full, "Delphi", 7, RealDisk());
    Palette(ide).PlacePage(c.page, kBackup);
    Entries after = ReadEntries(registry, kPalette);
    std::vector<std::string> names = NamesOf(after);
    // The unnamed default value is kept too; where it ends up does not matter to the IDE.
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    EXPECT_EQ(names, std::vector<std::string>(c.after.begin(), c.after.end()));
    for (const auto& entry : after)
      EXPECT_EQ(ValueAsAnsi(entry.second), entry.first.empty() ? "default value" : entry.first + ".TClass;");
    // As many values as were written: none lost, none doubled.
    EXPECT_EQ(after.size(), pages.size());
  }
}

TEST(PlacePalettePage, KeepsKindsWhileMoving) {
  MemoryRegistry registry;
  ScriptedInteraction ui;
  WriteEntries(registry, kPalette, StandardPages());
  TComponentInstall ide(registry, ui, SetupEdition::Full, "Delphi", 7, RealDisk());
  Palette(ide).PlacePage("X", kBackup);
  Entries expected = StandardPages();
  // Moves X from index 4 to index 2, giving Standard, Data Controls, X, Win32, Win32.Hidden. Win32
  // and Win32.Hidden shift behind X and keep their kinds.
  std::rotate(expected.begin() + 2, expected.begin() + 4, expected.end());
  EXPECT_EQ(ReadEntries(registry, kPalette), expected);
}

TEST(PlacePalettePage, AKeyThatRefusesWritingStaysAsItWas) {
  MemoryRegistry registry;
  ScriptedInteraction ui;
  WriteEntries(registry, kPalette, StandardPages());
  // The model refuses writes to the Palette key, so any delete or rewrite there fails.
  registry.Refuse(RegRoot::CurrentUser, kPalette, MemoryRegistry::kRefuseWrite);
  TComponentInstall ide(registry, ui, SetupEdition::Full, "Delphi", 7, RealDisk());
  Palette(ide).PlacePage("X", kBackup);
  EXPECT_EQ(ReadEntries(registry, kPalette), StandardPages());
}

// Enumeration fails partway, so the page list cannot be read whole, and PlacePage must not touch
// the key.
TEST(PlacePalettePage, AValueThatCannotBeReadLeavesTheKeyUntouched) {
  MemoryRegistry memory;
  WriteEntries(memory, kPalette, StandardPages());
  // Forwards every call to memory unless a hook returns a status of its own.
  ForwardingRegistry registry(memory);
  registry.onEnumValue = [](const RegCall& call) -> std::optional<RegStatus> {
    // Index 3 is Win32.Hidden in the creation order that WriteEntries used on the model.
    if (call.index == 3) return RegStatus::Failed;
    return std::nullopt;
  };
  ScriptedInteraction ui;
  TComponentInstall ide(registry, ui, SetupEdition::Full, "Delphi", 7, RealDisk());
  Palette(ide).PlacePage("X", kBackup);
  // Read from memory directly, past the hook, to see the real state.
  EXPECT_EQ(ReadEntries(memory, kPalette), StandardPages());
}

// Counts only writes of "Win32". The first is its copy into the backup, the second its write back
// into the palette, and only that second write fails.
TEST(PlacePalettePage, AFailedWriteIsRepairedAndStopsTheMove) {
  MemoryRegistry memory;
  WriteEntries(memory, kPalette, StandardPages());
  ForwardingRegistry registry(memory);
  // The first write of Win32 into the palette fails once (its first write of all is the copy
  // into the backup key); the value is written again and nothing after it moves.
  int writesOfWin32 = 0;
  int setFailures = 0;
  registry.onSetValue = [&](const RegCall& call) -> std::optional<RegStatus> {
    // The counter keeps rising for the repair write (the third), which is then forwarded.
    if (call.name != "Win32" || ++writesOfWin32 != 2) return std::nullopt;
    ++setFailures;
    return RegStatus::Failed;
  };
  ScriptedInteraction ui;
  TComponentInstall ide(registry, ui, SetupEdition::Full, "Delphi", 7, RealDisk());
  Palette(ide).PlacePage("X", kBackup);
  // The hook fired exactly once, so the failing write really happened.
  EXPECT_EQ(setFailures, 1);
  Entries after = ReadEntries(memory, kPalette);
  // X and Win32 were rewritten, X first, with Win32 put back after its failed write. Win32.Hidden
  // was not reached and keeps its place before them.
  EXPECT_EQ(NamesOf(after), (std::vector<std::string>{"Standard", "Data Controls", "Win32.Hidden", "X", "Win32"}));
  Entries expected = StandardPages();
  for (const auto& entry : expected) {
    SCOPED_TRACE(entry.first);
    auto found = std::find_if(after.begin(), after.end(), [&](const auto& e) { return e.first == entry.first; });
    ASSERT_NE(found, after.end());
    EXPECT_EQ(found->second, entry.second);
  }
  // The run stopped with its backup where it was told to keep it, none in the IDE's key.
  EXPECT_EQ(NamesOf(ReadEntries(memory, kBackup)), (std::vector<std::string>{"X", "Win32"}));
  std::vector<std::string> subkeys;
  // No subkey, such as the older "Setup Backup", was made in the IDE's Palette key.
  memory.OpenKey(RegRoot::CurrentUser, kPalette, RegAccess::Read)->SubKeyNames(&subkeys);
  EXPECT_TRUE(subkeys.empty());
}

// A run cut short between deleting a page and writing it again leaves the page in its backup
// only; the next removal puts it back with its kind, from the product's backup and from the one
// an earlier build kept in the Palette key, and deletes both backups. Pages the palette has
// keep their data.
TEST(RestorePalettePages, PutsBackWhatThePaletteLacksFromEitherBackup) {
  MemoryRegistry registry;
  ScriptedInteraction ui;
  Entries pages = StandardPages();
  // Standard, Data Controls and Win32.Hidden are kept; Win32 and X exist only in the backups.
  WriteEntries(registry, kPalette, {pages[0], pages[1], pages[3]});  // Win32 and X lost
  // The product backup holds X with its own data and a stale Standard. Standard is already in the
  // palette, so its current data must win.
  WriteEntries(registry, kBackup, {{"X", pages[4].second}, {"Standard", MakeAnsiString("an older list")}});
  // The older backup holds Win32 as an expandable string, which must come back with that kind.
  WriteEntries(registry, std::string(kPalette) + "\\Setup Backup", {pages[2]});
  TComponentInstall ide(registry, ui, SetupEdition::Full, "Delphi", 7, RealDisk());
  Palette(ide).RestorePages(kBackup);
  Entries after = ReadEntries(registry, kPalette);
  // Both lists are sorted by name because restored pages may land anywhere; the comparison then
  // covers names, data and kinds.
  std::sort(after.begin(), after.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  EXPECT_EQ(after, pages);
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, kBackup, RegAccess::Read));
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, std::string(kPalette) + "\\Setup Backup", RegAccess::Read));
}

}  // namespace

// Trimmed entries are compared ignoring case after the first full stop, and the list is joined
// again without empty entries or a trailing ";". For example, "TButton;MyUnit.TMyGrid;;TEdit;"
// without TMyGrid gives "TButton;TEdit". "A.B.TMyGrid" compares as "B.TMyGrid" and stays.
TEST(RemoveClassFromList, RemovesEveryEntryOfTheClassWithOrWithoutUnit) {
  struct Case {
    const char* list;
    const char* className;
    bool removed;
    const char* result;
  } cases[] = {
      {"TButton;MyUnit.TMyGrid;;TEdit;", "TMyGrid", true, "TButton;TEdit"},
      {"TButton;MyUnit.TMyGrid;;TEdit;", "tmygrid", true, "TButton;TEdit"},
      {"TMyGrid;Grids.TMyGrid; TMyGrid ", "TMyGrid", true, ""},
      {" TButton ; TMyGrid ;TEdit", "TMyGrid", true, "TButton;TEdit"},
      // Only the text after the first full stop is compared.
      {"A.B.TMyGrid;TMyGrid", "TMyGrid", true, "A.B.TMyGrid"},
      // No match: the page is left exactly as it was, empty entries and all.
      {"TButton;;TEdit;", "TMyGrid", false, "TButton;;TEdit;"},
      {"TButton;MyUnit.TMyGridEx;TMyGrid2", "TMyGrid", false, "TButton;MyUnit.TMyGridEx;TMyGrid2"},
      {"", "TMyGrid", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " - " + c.className);
    std::string list = c.list;
    EXPECT_EQ(RemoveClassFromList(list, c.className), c.removed);
    EXPECT_EQ(list, c.result);
  }
}
