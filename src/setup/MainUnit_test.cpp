// Start-up of the setup page, headless: the settings file, the IDE, the choices offered and
// restored, the licence, removal mode.

#include "SetupFixture.h"

#include "ForwardingRegistry.h"

using Strings = std::vector<std::string>;

class StartUp : public SetupFixture {
 protected:
  void SetUp() override {
    ide.Build(registry);
    WriteIni(SampleIni());
    FillMedium();
  }
};

TEST_F(StartUp, FirstStartOffersEveryCategoryWithItsFirstChoice) {
  // Only a ".svn" folder: as good as empty.
  RemoveTree(medium + "\\Doc");
  AddMediumFile("Doc\\.svn\\entries");
  RemoveTree(medium + "\\Demos");
  auto form = Start();

  EXPECT_EQ(view->Caption(), "Norvik 4.2 - Setup");
  EXPECT_EQ(view->StatusText(), "Delphi 7.0 Version");
  EXPECT_EQ(form->places().productTitle, "Norvik for Delphi 7");
  EXPECT_EQ(form->places().setupDir, medium + "\\");
  for (const CategoryInfo& info : kCategories) {
    SCOPED_TRACE(info.editName);
    EXPECT_TRUE(view->Checked(info.category));
    ASSERT_FALSE(view->Choices(info.category).empty());
    EXPECT_EQ(view->PathText(info.category), view->Choices(info.category)[0]);
    bool empty = info.category == Category::Doc || info.category == Category::Demo;
    EXPECT_EQ(view->CategoryEnabled(info.category), !empty);
  }
  Strings packages = view->Choices(Category::Package);
  ASSERT_EQ(packages.size(), 4u);
  EXPECT_EQ(Strings(packages.begin(), packages.begin() + 3),
            (Strings{"C:\\Components\\Norvik", "$(DELPHI)\\Projects\\Bpl", "$(DELPHI)\\bin"}));
  // The system folder that the 32-bit IDE reads: on 64-bit Windows, as here, the 32-bit one.
  EXPECT_TRUE(EndsWithAscii(UpperAscii(packages[3]), "\\SYSWOW64")) << packages[3];
  EXPECT_EQ(view->Choices(Category::Unit),
            (Strings{"C:\\Components\\Norvik", "$(DELPHI)\\Lib", "$(DELPHI)\\Bin", "$(DELPHI)\\Imports",
                     "$(DELPHI)\\Projects\\Bpl"}));
  EXPECT_EQ(view->Choices(Category::Header), (Strings{"$(DELPHI)\\include\\vcl", "$(DELPHI)\\include"}));
  EXPECT_EQ(view->Choices(Category::Help), (Strings{"$(DELPHI)\\Help", "C:\\Components\\Norvik\\Help"}));
  // The IDE's package output folders exist, so packages will go there.
  EXPECT_EQ(form->places().dplDir, ide.rootDir + "\\Projects\\Bpl");
  EXPECT_EQ(form->places().dcpDir, ide.rootDir + "\\Projects\\Bpl");
}

TEST_F(StartUp, PaletteListsTheIdesPagesThenTheAdditionalOnes) {
  WriteIni(SampleIni() + "");
  std::string ini = SampleIni();
  ini.insert(0, "AdditionalPalette=Norvik;;Norvik Extra;\r\nDefaultPalette=Norvik\r\n");
  WriteIni(ini);
  auto key = registry.CreateKey(RegRoot::CurrentUser, ide.baseKey() + "\\Palette", RegAccess::All);
  key->SetValue("X", MakeAnsiString("TOne;"));           // one character: not offered
  key->SetValue(".Hidden", MakeAnsiString("T;"));        // begins with "."
  key->SetValue("Win32.hidden", MakeAnsiString("T;"));   // ".Hidden" is looked for in its exact case
  Start();
  EXPECT_EQ(view->PaletteChoices(),
            (Strings{"", "Standard", "Additional", "Win32", "System", "Data Access", "Data Controls", "dbExpress",
                     "Samples", "Win32.hidden", "Norvik", "", "Norvik Extra", ""}));
  EXPECT_EQ(view->PaletteText(), "Norvik");  // no saved page: the settings file's default
  EXPECT_TRUE(view->PaletteEnabled());
}

