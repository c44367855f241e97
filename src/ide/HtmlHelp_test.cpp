// The HTML Help list of the releases from XE8 on: a .chm registered under Help\HtmlHelp1Files
// and taken out again exactly, on the model in memory and on the real registry.

#include <gtest/gtest.h>

#include "HtmlHelp.h"
#include "IdeReleases.h"
#include "IdeTestRegistry.h"
#include "LibraryInstall.h"
#include "ScriptedInteraction.h"
#include "SimulatedIde.h"
#include "TestSupport.h"

namespace {

using Strings = std::vector<std::string>;

class HtmlHelpList : public testing::TestWithParam<IdeTestRegistry::Kind> {
 protected:
  HtmlHelpList() : registry_(GetParam()) {}

  std::unique_ptr<TComponentInstall> Bind(const SimulatedIde& ide) {
    ide.Build(registry_.get());
    base_ = ide.baseKey();
    return std::make_unique<TComponentInstall>(registry_.get(), ui_, SetupEdition::Full, FindLaterIde(ide.language), RealDisk());
  }
  std::string Value(const std::string& name) {
    RegValue value;
    auto open = registry_.get().OpenKey(RegRoot::CurrentUser, base_ + "\\Help\\HtmlHelp1Files", RegAccess::Read);
    if (!open || open->QueryValue(name, &value) != RegStatus::Ok) return "<none>";
    return ValueAsAnsi(value);
  }
  void Set(const std::string& key, const std::string& name, const std::string& data) {
    registry_.get().CreateKey(RegRoot::CurrentUser, key, RegAccess::All)->SetValue(name, MakeAnsiString(data));
  }
  Strings Dump() { return KeyDump(registry_.get(), RegRoot::CurrentUser, base_); }

