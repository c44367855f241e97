// Installation and removal with platform folders on the medium, headless, into simulated later
// releases (XE2, 12 with and without the 64-bit IDE, 2009) and, unchanged, Delphi 7.

#include "SetupFixture.h"

#include "FileSystem.h"
#include "ForwardingRegistry.h"

using Strings = std::vector<std::string>;

namespace {


bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class PlatformInstall : public SetupFixture {
 protected:
  std::unique_ptr<TSetupForm> StartAndPoint() {
    auto form = Start();
    for (const CategoryInfo& info : kCategories) view->SetPathText(info.category, target + "\\" + info.sourceFolder);
    return form;
  }
  void Remove() {
    ui.QueueAnswers({MessageAnswer::Yes, MessageAnswer::Ok});
    EXPECT_FALSE(MakeForm(Removing())->FormCreate());
    EXPECT_EQ(ui.messages().back().text, "Norvik is removed");
  }
  std::string Lib(const std::string& platform, const std::string& name) {
    return Value(RegRoot::CurrentUser, ide.baseKey() + "\\Library\\" + platform, name);
  }
  // The IDE's keys, but for the flag that makes the IDE read its paths again: an installation that
  // changed a path sets it, and its removal sets it again rather than deleting it.
  std::vector<std::string> IdeKeys() {
    std::vector<std::string> dump;
    for (const std::string& line : KeyDump(registry, RegRoot::CurrentUser, ide.baseKey()))
      if (line.rfind("\\Globals|FORCEENVOPTIONSUPDATE|", 0) != 0) dump.push_back(line);
    for (const std::string& line : KeyDump(registry, RegRoot::LocalMachine, ide.baseKey())) dump.push_back("HKLM" + line);
    return dump;
  }
  std::string EnvOptionsFlag() { return Value(RegRoot::CurrentUser, ide.baseKey() + "\\Globals", "ForceEnvOptionsUpdate"); }
  std::string LaterLog(const std::string& name) {
    return Value(RegRoot::CurrentUser, "software\\Calderix\\Norvik\\Install\\BDS" + std::to_string(ide.keyNumber) + "\\Log",
                 name);
  }

};

// The whole way into 12 with the 64-bit IDE and out again: each platform's files in their own
// folders, each platform's path, both IDEs' package lists; the removal leaves the IDE's keys as
// they were, value for value.
TEST_F(PlatformInstall, IntoTwelveWithBothIdesAndOutAgain) {
  PrepareLaterRun(Delphi12(temp.path(), true));
  FillPlatformMedium();
  const std::vector<std::string> before = IdeKeys();
  const std::string search32 = Lib("Win32", "Search Path");
  const std::string search64 = Lib("Win64", "Search Path");
  const std::string browse32 = Lib("Win32", "Browsing Path");
  const std::string browse64 = Lib("Win64", "Browsing Path");

  auto form = StartAndPoint();
  form->OKBtnClick();
  ASSERT_EQ(view->CurrentPage(), SetupPage::Finish);

  // Files: package builds into each platform's output folders, units into target\<platform>.
  EXPECT_EQ(ReadTextFile(common + "\\Bpl\\dclNorvik.bpl"), "Win32 design\r\n");
  EXPECT_EQ(ReadTextFile(common + "\\Bpl\\Win64\\dclNorvik.bpl"), "Win64 design\r\n");
  EXPECT_EQ(ReadTextFile(common + "\\Bpl\\Win64\\Norvik.bpl"), "Win64 runtime\r\n");
  EXPECT_EQ(ReadTextFile(common + "\\Dcp\\Norvik.dcp"), "Win32\r\n");
  EXPECT_EQ(ReadTextFile(common + "\\Dcp\\Win64\\Norvik.dcp"), "Win64\r\n");
  EXPECT_EQ(ReadTextFile(target + "\\Units\\Win32\\PelmoraGrid.dcu"), "Win32\r\n");
  EXPECT_EQ(ReadTextFile(target + "\\Units\\Win64\\PelmoraGrid.dcu"), "Win64\r\n");
  EXPECT_TRUE(FileExists(target + "\\Units\\PelmoraGrid.dfm"));
  EXPECT_TRUE(FileExists(target + "\\Source\\PelmoraGrid.pas"));
  EXPECT_TRUE(FolderNames(target + "\\Package\\Win64").empty());  // every file of it had an output folder

  // Paths: each platform's units in its own key; sources without platform folders are Win32's.
  EXPECT_EQ(Lib("Win32", "Search Path"), search32 + ";" + target + "\\Units\\Win32");
  EXPECT_EQ(Lib("Win64", "Search Path"), search64 + ";" + target + "\\Units\\Win64");
  EXPECT_EQ(Lib("Win32", "Browsing Path"), browse32 + ";" + target + "\\Source");
  EXPECT_EQ(Lib("Win64", "Browsing Path"), browse64);
  EXPECT_EQ(Lib("Linux64", "Search Path"), Value(RegRoot::LocalMachine, ide.baseKey() + "\\Library\\Linux64", "Search Path"));

  // Packages: the Win32 build in the 32-bit IDE's list, the Win64 build in the 64-bit IDE's.
  EXPECT_EQ(Value(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages", common + "\\Bpl\\dclNorvik.bpl"),
            "Norvik Components");
  EXPECT_EQ(Value(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages x64", common + "\\Bpl\\Win64\\dclNorvik.bpl"),
            "Norvik Components");
  EXPECT_EQ(ValueLines(registry, RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages").size(), 4u);
  EXPECT_EQ(ValueLines(registry, RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages x64").size(), 2u);
  const std::string finish = view->FinishText();
  EXPECT_TRUE(Contains(finish, "Package dclNorvik.bpl Installed\r\n")) << finish;
  EXPECT_TRUE(Contains(finish, "Package dclNorvik.bpl Installed in the 64-bit IDE")) << finish;
  EXPECT_TRUE(Contains(finish, "All files copied successfully")) << finish;

  Remove();
  EXPECT_EQ(IdeKeys(), before);
  for (const char* gone : {"Bpl\\dclNorvik.bpl", "Bpl\\Win64\\dclNorvik.bpl", "Bpl\\Win64\\Norvik.bpl",
                           "Dcp\\Win64\\Norvik.dcp", "Dcp\\Norvik.dcp"})
    EXPECT_FALSE(FileExists(common + "\\" + gone)) << gone;
  EXPECT_FALSE(DirectoryExists(target + "\\Units"));
  EXPECT_FALSE(DirectoryExists(target + "\\Package"));
  EXPECT_TRUE(DirectoryExists(common + "\\Bpl\\Win64"));  // the IDE's own folder stays
}

// Without the 64-bit IDE its list is never made; the Win64 build is installed all the same, for
// building. XE2, the first release with a key per platform, gets the same.
TEST_F(PlatformInstall, WithoutThe64BitIdeOnlyThe32BitListChanges) {
  for (bool xe2 : {false, true}) {
    SCOPED_TRACE(xe2 ? "XE2" : "12 without the 64-bit IDE");
    registry = MemoryRegistry();
    ui = ScriptedInteraction();
    PrepareLaterRun(xe2 ? DelphiXE2(temp.path()) : Delphi12(temp.path(), false));
    FillPlatformMedium();
    const std::vector<std::string> before = IdeKeys();
    auto form = StartAndPoint();
    form->OKBtnClick();
    ASSERT_EQ(view->CurrentPage(), SetupPage::Finish);
    EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages x64", RegAccess::Read));
    EXPECT_TRUE(FileExists(common + "\\Bpl\\Win64\\dclNorvik.bpl"));
    EXPECT_EQ(Value(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages", common + "\\Bpl\\dclNorvik.bpl"),
              "Norvik Components");
    // From 12.3 on a Win64 design package has an IDE to go to, which is not installed here: the page
    // says so. XE2 has no 64-bit IDE at all.
    EXPECT_EQ(Contains(view->FinishText(), "The Win64 build of dclNorvik.bpl was copied but not registered: Delphi 12 "
                                           "Athens has no 64-bit IDE installed"),
              !xe2)
        << view->FinishText();
    EXPECT_FALSE(Contains(view->FinishText(), "Installed in the 64-bit IDE")) << view->FinishText();
    EXPECT_TRUE(Contains(view->FinishText(), "Package dclNorvik.bpl Installed\r\n")) << view->FinishText();
    EXPECT_TRUE(Contains(Lib("Win64", "Search Path"), target + "\\Units\\Win64"));
    Remove();
    EXPECT_EQ(IdeKeys(), before);
    EXPECT_FALSE(FileExists(common + "\\Bpl\\Win64\\dclNorvik.bpl"));
  }
}

// A platform the IDE does not have is not installed, and the page says so; the others are.
TEST_F(PlatformInstall, APlatformTheIdeLacksIsNamedAndLeftOut) {
  PrepareLaterRun(DelphiXE2(temp.path()));
  FillPlatformMedium();
  AddMediumFile("Units\\Linux64\\PelmoraGrid.o");
  const std::vector<std::string> before = IdeKeys();
  auto form = StartAndPoint();
  form->OKBtnClick();
  EXPECT_FALSE(DirectoryExists(target + "\\Units\\Linux64"));
  EXPECT_TRUE(FileExists(target + "\\Units\\Win64\\PelmoraGrid.dcu"));
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Library\\Linux64", RegAccess::Read));
  EXPECT_TRUE(Contains(view->FinishText(),
                       "The Linux64 files of Units were not installed: Delphi XE2 has no Linux64 platform"))
      << view->FinishText();
  Remove();
  EXPECT_EQ(IdeKeys(), before);
}

// 2009 to XE keep one Library key, which is Win32's: the Win32 folder goes there, Win64 is left
// out.
TEST_F(PlatformInstall, ReleasesBeforeXE2UseTheirOneLibraryKeyForWin32) {
  PrepareLaterRun(Delphi2009(temp.path()));
  FillPlatformMedium();
  const std::vector<std::string> before = IdeKeys();
  const std::string search = Library("Search Path");
  auto form = StartAndPoint();
  form->OKBtnClick();
  EXPECT_EQ(Library("Search Path"), search + ";" + target + "\\Units\\Win32");
  EXPECT_FALSE(DirectoryExists(target + "\\Units\\Win64"));
  EXPECT_TRUE(Contains(view->FinishText(), "Delphi 2009 has no Win64 platform")) << view->FinishText();
  EXPECT_TRUE(FileExists(common + "\\Bpl\\dclNorvik.bpl"));
  Remove();
  EXPECT_EQ(IdeKeys(), before);
}

// A platform's output folder may lie anywhere the user set it: its files are installed there and
// removed from there.
TEST_F(PlatformInstall, APlatformsOwnOutputFolderAnywhere) {
  PrepareLaterRun(Delphi12(temp.path(), true));
  FillPlatformMedium();
  const std::string bpl64 = temp / "Bpl64";
  ForceDirectories(bpl64);
  registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Library\\Win64", RegAccess::Write)
      ->SetValue("Package DPL Output", MakeAnsiString(bpl64));
  const std::vector<std::string> before = IdeKeys();
  auto form = StartAndPoint();
  form->OKBtnClick();
  EXPECT_EQ(ReadTextFile(bpl64 + "\\dclNorvik.bpl"), "Win64 design\r\n");
  EXPECT_EQ(Value(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages x64", bpl64 + "\\dclNorvik.bpl"),
            "Norvik Components");
  Remove();
  EXPECT_EQ(IdeKeys(), before);
  EXPECT_EQ(FolderNames(bpl64), Strings{});
}

// Packages put into the IDE's own output folder, as the page proposes: its platform folders were
// there before and stay after the removal.
TEST_F(PlatformInstall, TheIdesOwnPlatformFoldersStay) {
  PrepareLaterRun(Delphi12(temp.path(), true));
  FillPlatformMedium();
  AddMediumFile("Package\\Win64\\Norvik.dpk");  // no output folder of its own: to the package folder
  auto form = StartAndPoint();
  view->SetPathText(Category::Package, "$(BDSCOMMONDIR)\\Bpl");
  form->OKBtnClick();
  EXPECT_TRUE(FileExists(common + "\\Bpl\\Win64\\dclNorvik.bpl"));
  EXPECT_TRUE(FileExists(common + "\\Bpl\\Win64\\Norvik.dpk"));
  Remove();
  EXPECT_EQ(FolderNames(common + "\\Bpl\\Win64"), Strings{});
  EXPECT_TRUE(DirectoryExists(common + "\\Bpl\\Win64"));
}

// Removal takes out what the install log records, platform by platform: what the user added to
// a path or to the 64-bit IDE's list meanwhile stays.
TEST_F(PlatformInstall, RemovalTakesOnlyWhatTheLogRecords) {
  PrepareLaterRun(Delphi12(temp.path(), true));
  FillPlatformMedium();
  auto form = StartAndPoint();
  form->OKBtnClick();
  const std::string log = "software\\Calderix\\Norvik\\Install\\BDS23\\Log";
  EXPECT_EQ(Value(RegRoot::CurrentUser, log, "PackageX1"), common + "\\Bpl\\Win64\\dclNorvik.bpl");
  EXPECT_EQ(Value(RegRoot::CurrentUser, log, "SearchPath_Win64"), target + "\\Units\\Win64");
  EXPECT_EQ(Value(RegRoot::CurrentUser, log, "SearchPath"), target + "\\Units\\Win32");
  // Meanwhile the user adds an entry of their own to the Win64 path and a package of their own.
  const std::string win64 = ide.baseKey() + "\\Library\\Win64";
  const std::string mine = Lib("Win64", "Search Path") + ";D:\\Mine";
  registry.OpenKey(RegRoot::CurrentUser, win64, RegAccess::Write)->SetValue("Search Path", MakeAnsiString(mine));
  registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages x64", RegAccess::Write)
      ->SetValue("D:\\Mine\\dclMine.bpl", MakeAnsiString("Mine"));
  Remove();
  EXPECT_EQ(Lib("Win64", "Search Path"), Value(RegRoot::LocalMachine, win64, "Search Path") + ";D:\\Mine");
  EXPECT_EQ(ValueLines(registry, RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages x64"),
            (Strings{"$(BDS)\\bin64\\dclstd290.bpl=Embarcadero Standard Components", "D:\\Mine\\dclMine.bpl=Mine"}));
}

// The IDEs up to 2007 know no platforms: folders named Win32 and Win64 are copied as any other
// folder, and the category folder itself goes into the one search path, as always.
TEST_F(PlatformInstall, OlderIdesCopyPlatformFoldersAsAnyFolder) {
  PrepareDelphi7Run();
  AddMediumFile("Units\\Win32\\PelmoraGrid.dcu");
  AddMediumFile("Units\\Win64\\PelmoraGrid.dcu");
  const std::string search = Library("Search Path");
  auto form = StartWithTargets();
  form->OKBtnClick();
  EXPECT_EQ(Library("Search Path"), search + ";" + target + "\\Units");
  EXPECT_TRUE(FileExists(target + "\\Units\\Win32\\PelmoraGrid.dcu"));
  EXPECT_TRUE(FileExists(target + "\\Units\\Win64\\PelmoraGrid.dcu"));
  EXPECT_FALSE(Contains(view->FinishText(), "platform")) << view->FinishText();
}

// A changed library path makes the IDE read its paths again at its next start: the flag is set,
// logged, and set again by the removal (which took the entries out) even where the IDE had read
// and cleared it meanwhile. An installation that changes no path leaves the flag alone.
TEST_F(PlatformInstall, ChangedPathsMakeTheIdeReadThemAgain) {
  PrepareLaterRun(Delphi12(temp.path(), false));
  FillPlatformMedium();
  auto form = StartAndPoint();
  form->OKBtnClick();
  EXPECT_EQ(EnvOptionsFlag(), "1");
  EXPECT_EQ(LaterLog("EnvOptionsUpdate"), "1");
  registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Globals", RegAccess::Write)
      ->SetValue("ForceEnvOptionsUpdate", MakeAnsiString("0"));  // as if the IDE had read them
  Remove();
  EXPECT_EQ(EnvOptionsFlag(), "1");

  // Documentation only: no path changes, no flag.
  registry = MemoryRegistry();
  ui = ScriptedInteraction();
  PrepareLaterRun(Delphi12(temp.path(), false));
  AddMediumFile("Doc\\Guide.pdf");
  auto docs = StartAndPoint();
  for (const CategoryInfo& info : kCategories) view->SetChecked(info.category, info.category == Category::Doc);
  docs->OKBtnClick();
  ASSERT_EQ(view->CurrentPage(), SetupPage::Finish);
  EXPECT_EQ(EnvOptionsFlag(), "<none>");
  Remove();
  EXPECT_EQ(EnvOptionsFlag(), "<none>");
}

// An installation that adds no path, and its removal, leave every path of the IDE as it was:
// each platform's library paths, its C++ include paths and its PATH override keep their untidy
// entries and their kind, and no value is made where the IDE has none.
TEST_F(PlatformInstall, PathsTheLogNamesNothingOfAreNeverWritten) {
  PrepareLaterRun(Delphi12(temp.path(), true));
  AddMediumFile("Doc\\Guide.pdf");
  const RegValue untidy = MakeAnsiString(" $(BDS)\\lib ;;$(BDS)\\Imports; ", kRegExpandSz);
  for (const char* platform : {"Win32", "Win64"}) {
    const std::string p = platform;
    auto library = registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Library\\" + p, RegAccess::All);
    library->SetValue("Search Path", untidy);
    library->DeleteValue("Browsing Path");
    registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\C++\\Paths\\" + p, RegAccess::All)
        ->SetValue("IncludePath", untidy);
  }
  registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Environment Variables", RegAccess::All)
      ->SetValue("PATH", untidy);
  const std::vector<std::string> before = IdeKeys();
  auto form = StartAndPoint();
  for (const CategoryInfo& info : kCategories) view->SetChecked(info.category, info.category == Category::Doc);
  form->OKBtnClick();
  ASSERT_EQ(view->CurrentPage(), SetupPage::Finish);
  EXPECT_EQ(IdeKeys(), before);
  Remove();
  EXPECT_EQ(IdeKeys(), before);
}

// The later releases take a component's palette page from its package: the page field is
// disabled and says so, nothing is written to a Palette key even where one is left, and no
// Component item is logged.
TEST_F(PlatformInstall, NoPaletteWritesForTheLaterReleases) {
  PrepareLaterRun(Delphi13(temp.path()));
  FillPlatformMedium();
  WriteIni("Component=Norvik\r\nLanguage=Delphi 13\r\nRegistrySection=Norvik\\Install\r\n\r\n"
           "[DELETE]\r\nCOMPONENT=TPelmoraOldGrid\r\n\r\n"
           "[REGISTER]\r\nCOMPONENT=TPelmoraGrid\r\nPACKAGE=dclNorvik.bpl Norvik Components\r\n");
  registry.CreateKey(RegRoot::CurrentUser, ide.baseKey() + "\\Palette", RegAccess::All)
      ->SetValue("Samples", MakeAnsiString("TGauge;TPelmoraOldGrid;"));
  const std::vector<std::string> before = IdeKeys();
  auto form = StartAndPoint();
  EXPECT_FALSE(view->PaletteEnabled());
  EXPECT_EQ(view->PaletteText(), kPaletteFromPackage);
  EXPECT_EQ(view->PaletteChoices(), Strings{""});
  form->OKBtnClick();
  ASSERT_EQ(view->CurrentPage(), SetupPage::Finish);
  EXPECT_EQ(Value(RegRoot::CurrentUser, ide.baseKey() + "\\Palette", "Samples"), "TGauge;TPelmoraOldGrid;");
  EXPECT_EQ(ValueLines(registry, RegRoot::CurrentUser, ide.baseKey() + "\\Palette").size(), 1u);
  EXPECT_EQ(LaterLog("Component1"), "<none>");
  EXPECT_EQ(LaterLog("PackageX1"), common + "\\Bpl\\Win64\\dclNorvik.bpl");  // the package itself went in
  EXPECT_EQ(Value(RegRoot::CurrentUser, "software\\Calderix\\Norvik\\Install\\BDS37", "SetupPalette"), "");
  Remove();
  EXPECT_EQ(IdeKeys(), before);
}

// A .chm of the Help category goes into the HTML Help list from XE8 on, titled by the settings'
// HelpTitle or else by its name, and out again with the keys made for it; before XE8 the page
// says to open it by hand, and nothing is written.
TEST_F(PlatformInstall, HtmlHelpFromXE8OnAndByHandBefore) {
  struct Case {
    SimulatedIde later;
    const char* helpTitle;  // empty: none in the settings
    const char* valueName;  // nullptr: not registered
    bool belowRoot;         // the help folder named through $(BDS), which expands with a doubled "\"
  } cases[] = {
      {Delphi12(temp.path(), false), "", "Pelmora", false},
      {Delphi13(temp.path()), "Norvik Pelmora Reference", "Norvik Pelmora Reference", true},
      {DelphiXE2(temp.path()), "", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.later.language);
    registry = MemoryRegistry();
    ui = ScriptedInteraction();
    RemoveTree(target);
    PrepareLaterRun(c.later);
    WriteIni("Component=Norvik\r\nLanguage=" + ide.language + "\r\nRegistrySection=Norvik\\Install\r\n" +
             (*c.helpTitle ? "HelpTitle=" + std::string(c.helpTitle) + "\r\n" : std::string()) +
             "\r\n[REGISTER]\r\nHELP=Pelmora.chm\r\n");
    AddMediumFile("Help\\Pelmora.chm");
    const std::vector<std::string> before = IdeKeys();
    auto form = StartAndPoint();
    if (c.belowRoot) view->SetPathText(Category::Help, "$(BDS)\\Norvik Help");
    form->OKBtnClick();
    ASSERT_EQ(view->CurrentPage(), SetupPage::Finish);
    const std::string chm = c.belowRoot ? ide.rootDir + "Norvik Help\\Pelmora.chm" : target + "\\Help\\Pelmora.chm";
    const std::string list = ide.baseKey() + "\\Help\\HtmlHelp1Files";
    if (c.valueName) {
      EXPECT_EQ(Value(RegRoot::CurrentUser, list, c.valueName), chm);
      EXPECT_EQ(ValueLines(registry, RegRoot::CurrentUser, list).size(), 1u);
      EXPECT_TRUE(Contains(view->FinishText(), "Helpfile Pelmora.chm registered")) << view->FinishText();
      EXPECT_EQ(LaterLog("HtmlHelp1"), std::string(c.valueName) + "|" + chm);
    } else {
      EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Help", RegAccess::Read));
      EXPECT_TRUE(Contains(view->FinishText(), "Helpfile Pelmora.chm is not registered: Delphi XE2 cannot list it "
                                               "among its help files; open " + chm + " by hand"))
          << view->FinishText();
    }
    Remove();
    EXPECT_EQ(IdeKeys(), before);
    EXPECT_FALSE(FileExists(chm));
  }
}

// Another product's HTML Help under our title keeps it: ours is listed under the first free
// "<title> (n)", the page says so, and the removal takes out only ours.
TEST_F(PlatformInstall, AnotherProductsHtmlHelpTitleIsKept) {
  PrepareLaterRun(Delphi12(temp.path(), false));
  WriteIni("Component=Norvik\r\nLanguage=" + ide.language + "\r\nRegistrySection=Norvik\\Install\r\n" +
           "\r\n[REGISTER]\r\nHELP=Pelmora.chm\r\n");
  AddMediumFile("Help\\Pelmora.chm");
  const std::string list = ide.baseKey() + "\\Help\\HtmlHelp1Files";
  registry.CreateKey(RegRoot::CurrentUser, list, RegAccess::All)
      ->SetValue("Pelmora", MakeAnsiString("C:\\Other\\Pelmora.chm"));
  const std::vector<std::string> before = IdeKeys();

  StartAndPoint()->OKBtnClick();

  const std::string chm = target + "\\Help\\Pelmora.chm";
  EXPECT_EQ(Value(RegRoot::CurrentUser, list, "Pelmora"), "C:\\Other\\Pelmora.chm");
  EXPECT_EQ(Value(RegRoot::CurrentUser, list, "Pelmora (2)"), chm);
  EXPECT_EQ(LaterLog("HtmlHelp1"), "Pelmora (2)|" + chm);
  EXPECT_TRUE(Contains(view->FinishText(), "Helpfile Pelmora.chm registered as \"Pelmora (2)\": another help file "
                                           "has the title \"Pelmora\"\r\n"))
      << view->FinishText();
  Remove();
  EXPECT_EQ(IdeKeys(), before);
}

// The C++ include path of each platform gets the Include category's platform folders; without
// platform folders the category serves Win32. Out again exactly.
TEST_F(PlatformInstall, IncludeFoldersGoIntoEachPlatformsCppPath) {
  PrepareLaterRun(Delphi12(temp.path(), false));
  FillPlatformMedium();
  AddMediumFile("Include\\Win32\\PelmoraGrid.hpp", "Win32\r\n");
  AddMediumFile("Include\\Win64\\PelmoraGrid.hpp", "Win64\r\n");
  const std::string cpp = ide.baseKey() + "\\C++\\Paths\\";
  const std::string include32 = Value(RegRoot::CurrentUser, cpp + "Win32", "IncludePath");
  const std::string include64 = Value(RegRoot::CurrentUser, cpp + "Win64", "IncludePath");
  const std::vector<std::string> before = IdeKeys();
  auto form = StartAndPoint();
  form->OKBtnClick();
  EXPECT_EQ(ReadTextFile(target + "\\Include\\Win64\\PelmoraGrid.hpp"), "Win64\r\n");
  EXPECT_EQ(Value(RegRoot::CurrentUser, cpp + "Win32", "IncludePath"), include32 + ";" + target + "\\Include\\Win32");
  EXPECT_EQ(Value(RegRoot::CurrentUser, cpp + "Win64", "IncludePath"), include64 + ";" + target + "\\Include\\Win64");
  EXPECT_EQ(LaterLog("IncludePath_Win64"), target + "\\Include\\Win64");
  Remove();
  EXPECT_EQ(IdeKeys(), before);

  // Without platform folders: Win32's path only; 2009 keeps one C++\Paths key.
  for (bool d2009 : {false, true}) {
    SCOPED_TRACE(d2009 ? "2009" : "12, no platform folders");
    registry = MemoryRegistry();
    ui = ScriptedInteraction();
    RemoveTree(medium + "\\Include");
    PrepareLaterRun(d2009 ? Delphi2009(temp.path()) : Delphi12(temp.path(), false));
    AddMediumFile("Include\\PelmoraGrid.hpp");
    const std::string key = ide.baseKey() + (d2009 ? "\\C++\\Paths" : "\\C++\\Paths\\Win32");
    const std::string was = Value(RegRoot::CurrentUser, key, "IncludePath");
    const std::vector<std::string> fresh = IdeKeys();
    auto again = StartAndPoint();
    again->OKBtnClick();
    EXPECT_EQ(Value(RegRoot::CurrentUser, key, "IncludePath"), was + ";" + target + "\\Include");
    if (!d2009) {
      EXPECT_EQ(Value(RegRoot::CurrentUser, cpp + "Win64", "IncludePath"), include64);
    }
    Remove();
    EXPECT_EQ(IdeKeys(), fresh);
  }
}

// Runtime packages in a folder that is not the IDE's own package folder go on the IDE's PATH
// override, for each IDE that loads them; the removal takes exactly that entry out and deletes a
// value it made. In the IDE's own folders nothing is added.
TEST_F(PlatformInstall, PackageFoldersOutsideTheIdesOwnGoOnItsPath) {
  PrepareLaterRun(Delphi12(temp.path(), true));
  FillPlatformMedium();
  const std::string bpl32 = temp / "Bpl32", bpl64 = temp / "Bpl64";
  ForceDirectories(bpl32);
  ForceDirectories(bpl64);
  registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Library\\Win32", RegAccess::Write)
      ->SetValue("Package DPL Output", MakeAnsiString(bpl32));
  registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Library\\Win64", RegAccess::Write)
      ->SetValue("Package DPL Output", MakeAnsiString(bpl64));
  const std::string env = ide.baseKey() + "\\Environment Variables";
  const std::vector<std::string> before = IdeKeys();
  auto form = StartAndPoint();
  form->OKBtnClick();
  EXPECT_TRUE(FileExists(bpl32 + "\\Norvik.bpl"));
  EXPECT_EQ(Value(RegRoot::CurrentUser, env, "PATH"), bpl64 + ";" + bpl32 + ";$(PATH)");
  EXPECT_EQ(LaterLog("PathOverride"), bpl32 + ";" + bpl64);
  EXPECT_EQ(LaterLog("PathOverrideMade"), "1");
  // The user adds a folder of their own meanwhile: it stays, and so does the value.
  registry.OpenKey(RegRoot::CurrentUser, env, RegAccess::Write)
      ->SetValue("PATH", MakeAnsiString(bpl64 + ";" + bpl32 + ";$(PATH);D:\\Mine"));
  Remove();
  EXPECT_EQ(Value(RegRoot::CurrentUser, env, "PATH"), "$(PATH);D:\\Mine");
  registry.OpenKey(RegRoot::CurrentUser, env, RegAccess::Write)->DeleteValue("PATH");
  EXPECT_EQ(IdeKeys(), before);

  // Into the IDE's own Bpl and Bpl\Win64 (the fresh IDE's output folders): no PATH at all.
  registry = MemoryRegistry();
  ui = ScriptedInteraction();
  PrepareLaterRun(Delphi12(temp.path(), true));
  auto own = StartAndPoint();
  own->OKBtnClick();
  EXPECT_TRUE(FileExists(common + "\\Bpl\\Norvik.bpl"));
  EXPECT_EQ(Value(RegRoot::CurrentUser, env, "PATH"), "<none>");
  EXPECT_EQ(LaterLog("PathOverride"), "<none>");
  Remove();

  // A PATH that cannot be read whole as text is left as it is: the page says what to do instead.
  registry = MemoryRegistry();
  ui = ScriptedInteraction();
  PrepareLaterRun(Delphi12(temp.path(), false));
  registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Library\\Win32", RegAccess::Write)
      ->SetValue("Package DPL Output", MakeAnsiString(bpl32));
  const char bytes[] = {1, 2};
  registry.OpenKey(RegRoot::CurrentUser, env, RegAccess::Write)->SetValue("PATH", MakeBinary(bytes, sizeof bytes));
  const std::vector<std::string> unreadable = IdeKeys();
  auto noKey = StartAndPoint();
  noKey->OKBtnClick();
  EXPECT_TRUE(Contains(view->FinishText(), "Add " + bpl32 + " to PATH among the environment variables in the options "
                                           "of Delphi 12 Athens: its packages are there, and Setup could not change "
                                           "that PATH"))
      << view->FinishText();
  EXPECT_EQ(LaterLog("PathOverride"), "<none>");
  Remove();
  EXPECT_EQ(IdeKeys(), unreadable);
}

// [DELETE] of a later release: a FILE mask is looked for in every platform's search path folders,
// a PACKAGE text cleans the 64-bit IDE's list too, by the packages' file names: an old release
// registered from the IDE's bin64 goes, the IDE's own packages stay.
TEST_F(PlatformInstall, ObsoleteFilesAndPackagesOfEveryPlatform) {
  PrepareLaterRun(Delphi13(temp.path()));
  FillPlatformMedium();
  WriteIni("Component=Norvik\r\nLanguage=Delphi 13\r\nRegistrySection=Norvik\\Install\r\n\r\n"
           "[DELETE]\r\nFILE=PelmoraOld*.dcu\r\nPACKAGE=PelmoraOld\r\nPACKAGE=bin64\r\n\r\n"
           "[REGISTER]\r\nPACKAGE=dclNorvik.bpl Norvik Components\r\n");
  const std::string old64 = temp / "Old\\Win64";
  ForceDirectories(old64);
  WriteTextFile(old64 + "\\PelmoraOldGrid.dcu", "old\r\n");
  WriteTextFile(old64 + "\\Unrelated.dcu", "keep\r\n");
  auto win64 = registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Library\\Win64", RegAccess::All);
  RegValue search;
  win64->QueryValue("Search Path", &search);
  win64->SetValue("Search Path", MakeAnsiString(ValueAsAnsi(search) + ";" + temp.path() + "\\Old\\$(Platform)"));
  auto known64 = registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages x64", RegAccess::All);
  known64->SetValue(old64 + "\\dclPelmoraOld.bpl", MakeAnsiString("old"));
  known64->SetValue("$(BDS)\\bin64\\dclPelmoraOld370.bpl", MakeAnsiString("old, from the IDE's bin64"));
  known64->SetValue("$(BDS)\\bin64\\dclstd370.bpl", MakeAnsiString("the IDE's own"));
  auto form = StartAndPoint();
  form->OKBtnClick();
  EXPECT_FALSE(FileExists(old64 + "\\PelmoraOldGrid.dcu"));
  EXPECT_TRUE(FileExists(old64 + "\\Unrelated.dcu"));
  EXPECT_EQ(Value(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages x64", old64 + "\\dclPelmoraOld.bpl"), "<none>");
  EXPECT_EQ(Value(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages x64", "$(BDS)\\bin64\\dclPelmoraOld370.bpl"),
            "<none>");
  EXPECT_EQ(Value(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages x64", "$(BDS)\\bin64\\dclstd370.bpl"),
            "the IDE's own");
}

}  // namespace

namespace {

// Ends an installation right before its n-th registry write, as a killed process would: nothing
// after that point happens.
struct CutShort {};

class PlatformInstallCut : public PlatformInstall {
 protected:
  // The IDE as freshly installed, its output folders empty, no trace of the product.
  // Every kind of change a run makes in a later IDE: both IDEs' package lists, each platform's
  // search and include path, the paths flag, the HTML Help list (with the keys it makes) and the
  // PATH override (the Win64 packages go to a folder of the user's).
  void Reset() {
    registry = MemoryRegistry();
    RemoveTree(target);
    RemoveTree(common);
    RemoveTree(bpl64);
    PrepareLaterRun(Delphi12(temp.path(), true));
    WriteIni("Component=Norvik\r\nLanguage=Delphi 12\r\nRegistrySection=Norvik\\Install\r\n\r\n"
             "[REGISTER]\r\nPACKAGE=dclNorvik.bpl Norvik Components\r\nHELP=Pelmora.chm\r\n");
    ForceDirectories(bpl64);
    registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Library\\Win64", RegAccess::Write)
        ->SetValue("Package DPL Output", MakeAnsiString(bpl64));
  }
  void FillWholeMedium() {
    FillPlatformMedium();
    AddMediumFile("Include\\Win32\\PelmoraGrid.hpp");
    AddMediumFile("Include\\Win64\\PelmoraGrid.hpp");
    AddMediumFile("Help\\Pelmora.chm");
  }
  std::string bpl64 = temp / "Bpl64";
  std::vector<std::string> Files() {
    std::vector<std::string> files;
    for (const std::string& dir :
         {common + "\\Bpl", common + "\\Bpl\\Win64", common + "\\Dcp", common + "\\Dcp\\Win64", bpl64})
      for (const std::string& name : FolderNames(dir))
        if (!DirectoryExists(dir + "\\" + name)) files.push_back(dir + "\\" + name);
    return files;
  }
  // An installation through a registry that counts its writes and is cut before write cutAt
  // (never for 0); the number of writes it made.
  long Install(long cutAt) {
    ForwardingRegistry counting(registry);
    long writes = 0;
    auto write = [&](const RegCall&) -> std::optional<RegStatus> {
      if (++writes == cutAt) throw CutShort{};
      return std::nullopt;
    };
    counting.onSetValue = counting.onDeleteValue = counting.onDeleteSelf = counting.onDeleteTree = write;
    view = std::make_unique<MemorySetupView>(SetupEdition::Full);
    TSetupForm form({counting, RealDisk(), ui}, *view, SetupEdition::Full, medium + "\\Setup.exe");
    try {
      if (!form.FormCreate()) return writes;
      for (const CategoryInfo& info : kCategories) view->SetPathText(info.category, target + "\\" + info.sourceFolder);
      form.OKBtnClick();
    } catch (const CutShort&) {
    }
    return writes;
  }
};

// Whatever write a run is cut before, the removal that follows leaves the IDE's keys as they were
// and takes every file: every change is logged before it is made. The only folder a whole
// installation and removal leave, the target's parent that the first target folder was made in,
// may stay.
TEST_F(PlatformInstallCut, ARunCutBeforeAnyWriteIsRemovedWhole) {
  FillWholeMedium();
  Reset();
  const std::vector<std::string> fresh = IdeKeys();
  const long writes = Install(0);
  ASSERT_EQ(view->CurrentPage(), SetupPage::Finish);
  ASSERT_GE(writes, 20);
  // The whole run made every kind of change it is cut in below.
  ASSERT_EQ(Value(RegRoot::CurrentUser, ide.baseKey() + "\\Environment Variables", "PATH"), bpl64 + ";$(PATH)");
  ASSERT_EQ(Value(RegRoot::CurrentUser, ide.baseKey() + "\\Help\\HtmlHelp1Files", "Pelmora"),
            target + "\\Help\\Pelmora.chm");
  ASSERT_NE(Value(RegRoot::CurrentUser, ide.baseKey() + "\\C++\\Paths\\Win64", "IncludePath").find(target + "\\Include\\Win64"),
            std::string::npos);
  ASSERT_EQ(EnvOptionsFlag(), "1");
  Remove();
  ASSERT_EQ(IdeKeys(), fresh);
  const std::vector<std::string> leftByWholeRun = DirectoryExists(target) ? FolderNames(target) : Strings{};
  ASSERT_EQ(leftByWholeRun, Strings{});
  std::string failures;
  for (long cut = 1; cut <= writes; ++cut) {
    Reset();
    Install(cut);
    ui = ScriptedInteraction();
    Remove();
    const std::string point = "cut before write " + std::to_string(cut) + ": ";
    if (IdeKeys() != fresh) failures += point + "the IDE's keys differ\n";
    if (DirectoryExists(target))
      for (const std::string& name : FolderNames(target)) failures += point + "left " + name + "\n";
    for (const std::string& file : Files()) failures += point + "left " + file + "\n";
  }
  EXPECT_EQ(failures, "") << writes << " writes";
}

}  // namespace