TEST_F(StartUp, PrimaryDirectoryListsAndIdeRelativeChoices) {
  std::string ini = SampleIni();
  ini.replace(ini.find("C:\\Components\\Norvik"), 20, "D:\\One;D:\\Two");
  WriteIni(ini);
  Start();
  EXPECT_EQ(view->Choices(Category::Package)[0], "D:\\One");
  EXPECT_EQ(view->Choices(Category::Package)[1], "D:\\Two");
  EXPECT_EQ(view->Choices(Category::Source)[0], "D:\\One");
  EXPECT_EQ(view->Choices(Category::Source)[1], "D:\\Two\\Source");
  EXPECT_EQ(view->Choices(Category::Source)[2], "D:\\Two");

  ini.replace(ini.find("D:\\One;D:\\Two"), 13, "\\Norvik");
  WriteIni(ini);
  Start();
  EXPECT_EQ(view->Choices(Category::Package)[0], "$(DELPHI)\\Norvik");
  EXPECT_EQ(view->Choices(Category::Source)[0], "$(DELPHI)\\Norvik\\Source");
}

TEST_F(StartUp, AChoiceThatDiffersOnlyInCaseIsAddedOnce) {
  // The units are offered the primary folder, then each folder of the IDE's search path.
  registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Library", RegAccess::All)
      ->SetValue("Search Path", MakeAnsiString("c:\\components\\NORVIK;D:\\Other;d:\\other"));
  auto form = Start();
  EXPECT_EQ(view->Choices(Category::Unit), (Strings{"C:\\Components\\Norvik", "D:\\Other"}));
}

TEST_F(StartUp, SavedChoicesAreRestored) {
  auto saved = registry.CreateKey(RegRoot::CurrentUser, "software\\Calderix\\Norvik\\Install\\Delphi7", RegAccess::All);
  saved->SetValue("SetupPalette", MakeAnsiString("Norvik Pages"));
  saved->SetValue("SetupSource", MakeDword(0));
  saved->SetValue("SetupSourcePath", MakeAnsiString("E:\\My Sources"));
  saved->SetValue("SetupHelp", MakeAnsiString("not a number"));  // the wrong kind reads as the default
  Start();
  EXPECT_EQ(view->PaletteText(), "Norvik Pages");
  EXPECT_FALSE(view->Checked(Category::Source));
  EXPECT_EQ(view->PathText(Category::Source), "E:\\My Sources");
  EXPECT_TRUE(view->Checked(Category::Help));
  EXPECT_EQ(view->PathText(Category::Unit), "C:\\Components\\Norvik");
}

TEST_F(StartUp, BdsFixesThePalettePageAndShowsTheYear) {
  SimulatedIde bds = BDS2006(temp.path());
  bds.Build(registry);
  std::string ini = SampleIni("BDS 2006");
  WriteIni(ini);
  auto saved = registry.CreateKey(RegRoot::CurrentUser, "software\\Calderix\\Norvik\\Install\\BDS2006", RegAccess::All);
  saved->SetValue("SetupPalette", MakeAnsiString("Norvik"));
  auto form = Start();
  EXPECT_EQ(view->PaletteText(), "Data Access");
  EXPECT_FALSE(view->PaletteEnabled());
  EXPECT_EQ(view->StatusText(), "BDS 2006 Version");
  // Its package output folder lies in the user's documents: offered first, as the IDE names it.
  EXPECT_EQ(view->Choices(Category::Package)[0], "$(BDSPROJECTSDIR)\\Bpl");
  EXPECT_EQ(view->Choices(Category::Unit)[1], "$(BDS)\\lib\\obj");
  EXPECT_EQ(view->Choices(Category::Help)[0], "C:\\Components\\Norvik\\Doc");
}

TEST_F(StartUp, AnIdeThatIsNotInstalledStillStarts) {
  WriteIni(SampleIni("Delphi 6"));
  auto form = Start();
  EXPECT_EQ(view->StatusText(), "Delphi 6.0 Version");
  EXPECT_EQ(form->places().dplDir, "");
  EXPECT_EQ(view->Choices(Category::Header), (Strings{"\\include\\vcl", "\\include"}));
}

TEST_F(StartUp, FinishLinesAreParagraphs) {
  auto form = Start();
  form->AddFinishLine("first");
  form->AddFinishLine("");
  form->AddFinishLine("second\r\nline");
  EXPECT_EQ(view->FinishText(), "first\r\n\r\nsecond\r\nline\r\n\r\n");
}