  IdeTestRegistry registry_;
  ScriptedInteraction ui_;
  TempDir temp_;
  std::string base_;
};

TEST(HtmlHelpReleases, FromXE8On) {
  MemoryRegistry registry;
  ScriptedInteraction ui;
  struct Case {
    const char* language;
    bool registers;
  } cases[] = {{"Delphi 2009", false}, {"Delphi XE6", false}, {"Delphi XE7", false}, {"Delphi XE8", true},
               {"Delphi 10.4", true},  {"Delphi 12", true},   {"Delphi 13", true}};
  for (const Case& c : cases) {
    TComponentInstall ide(registry, ui, SetupEdition::Full, FindLaterIde(c.language), RealDisk());
    EXPECT_EQ(HtmlHelp(ide).Supported(), c.registers) << c.language;
  }
  TComponentInstall bds2006(registry, ui, SetupEdition::Full, "BDS", 2006, RealDisk());
  EXPECT_FALSE(HtmlHelp(bds2006).Supported());
}

// The keys below the user's key that are missing are made, and the removal takes the value and
// exactly those keys away again.
TEST_P(HtmlHelpList, RegisteredAndTakenOutWithTheKeysItMade) {
  struct Case {
    const char* name;
    bool help, list;  // which keys are there before
    const char* toMake;
  } cases[] = {
      {"neither key", false, false, "\\Help"},
      {"Help only", true, false, "\\Help\\HtmlHelp1Files"},
      {"both", true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    registry_.get().DeleteTree(RegRoot::CurrentUser, "SOFTWARE");
    auto ide = Bind(Delphi12(temp_.path(), false));
    if (c.help) Set(base_ + "\\Help", "Language", "EN");
    if (c.list) Set(base_ + "\\Help\\HtmlHelp1Files", "Other Vendor", "C:\\Other\\Other.chm");
    const Strings before = Dump();
    const std::string made = HtmlHelp(*ide).KeyToMake();
    EXPECT_EQ(made, c.toMake);
    EXPECT_EQ(HtmlHelp(*ide).Register("Pelmora", "C:\\Norvik\\Help\\Pelmora.chm").kind, IdeChange::Done);
    EXPECT_EQ(Value("Pelmora"), "C:\\Norvik\\Help\\Pelmora.chm");
    HtmlHelp(*ide).Unregister("Pelmora", "c:\\norvik\\help\\pelmora.chm", made);
    EXPECT_EQ(Dump(), before);
  }
}

// A value that names another file now is not ours: it stays, and so does its key.
TEST_P(HtmlHelpList, AValueNamingAnotherFileStays) {
  auto ide = Bind(Delphi13(temp_.path()));
  const std::string made = HtmlHelp(*ide).KeyToMake();
  ASSERT_EQ(HtmlHelp(*ide).Register("Pelmora", "C:\\Norvik\\Help\\Pelmora.chm").kind, IdeChange::Done);
  Set(base_ + "\\Help\\HtmlHelp1Files", "Pelmora", "D:\\Newer\\Pelmora.chm");
  HtmlHelp(*ide).Unregister("Pelmora", "C:\\Norvik\\Help\\Pelmora.chm", made);
  EXPECT_EQ(Value("Pelmora"), "D:\\Newer\\Pelmora.chm");
}

// The title ours is listed under: its own while free or already ours, else the first free
// "<title> (n)"; another product's value is never taken over.
TEST_P(HtmlHelpList, AnotherProductsTitleIsNeverTakenOver) {
  const std::string ours = "C:\\Norvik\\Help\\Pelmora.chm";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> values;  // title, path there before
    const char* expected;
  } cases[] = {
      {"no list", {}, "Pelmora"},
      {"free", {{"Other Vendor", "C:\\Other\\Other.chm"}}, "Pelmora"},
      {"ours already, in another case", {{"PELMORA", "c:\\norvik\\help\\pelmora.chm"}}, "Pelmora"},
      {"another product's", {{"Pelmora", "C:\\Other\\Pelmora.chm"}}, "Pelmora (2)"},
      {"two others", {{"Pelmora", "C:\\Other\\Pelmora.chm"}, {"Pelmora (2)", "D:\\Pelmora.chm"}}, "Pelmora (3)"},
      {"ours second", {{"Pelmora", "C:\\Other\\Pelmora.chm"}, {"Pelmora (2)", ours}}, "Pelmora (2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    registry_.get().DeleteTree(RegRoot::CurrentUser, "SOFTWARE");
    auto ide = Bind(Delphi12(temp_.path(), false));
    for (const auto& value : c.values) Set(base_ + "\\Help\\HtmlHelp1Files", value.first, value.second);
    EXPECT_EQ(HtmlHelp(*ide).TitleFor("Pelmora", ours), c.expected);
  }
}

// Nothing is written for a release without the list, or one that was never started: the IDE's
// own key is never made.
TEST_P(HtmlHelpList, NothingWrittenWhereTheIdeTakesNone) {
  SimulatedIde fresh = Delphi12(temp_.path(), false);
  fresh.started = false;
  auto never = Bind(fresh);
  EXPECT_EQ(HtmlHelp(*never).Register("Pelmora", "C:\\Norvik\\Help\\Pelmora.chm").kind, IdeChange::LeftAlone);
  EXPECT_TRUE(Dump().empty());

  auto xe2 = Bind(DelphiXE2(temp_.path()));
  const Strings before = Dump();
  EXPECT_EQ(HtmlHelp(*xe2).Register("Pelmora", "C:\\Norvik\\Help\\Pelmora.chm").kind, IdeChange::LeftAlone);
  EXPECT_EQ(Dump(), before);
}

INSTANTIATE_TEST_SUITE_P(Backends, HtmlHelpList, testing::Values(IdeTestRegistry::kMemory, IdeTestRegistry::kReal),
                         [](const testing::TestParamInfo<IdeTestRegistry::Kind>& info) {
                           return std::string(IdeTestRegistry::Name(info.param));
                         });

}  // namespace
