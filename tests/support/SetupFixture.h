#pragma once
// A medium folder with a settings file and category folders, a simulated IDE, and the setup
// page's logic started over the memory registry, the scripted user and the in-memory view.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AnsiText.h"
#include "MainUnit.h"
#include "MemoryRegistry.h"
#include "MemorySetupView.h"
#include "ScriptedInteraction.h"
#include "SimulatedIde.h"
#include "TestSupport.h"

// The removal, as "/Remove" asks for it.
inline RunMode Removing() {
  RunMode mode;
  mode.remove = true;
  return mode;
}

// The parts an installation or a removal of the sample product into Delphi 7 is built from, made
// directly over a registry, a disk and a user, without a page: the settings, the IDE binding,
// the run state with its log, the settings file read from the medium, and a view for progress.
struct Delphi7RunParts {
  Delphi7RunParts(Registry& registry, UserInteraction& ui, Disk& disk, const std::string& medium)
      : settings(registry, ui, SetupEdition::Full),
        ide(registry, ui, SetupEdition::Full, "Delphi", 7, disk),
        run(settings, SetupEdition::Full, disk),
        config(SettingsFile::FromText(ReadTextFile(medium + "\\Setup.ini"))),
        medium(medium) {
    settings.SetRoot(TRootOption::hkCurrentUser);
    settings.SetRootSection("software");
    settings.SetCompanyName("Calderix");
    settings.SetProductName("Norvik\\Install");
    run.Log.SetSection("Delphi7\\Log");
  }
  RemovalPlaces Places(ProtectedFolders floor = {}) const {
    return {medium + "\\", "", ide.PackageDplFolder(), ide.PackageDcpFolder(), "Norvik for Delphi 7", "Delphi7",
            ProtectedFloor(std::move(floor))};
  }
  TRemoval Removal(ProtectedFolders floor = {}) { return TRemoval(settings, view, ide, run, config, Places(std::move(floor)), Say()); }
  // The finish page's paragraphs, as the run says them.
  std::function<void(const std::string&)> Say() {
    return [this](const std::string& line) { finish += line + "\r\n"; };
  }

  TRegistry settings;
  MemorySetupView view;
  TComponentInstall ide;
  RunState run;
  SettingsFile config;
  std::string medium;
  std::string finish;
};

class SetupFixture : public testing::Test {
 protected:
  // The sample settings of these tests: keys at the top, both sections below.
  static std::string SampleIni(const std::string& language = "Delphi 7") {
    return "Component=Norvik\r\n"
           "ComponentVersion=4.2\r\n"
           "Language=" + language + "\r\n"
           "PrimaryDirectory=C:\\Components\\Norvik\r\n"
           "RegistrySection=Norvik\\Install\r\n"
           "Message=Thanks for choosing Norvik\r\n"
           "\r\n"
           "[DELETE]\r\n"
           "FILE=PelmoraOld*.dcu\r\n"
           "COMPONENT=TPelmoraOldGrid\r\n"
           "PACKAGE=PelmoraOld\r\n"
           "\r\n"
           "[REGISTER]\r\n"
           "COMPONENT=TPelmoraGrid\r\n"
           "PACKAGE=dclPelmoraD7.bpl Norvik Pelmora Components\r\n"
           "HELP=Pelmora.hlp\r\n";
  }

  void WriteIni(const std::string& text) { WriteTextFile(medium + "\\Setup.ini", text); }
  void AddMediumFile(const std::string& relative, const std::string& content = "data\r\n") {
    WriteTextFile(medium + "\\" + relative, content);
  }
  // A medium with a file or two in every category.
  void FillMedium() {
    AddMediumFile("Package\\dclPelmoraD7.bpl");
    AddMediumFile("Package\\PelmoraD7.dcp");
    AddMediumFile("Units\\PelmoraGrid.dcu");
    AddMediumFile("Include\\PelmoraGrid.hpp");
    AddMediumFile("Source\\PelmoraGrid.pas");
    AddMediumFile("Demos\\Grid\\GridDemo.dpr");
    AddMediumFile("Help\\Pelmora.hlp");
    AddMediumFile("Doc\\Guide.pdf");
  }

  // A simulated Delphi 7 with the Windows uninstall key, the sample settings and a full medium.
  void PrepareDelphi7Run() {
    ide.Build(registry);
    registry.CreateKey(RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                       RegAccess::All);
    WriteIni(SampleIni());
    FillMedium();
  }