TEST_F(StartUp, TheLicenceShownIsTheRichTextOneFirst) {
  struct Case {
    const char* name;
    bool rtf;
    bool txt;
    bool agree;
    bool shown;
    const char* content;
  } cases[] = {
      {"both", true, true, true, true, "{\\rtf1 licence}"},
      {"text only", false, true, true, true, "plain licence"},
      {"declined", false, true, false, true, "plain licence"},
      {"none", false, false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA((medium + "\\license.rtf").c_str());
    DeleteFileA((medium + "\\license.txt").c_str());
    if (c.rtf) AddMediumFile("license.rtf", "{\\rtf1 licence}");
    if (c.txt) AddMediumFile("license.txt", "plain licence");
    ui = ScriptedInteraction();
    ui.QueueLicenseAnswer(c.agree);
    auto form = MakeForm();
    bool shown = form->FormCreate();
    EXPECT_EQ(shown, c.agree || !c.shown);
    EXPECT_EQ(ui.endRequested(), !shown);
    ASSERT_EQ(ui.licensesShown().size(), c.shown ? 1u : 0u);
    if (c.shown) {
      EXPECT_EQ(ui.licensesShown()[0], c.content);
    }
  }
}

TEST_F(StartUp, AnUnreadableLicenceIsAnErrorAndNoAgreement) {
  AddMediumFile("license.txt", "held open");
  HANDLE held = CreateFileA((medium + "\\license.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ui.QueueAnswer(MessageAnswer::Ok);
  auto form = MakeForm();
  EXPECT_FALSE(form->FormCreate());
  CloseHandle(held);
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
  EXPECT_NE(ui.messages()[0].text.find("license.txt"), std::string::npos);
  EXPECT_TRUE(ui.licensesShown().empty());
  EXPECT_TRUE(ui.endRequested());
}

TEST_F(StartUp, AMissingSettingsFileIsReportedAndNothingIsOffered) {
  DeleteFileA((medium + "\\Setup.ini").c_str());
  ui.QueueAnswer(MessageAnswer::Ok);
  auto form = MakeForm();
  EXPECT_FALSE(form->FormCreate());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_NE(ui.messages()[0].text.find(medium + "\\Setup.ini"), std::string::npos) << ui.messages()[0].text;
  EXPECT_TRUE(ui.endRequested());
  EXPECT_EQ(ui.beeps(), 0);  // no IDE was even looked for
}

// The product's title names its Add/Remove Programs key: a "\\" in it would make a key below
// another, which the Control Panel does not list. Refused at start, before anything is read.
TEST_F(StartUp, AProductNameWithABackslashIsRefusedAtStart) {
  for (const char* component : {"Norvik\\Tools", "..\\..\\Run"}) {
    SCOPED_TRACE(component);
    std::string ini = SampleIni();
    ini.replace(ini.find("Component=Norvik"), 16, std::string("Component=") + component);
    WriteIni(ini);
    ui = ScriptedInteraction();
    ui.QueueAnswer(MessageAnswer::Ok);
    auto form = MakeForm();
    EXPECT_FALSE(form->FormCreate());
    EXPECT_EQ(form->outcome(), RunOutcome::SettingsUnreadable);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
    EXPECT_NE(ui.messages()[0].text.find(medium + "\\Setup.ini"), std::string::npos) << ui.messages()[0].text;
    EXPECT_NE(ui.messages()[0].text.find(std::string(component) + " for Delphi 7"), std::string::npos)
        << ui.messages()[0].text;
    EXPECT_TRUE(ui.endRequested());
    EXPECT_FALSE(form->Ide);
  }
}

TEST_F(StartUp, StartingChangesNothingInTheIde) {
  std::vector<std::string> before = ValueLines(registry, RegRoot::CurrentUser, ide.baseKey() + "\\Library");
  auto form = Start();
  EXPECT_EQ(ValueLines(registry, RegRoot::CurrentUser, ide.baseKey() + "\\Library"), before);
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, "software\\Calderix\\Norvik\\Install\\Delphi7\\Log",
                                RegAccess::Read));
}

// Which arguments ask for the removal is the command line's to say; start-up asks once and ends.
TEST_F(StartUp, RemovalModeAsksOnceAndEnds) {
  ui.QueueAnswer(MessageAnswer::No);
  auto form = MakeForm(Removing());
  EXPECT_FALSE(form->FormCreate());
  EXPECT_TRUE(view->offScreen());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Confirm");
  EXPECT_EQ(ui.messages()[0].text, "Remove all Delphi 7 Norvik components \r\nand delete all files?");
  EXPECT_TRUE(ui.endRequested());
  EXPECT_EQ(form->outcome(), RunOutcome::Declined);
}

TEST_F(StartUp, BrowseStartsAtTheChosenFolderOrTheIdeRoot) {
  auto form = Start();
  view->SetPathText(Category::Unit, "$(DELPHI)\\Lib");
  ui.QueueFolder(ide.rootDir + "Source\\Norvik");
  form->BrowseBtnClick(2);
  EXPECT_EQ(ui.folderStarts().back(), ide.rootDir + "\\Lib");
  EXPECT_EQ(view->PathText(Category::Unit), "$(DELPHI)Source\\Norvik");

  view->SetPathText(Category::Doc, "Q:\\Nowhere");
  form->BrowseBtnClick(7);  // cancelled
  EXPECT_EQ(ui.folderStarts().back(), ide.rootDir);
  EXPECT_EQ(view->PathText(Category::Doc), "Q:\\Nowhere");
  size_t calls = ui.folderStarts().size();
  form->BrowseBtnClick(8);
  EXPECT_EQ(ui.folderStarts().size(), calls);
}

TEST_F(StartUp, InfoOpensTheInformationTextInNotepad) {
  auto form = Start();
  form->InfoBtnClick();
  EXPECT_EQ(ui.calls().back(), "start notepad.exe \"" + medium + "\\Setup.txt\"");
}

// A packed download runs from its own path over a medium unpacked elsewhere: the medium's files
// are read from the folder the run names, and the program is still called by its own name.
TEST_F(StartUp, TheMediumIsTheRunsOwnValueNotTheProgramsFolder) {
  RunMode mode;
  mode.medium = MediumBeside(medium + "\\Setup.exe");
  view = std::make_unique<MemorySetupView>(SetupEdition::Full);
  const std::string download = temp / "Downloads\\norvik-4.2.exe";
  TSetupForm form(RunSeams{registry, RealDisk(), ui}, *view, SetupEdition::Full, download, mode);
  ASSERT_TRUE(form.FormCreate());
  EXPECT_EQ(form.places().setupDir, medium + "\\");
  EXPECT_TRUE(view->CategoryEnabled(Category::Source)) << "the category folders are the medium's";
  form.InfoBtnClick();
  EXPECT_EQ(ui.calls().back(), "start notepad.exe \"" + medium + "\\Setup.txt\"");

  // Without a settings file there, the box names the download and the medium's settings file.
  DeleteFileA((medium + "\\Setup.ini").c_str());
  TSetupForm missing(RunSeams{registry, RealDisk(), ui}, *view, SetupEdition::Full, download, mode);
  ui.QueueAnswer(MessageAnswer::Ok);
  EXPECT_FALSE(missing.FormCreate());
  EXPECT_EQ(ui.messages().back().caption, "norvik-4.2");
  EXPECT_NE(ui.messages().back().text.find(medium + "\\Setup.ini"), std::string::npos) << ui.messages().back().text;
}

// The releases from 2009 on, in the full edition.
class LaterIdeStartUp : public SetupFixture {
 protected:
  // The page over the fixture's registry, with every change to the registry counted.
  std::unique_ptr<TSetupForm> MakeCountingForm(SetupEdition edition = SetupEdition::Full, RunMode mode = {}) {
    counting = std::make_unique<ForwardingRegistry>(registry);
    auto count = [this](const RegCall& call) -> std::optional<RegStatus> {
      changes.push_back(call.path + " " + call.name);
      return std::nullopt;
    };
    counting->onCreateKey = counting->onSetValue = counting->onDeleteValue = counting->onDeleteTree =
        counting->onDeleteSelf = count;
    view = std::make_unique<MemorySetupView>(edition);
    return std::make_unique<TSetupForm>(RunSeams{*counting, RealDisk(), ui}, *view, edition, medium + "\\Setup.exe",
                                        std::move(mode));
  }

  std::unique_ptr<ForwardingRegistry> counting;
  Strings changes;
};

TEST_F(LaterIdeStartUp, EachSimulatedReleaseIsFoundUnderItsOwnKey) {
  struct Case {
    SimulatedIde ide;
    const char* status;
  } cases[] = {
      {Delphi2009(temp.path()), "Delphi 2009 Version"},
      {DelphiXE2(temp.path()), "Delphi XE2 Version"},
      {Delphi10_4(temp.path()), "Delphi 10.4 Sydney Version"},
      {Delphi12(temp.path(), false), "Delphi 12 Athens Version"},
      {Delphi12(temp.path(), true), "Delphi 12 Athens Version"},
      {Delphi13(temp.path()), "Delphi 13 Florence Version"},
  };
  FillMedium();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ide.language);
    registry = MemoryRegistry();
    ui = ScriptedInteraction();
    changes.clear();
    c.ide.Build(registry);
    WriteIni(SampleIni(c.ide.language));
    auto form = MakeCountingForm();
    EXPECT_TRUE(form->FormCreate());
    EXPECT_EQ(form->Ide->BaseKey, c.ide.baseKey());
    EXPECT_EQ(form->Ide->RootDir, c.ide.rootDir);
    EXPECT_FALSE(form->Ide->NeverStarted);
    EXPECT_EQ(view->StatusText(), c.status);
    EXPECT_TRUE(view->installEnabled());
    // The package's own registration names the page: the field says so and cannot be changed.
    EXPECT_EQ(view->PaletteText(), kPaletteFromPackage);
    EXPECT_FALSE(view->PaletteEnabled());
    EXPECT_EQ(ui.beeps(), 0);  // the machine's personalities count
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(changes, Strings{});
  }
  // The release with one Library key offers the IDE's own package folder and library path.
  registry = MemoryRegistry();
  SimulatedIde d2009 = Delphi2009(temp.path());
  d2009.Build(registry);
  WriteIni(SampleIni("Delphi 2009"));
  auto form = Start();
  EXPECT_EQ(view->Choices(Category::Package)[0], "$(BDSCOMMONDIR)\\Bpl");
  EXPECT_EQ(view->Choices(Category::Unit),
            (Strings{"C:\\Components\\Norvik", "$(BDS)\\lib\\obj", "$(BDS)\\lib", "$(BDS)\\Imports",
                     "$(BDSCOMMONDIR)\\Dcp", "$(BDS)\\include"}));
}

