// Every registry value the program reads, stored with a kind it does not expect (a number,
// binary data, a string list), empty, or larger than 64 KB: start-up, installation and removal
// run through, and no such value is written back shortened. The IDE's values must come out of
// the three runs exactly as they went in; the setup's own values are either left alone or
// replaced by a value of the program's own kind (a new log, new choices).

#include <gtest/gtest.h>
#include <windows.h>

#include "MainUnit.h"
#include "MemoryRegistry.h"
#include "MemorySetupView.h"
#include "ScriptedInteraction.h"
#include "SimulatedIde.h"
#include "TestSupport.h"

namespace {

const char kChoices[] = "software\\Calderix\\Norvik\\Install\\Delphi7";
const char kLog[] = "software\\Calderix\\Norvik\\Install\\Delphi7\\Log";

std::string BigPathList() {
  std::string list;
  for (int i = 0; list.size() < 70000; ++i) list += (i ? ";C:\\Lib\\Folder" : "C:\\Lib\\Folder") + std::to_string(i);
  return list;
}

std::string BigClassList() {
  std::string list;
  for (int i = 0; list.size() < 70000; ++i) list += (i ? ";TClass" : "TClass") + std::to_string(i);
  return list;
}

struct Kind {
  const char* name;
  RegValue (*make)(const std::string& bigText);
};

const Kind kKinds[] = {
    {"a number", [](const std::string&) { return MakeDword(0x00430043); }},
    {"binary data", [](const std::string&) { return MakeBinary("C:\\X\0\x01", 6); }},
    {"a string list", [](const std::string&) { return MakeAnsiString(std::string("C:\\A\0C:\\B\0", 10), kRegMultiSz); }},
    {"empty text", [](const std::string&) { return MakeAnsiString(""); }},
    {"empty binary", [](const std::string&) { return MakeBinary("", 0); }},
    {"text over 64 KB", [](const std::string& big) { return MakeAnsiString(big); }},
    {"binary over 64 KB", [](const std::string& big) { return MakeBinary(big.data(), big.size()); }},
};

struct Place {
  RegRoot root;
  std::string key;  // below the IDE's base key when it begins with "\"
  std::string name;
  bool ides;  // the IDE's own value: must come out unchanged
  bool classes;  // a palette page: its big form is a class list
};

const Place kPlaces[] = {
    {RegRoot::LocalMachine, "", "RootDir", true, false},
    {RegRoot::CurrentUser, "\\Library", "Search Path", true, false},
    {RegRoot::CurrentUser, "\\Library", "Browsing Path", true, false},
    {RegRoot::CurrentUser, "\\Library", "Package DPL Output", true, false},
    {RegRoot::CurrentUser, "\\Library", "Package DCP Output", true, false},
    {RegRoot::CurrentUser, "\\Palette", "Norvik", true, true},
    {RegRoot::CurrentUser, "\\Palette", "Data Controls", true, true},
    {RegRoot::CurrentUser, "\\Palette", "Standard", true, true},
    {RegRoot::CurrentUser, "\\Known Packages", "$(DELPHI)\\Bin\\dclstd70.bpl", true, false},
    {RegRoot::CurrentUser, kChoices, "SetupPalette", false, false},
    {RegRoot::CurrentUser, kChoices, "SetupUnit", false, false},
    {RegRoot::CurrentUser, kChoices, "SetupUnitPath", false, false},
    {RegRoot::CurrentUser, kLog, "SourceDir", false, false},
    {RegRoot::CurrentUser, kLog, "FileCount", false, false},
    {RegRoot::CurrentUser, kLog, "File1", false, false},
    {RegRoot::CurrentUser, kLog, "SearchPath", false, false},
    {RegRoot::CurrentUser, kLog, "ComponentCount", false, false},
    {RegRoot::CurrentUser, "Software\\Calderix\\Tavrel", "dll", false, false},
};

class RegistryKinds : public testing::Test {
 protected:
  void SetUp() override {
    WriteTextFile(medium + "\\Setup.ini",
                  "Component=Norvik\r\nLanguage=Delphi 7\r\nRegistrySection=Norvik\\Install\r\n"
                  "[REGISTER]\r\nCOMPONENT=TPelmoraGrid\r\nPACKAGE=dclPelmoraD7.bpl Norvik\r\n");
    WriteTextFile(medium + "\\Package\\dclPelmoraD7.bpl", "package");
    WriteTextFile(medium + "\\Units\\PelmoraGrid.dcu", "unit");
    WriteTextFile(medium + "\\Source\\PelmoraGrid.pas", "source");
  }
  TempDir temp;
  std::string medium = temp / "Medium";
  std::string target = temp / "Norvik";
  const std::string bigPaths = BigPathList();
  const std::string bigClasses = BigClassList();
};

TEST_F(RegistryKinds, StartInstallAndRemoveOverValuesOfEveryKindKeepThemWhole) {
  for (const Place& place : kPlaces) {
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(place.name + " as " + kind.name);
      MemoryRegistry registry;
      SimulatedIde ide = Delphi7(temp / "IDE");
      ide.Build(registry);
      std::string key = place.key.empty() || place.key[0] == '\\' ? ide.baseKey() + place.key : place.key;
      const RegValue stored = kind.make(place.classes ? bigClasses : bigPaths);
      registry.CreateKey(place.root, key, RegAccess::All)->SetValue(place.name, stored);

      ScriptedInteraction ui;
      {
        MemorySetupView view;
        TSetupForm form({registry, RealDisk(), ui}, view, SetupEdition::Full, medium + "\\Setup.exe");
        ASSERT_TRUE(form.FormCreate());
        for (Category category : {Category::Package, Category::Unit, Category::Source})
          view.SetPathText(category, target + "\\" + InfoOf(category).sourceFolder);
        view.SetPaletteText("Norvik");
        form.OKBtnClick();
        ASSERT_EQ(view.CurrentPage(), SetupPage::Finish);
        ASSERT_NE(view.FinishText().find("Installing Norvik for Delphi 7"), std::string::npos);
      }
      {
        ui.QueueAnswers({MessageAnswer::Yes, MessageAnswer::Ok});  // the question, then the report
        MemorySetupView view;
        RunMode removal;
        removal.remove = true;
        TSetupForm form({registry, RealDisk(), ui}, view, SetupEdition::Full, medium + "\\Setup.exe", removal);
        EXPECT_FALSE(form.FormCreate());
      }
      EXPECT_FALSE(FileExists(target + "\\Units\\PelmoraGrid.dcu"));

      RegValue after;
      auto open = registry.OpenKey(place.root, key, RegAccess::Read);
      RegStatus status = open ? open->QueryValue(place.name, &after) : RegStatus(RegStatus::NotFound);
      if (place.ides) {
        ASSERT_EQ(status, RegStatus::Ok);
        EXPECT_EQ(after.type, stored.type);
        EXPECT_EQ(after.data.size(), stored.data.size());
        EXPECT_TRUE(after.data == stored.data);
      } else if (status == RegStatus::Ok && !(after == stored)) {
        // Replaced by the run's own value, never by a cut copy of the stored one.
        EXPECT_TRUE(after.type == kRegSz || after.type == kRegDword) << after.type;
        EXPECT_LT(after.data.size(), 70000u);
      }
      RemoveTree(temp / "IDE");
      RemoveTree(target);
    }
  }
}

}  // namespace