  // The IDE with its shared documents in a folder of the test, its package output folders made.
  void PrepareLaterRun(const SimulatedIde& later) {
    ide = later;
    ide.Build(registry);
    registry.CreateKey(RegRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                       RegAccess::All);
    registry.CreateKey(RegRoot::CurrentUser, ide.baseKey() + "\\Environment Variables", RegAccess::All)
        ->SetValue("BDSCOMMONDIR", MakeAnsiString(common));
    for (const char* dir : {"Bpl", "Bpl\\Win64", "Dcp", "Dcp\\Win64"}) ForceDirectories(common + "\\" + dir);
    WriteIni("Component=Norvik\r\n"
             "Language=" + ide.language + "\r\n"
             "PrimaryDirectory=C:\\Components\\Norvik\r\n"
             "RegistrySection=Norvik\\Install\r\n"
             "\r\n"
             "[REGISTER]\r\n"
             "PACKAGE=dclNorvik.bpl Norvik Components\r\n");
  }
  // Win32 and Win64 builds of a runtime and a design package and of the units, with a form
  // file shared by all platforms and sources without platform folders.
  void FillPlatformMedium() {
    for (const char* platform : {"Win32", "Win64"}) {
      const std::string p = platform;
      AddMediumFile("Package\\" + p + "\\dclNorvik.bpl", p + " design\r\n");
      AddMediumFile("Package\\" + p + "\\Norvik.bpl", p + " runtime\r\n");
      AddMediumFile("Package\\" + p + "\\Norvik.dcp", p + "\r\n");
      AddMediumFile("Units\\" + p + "\\PelmoraGrid.dcu", p + "\r\n");
    }
    AddMediumFile("Units\\PelmoraGrid.dfm");
    AddMediumFile("Source\\PelmoraGrid.pas");
  }
  // Starts the page and points every category at a folder below target, the help at the IDE's
  // own help folder, and the components at the page "Norvik".
  std::unique_ptr<TSetupForm> StartWithTargets() {
    auto form = Start();
    for (const CategoryInfo& info : kCategories) view->SetPathText(info.category, target + "\\" + info.sourceFolder);
    view->SetPathText(Category::Help, "$(DELPHI)\\Help");
    view->SetPaletteText("Norvik");
    return form;
  }

  std::unique_ptr<TSetupForm> MakeForm(RunMode mode = {}, SetupEdition edition = SetupEdition::Full) {
    view = std::make_unique<MemorySetupView>(edition);
    return std::make_unique<TSetupForm>(RunSeams{registry, runDisk ? *runDisk : RealDisk(), ui}, *view, edition,
                                        medium + "\\Setup.exe", std::move(mode));
  }
  // Starts the page; expects it to be shown.
  std::unique_ptr<TSetupForm> Start(RunMode mode = {}, SetupEdition edition = SetupEdition::Full) {
    auto form = MakeForm(std::move(mode), edition);
    EXPECT_TRUE(form->FormCreate());
    return form;
  }

  std::string Value(RegRoot root, const std::string& key, const std::string& name) {
    auto open = registry.OpenKey(root, key, RegAccess::Read);
    RegValue value;
    if (!open || open->QueryValue(name, &value) != RegStatus::Ok) return "<none>";
    return ValueAsAnsi(value);
  }
  std::string Library(const std::string& name) { return Value(RegRoot::CurrentUser, ide.baseKey() + "\\Library", name); }
  std::string Log(const std::string& name) {
    return Value(RegRoot::CurrentUser, "software\\Calderix\\Norvik\\Install\\Delphi7\\Log", name);
  }

  // A count of the install log, or -1 when it is not there as a number.
  int LogCount(const std::string& name) {
    auto open = registry.OpenKey(RegRoot::CurrentUser, "software\\Calderix\\Norvik\\Install\\Delphi7\\Log", RegAccess::Read);
    RegValue value;
    if (!open || open->QueryValue(name, &value) != RegStatus::Ok || value.type != kRegDword) return -1;
    return static_cast<int>(value.data[0] | value.data[1] << 8 | value.data[2] << 16 | value.data[3] << 24);
  }

  MemoryRegistry registry;
  // The disk the pages made from here on change; the real one when not set.
  Disk* runDisk = nullptr;
  ScriptedInteraction ui;
  std::unique_ptr<MemorySetupView> view = std::make_unique<MemorySetupView>();
  TempDir temp;
  std::string medium = temp / "Medium";
  SimulatedIde ide = Delphi7(temp.path());
  std::string target = temp / "Norvik";
  std::string common = temp / "Common";  // a later release's shared documents
};