// The choices are saved per IDE, whichever way the settings file names it.
TEST_F(LaterIdeStartUp, ChoicesAreFiledUnderTheReleaseWhateverItsName) {
  SimulatedIde d12 = Delphi12(temp.path(), true);
  d12.Build(registry);
  FillMedium();
  auto saved = registry.CreateKey(RegRoot::CurrentUser, "software\\Calderix\\Norvik\\Install\\BDS23", RegAccess::All);
  saved->SetValue("SetupSourcePath", MakeAnsiString("E:\\Sources 12"));
  for (const char* language : {"Delphi 12", "delphi 12.3 athens", "BDS 23.0", "RAD Studio 12"}) {
    SCOPED_TRACE(language);
    WriteIni(SampleIni(language));
    auto form = Start();
    EXPECT_EQ(view->PathText(Category::Source), "E:\\Sources 12");
    EXPECT_EQ(form->places().productTitle, std::string("Norvik for ") + language);
  }
}

TEST_F(LaterIdeStartUp, AnUnknownNameIsAnErrorAndChangesNothing) {
  Delphi12(temp.path(), false).Build(registry);
  FillMedium();
  for (const char* language : {"Delphi 10.5", "RAD Studio XE9", "BDS 24.0", "Delphi 12 Sydney"}) {
    for (bool removal : {false, true}) {
      SCOPED_TRACE(std::string(language) + (removal ? " /Remove" : ""));
      ui = ScriptedInteraction();
      ui.QueueAnswer(MessageAnswer::Ok);
      changes.clear();
      WriteIni(SampleIni(language));
      auto form = MakeCountingForm(SetupEdition::Full, removal ? Removing() : RunMode());
      EXPECT_FALSE(form->FormCreate());
      ASSERT_EQ(ui.messages().size(), 1u);
      const auto& box = ui.messages()[0];
      EXPECT_EQ(box.caption, "Setup");
      EXPECT_EQ(box.icon, MessageIcon::Error);
      EXPECT_EQ(box.buttons, MessageButtons::Ok);
      EXPECT_NE(box.text.find(std::string("\"") + language + "\""), std::string::npos) << box.text;
      EXPECT_NE(box.text.find("Setup.ini"), std::string::npos) << box.text;
      EXPECT_TRUE(ui.endRequested());
      EXPECT_TRUE(ui.licensesShown().empty());
      EXPECT_EQ(ui.beeps(), 0);  // no IDE was even looked for
      EXPECT_EQ(changes, Strings{});
    }
  }
  // The classic edition keeps its own list: the same name is an IDE it simply does not find.
  ui = ScriptedInteraction();
  WriteIni(SampleIni("Delphi 10.5"));
  auto classic = MakeCountingForm(SetupEdition::Classic);
  EXPECT_TRUE(classic->FormCreate());
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(classic->Ide->BaseKey, "SOFTWARE\\Borland\\Delphi\\0.0");
}

// The classic edition binds a later release's name as it always did, never to the later key.
TEST_F(LaterIdeStartUp, TheClassicEditionKeepsItsList) {
  Delphi12(temp.path(), false).Build(registry);
  WriteIni(SampleIni("Delphi 12"));
  auto form = Start({}, SetupEdition::Classic);
  EXPECT_EQ(form->Ide->BaseKey, "SOFTWARE\\Borland\\Delphi\\12.0");
  EXPECT_EQ(form->Ide->Release, nullptr);
  EXPECT_EQ(view->StatusText(), "Delphi 12.0 Version");
}

// Installed, never started: the IDE has no key of the user's yet. The page says so, "Install"
// cannot be pressed, and nothing anywhere is created, not even the IDE's key.
TEST_F(LaterIdeStartUp, AnIdeNeverStartedIsNamedAndNothingIsInstalled) {
  SimulatedIde d12 = Delphi12(temp.path(), true);
  d12.started = false;
  d12.Build(registry);
  FillMedium();
  AddMediumFile("license.txt", "Terms\r\n");
  WriteIni(SampleIni("Delphi 12"));
  ui.QueueAnswers({MessageAnswer::Ok, MessageAnswer::Ok});
  auto form = MakeCountingForm();
  EXPECT_TRUE(form->FormCreate());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Note");
  EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Information);
  EXPECT_NE(ui.messages()[0].text.find("Delphi 12 Athens is installed, but it has not been started"), std::string::npos);
  EXPECT_NE(ui.messages()[0].text.find("Start Delphi 12 Athens once, close it, and run Setup again."),
            std::string::npos);
  EXPECT_EQ(view->StatusText(), "Start Delphi 12 Athens once, then run Setup again");
  EXPECT_FALSE(view->installEnabled());
  EXPECT_TRUE(ui.licensesShown().empty());  // nothing to agree to yet
  EXPECT_EQ(form->Ide->RootDir, d12.rootDir);

  // Even if "Install" is reached, the run does not start.
  for (const CategoryInfo& info : kCategories) view->SetPathText(info.category, target + "\\" + info.sourceFolder);
  form->OKBtnClick();
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[1].text, ui.messages()[0].text);
  EXPECT_EQ(view->CurrentPage(), SetupPage::Setup);
  EXPECT_EQ(view->FinishText(), "");
  EXPECT_FALSE(DirectoryExists(target));
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, d12.baseKey(), RegAccess::Read));
  EXPECT_EQ(changes, Strings{});

  // A removal takes out what the log records; it makes no key of the IDE either.
  ui.QueueAnswers({MessageAnswer::Yes, MessageAnswer::Ok});
  EXPECT_FALSE(MakeCountingForm(SetupEdition::Full, Removing())->FormCreate());
  EXPECT_EQ(ui.messages().back().text, "Norvik is removed");
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, d12.baseKey(), RegAccess::Read));
}

// The IDE's caption can be changed by a start option: its main window is also found by class.
TEST_F(LaterIdeStartUp, ARunningIdeIsFoundByItsWindowClass) {
  SimulatedIde d12 = Delphi12(temp.path(), false);
  d12.Build(registry);
  FillMedium();
  WriteIni(SampleIni("Delphi 12"));
  auto form = MakeCountingForm();
  ASSERT_TRUE(form->FormCreate());
  for (const CategoryInfo& info : kCategories) view->SetPathText(info.category, target + "\\" + info.sourceFolder);
  ui.AddWindowOfClass("TAppBuilder");
  ui.QueueAnswer(MessageAnswer::No);
  form->OKBtnClick();
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Note");
  EXPECT_EQ(ui.messages()[0].text,
            "Setup probably won't be able to remove/install all\r\nfiles while Delphi 12 is running.\r\n\r\nContinue anyway?");
  EXPECT_EQ(view->CurrentPage(), SetupPage::Setup);
  EXPECT_FALSE(DirectoryExists(target));
  EXPECT_EQ(changes, Strings{});
}

// Before 2009 the check stays the title alone: a window of that class is not taken for the IDE.
TEST_F(LaterIdeStartUp, TheOlderIdesAreStillFoundByTitleOnly) {
  PrepareDelphi7Run();
  auto form = StartWithTargets();
  ui.AddWindowOfClass("TAppBuilder");
  form->OKBtnClick();
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(view->CurrentPage(), SetupPage::Finish);
  EXPECT_TRUE(FileExists(target + "\\Units\\PelmoraGrid.dcu"));
}

// A medium whose folders below its top are still on their way: what the table says they will
// hold, and an arrival that the test lets happen or fail.
class ArrivingMedium : public MediumArrival {
 public:
  std::function<bool(std::string*)> arrive;
  int awaited = 0;
  std::vector<std::string> NamesIn(const std::string& folder) override {
    if (folder == "Source" || folder == "Units") return {"PelmoraGrid"};
    if (folder == "Doc") return {".svn"};
    return {};
  }
  bool Await(std::string* message) override {
    ++awaited;
    return arrive(message);
  }
};

// Start-up takes the categories from what the medium will hold, not from its half-made folders,
// and "Install" waits for the rest before it reads or changes anything; a rest that cannot
// arrive ends the run with its message and nothing changed.
TEST_F(StartUp, AMediumStillArrivingIsAwaitedBeforeInstallReadsIt) {
  for (const char* folder : {"Package", "Units", "Include", "Source", "Demos", "Help", "Doc"})
    RemoveTree(medium + "\\" + folder);
  ArrivingMedium arriving;
  RunMode mode;
  mode.arriving = &arriving;

  arriving.arrive = [this](std::string*) {
    AddMediumFile("Source\\PelmoraGrid.pas");
    AddMediumFile("Units\\PelmoraGrid.dcu");
    return true;
  };
  auto form = MakeForm(mode);
  ASSERT_TRUE(form->FormCreate());
  for (const CategoryInfo& info : kCategories) {
    SCOPED_TRACE(info.editName);
    const bool holdsFiles = info.category == Category::Source || info.category == Category::Unit;
    EXPECT_EQ(view->CategoryEnabled(info.category), holdsFiles);
    view->SetPathText(info.category, target + "\\" + info.sourceFolder);
  }
  EXPECT_EQ(arriving.awaited, 0) << "start-up reads only what has arrived";
  ASSERT_TRUE(form->Install());
  EXPECT_EQ(arriving.awaited, 1);
  EXPECT_TRUE(IsFile(target + "\\Source\\PelmoraGrid.pas"));
  EXPECT_EQ(form->outcome(), RunOutcome::Installed);

  // The second download's rest is damaged.
  RemoveTree(target);
  const std::vector<std::string> before = ValueLines(registry, RegRoot::CurrentUser, ide.baseKey() + "\\Library");
  arriving.arrive = [](std::string* message) {
    *message = "The download is damaged.";
    return false;
  };
  view.reset();
  auto damaged = MakeForm(mode);
  ASSERT_TRUE(damaged->FormCreate());
  ui.QueueAnswer(MessageAnswer::Ok);
  EXPECT_FALSE(damaged->Install());
  EXPECT_EQ(damaged->outcome(), RunOutcome::MediumUnusable);
  ASSERT_FALSE(ui.messages().empty());
  EXPECT_EQ(ui.messages().back().text, "The download is damaged.");
  EXPECT_TRUE(ui.endRequested());
  EXPECT_FALSE(IsDirectory(target));
  EXPECT_EQ(ValueLines(registry, RegRoot::CurrentUser, ide.baseKey() + "\\Library"), before);
}
