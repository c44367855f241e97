// Installation and removal with platform folders on the medium, headless, into simulated later
// releases (XE2, 12 with and without the 64-bit IDE, 2009) and, unchanged, Delphi 7.

#include "SetupFixture.h"

#include "FileSystem.h"
#include "ForwardingRegistry.h"

using Strings = std::vector<std::string>;

namespace {

const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class PlatformInstall : public SetupFixture {
 protected:
  // The IDE with its shared documents in a folder of the test, its package output folders made.
  void Prepare(const SimulatedIde& later) {
    ide = later;
    ide.Build(registry);
    registry.CreateKey(RegRoot::LocalMachine, kUninstall, RegAccess::All);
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
  std::unique_ptr<TSetupForm> StartAndPoint() {
    auto form = Start();
    for (const CategoryInfo& info : kCategories) view->SetPathText(info.category, target + "\\" + info.sourceFolder);
    return form;
  }
  void Remove() {
    ui.QueueAnswers({MessageAnswer::Yes, MessageAnswer::Ok});
    EXPECT_FALSE(MakeForm({"/Remove"})->FormCreate());
    EXPECT_EQ(ui.messages().back().text, "Norvik is removed");
  }
  std::string Lib(const std::string& platform, const std::string& name) {
    return Value(RegRoot::CurrentUser, ide.baseKey() + "\\Library\\" + platform, name);
  }
  std::vector<std::string> IdeKeys() {
    std::vector<std::string> dump = KeyDump(registry, RegRoot::CurrentUser, ide.baseKey());
    for (const std::string& line : KeyDump(registry, RegRoot::LocalMachine, ide.baseKey())) dump.push_back("HKLM" + line);
    return dump;
  }

  std::string common = temp / "Common";
};

// The whole way into 12 with the 64-bit IDE and out again: each platform's files in their own
// folders, each platform's path, both IDEs' package lists; the removal leaves the IDE's keys as
// they were, value for value.
TEST_F(PlatformInstall, IntoTwelveWithBothIdesAndOutAgain) {
  Prepare(Delphi12(temp.path(), true));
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
    Prepare(xe2 ? DelphiXE2(temp.path()) : Delphi12(temp.path(), false));
    FillPlatformMedium();
    const std::vector<std::string> before = IdeKeys();
    auto form = StartAndPoint();
    form->OKBtnClick();
    ASSERT_EQ(view->CurrentPage(), SetupPage::Finish);
    EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages x64", RegAccess::Read));
    EXPECT_TRUE(FileExists(common + "\\Bpl\\Win64\\dclNorvik.bpl"));
    EXPECT_EQ(Value(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages", common + "\\Bpl\\dclNorvik.bpl"),
              "Norvik Components");
    EXPECT_FALSE(Contains(view->FinishText(), "64-bit IDE")) << view->FinishText();
    EXPECT_TRUE(Contains(Lib("Win64", "Search Path"), target + "\\Units\\Win64"));
    Remove();
    EXPECT_EQ(IdeKeys(), before);
    EXPECT_FALSE(FileExists(common + "\\Bpl\\Win64\\dclNorvik.bpl"));
  }
}

// A platform the IDE does not have is not installed, and the page says so; the others are.
TEST_F(PlatformInstall, APlatformTheIdeLacksIsNamedAndLeftOut) {
  Prepare(DelphiXE2(temp.path()));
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
  Prepare(Delphi2009(temp.path()));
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
  Prepare(Delphi12(temp.path(), true));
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
  Prepare(Delphi12(temp.path(), true));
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
  Prepare(Delphi12(temp.path(), true));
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

}  // namespace

namespace {

// Ends an installation right before its n-th registry write, as a killed process would: nothing
// after that point happens.
struct CutShort {};

class PlatformInstallCut : public PlatformInstall {
 protected:
  // The IDE as freshly installed, its output folders empty, no trace of the product.
  void Reset() {
    registry = MemoryRegistry();
    RemoveTree(target);
    RemoveTree(common);
    Prepare(Delphi12(temp.path(), true));
  }
  std::vector<std::string> Files() {
    std::vector<std::string> files;
    for (const std::string& dir : {common + "\\Bpl", common + "\\Bpl\\Win64", common + "\\Dcp", common + "\\Dcp\\Win64"})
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
    TSetupForm form(counting, ui, *view, SetupEdition::Full, medium + "\\Setup.exe", {});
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
  FillPlatformMedium();
  Reset();
  const std::vector<std::string> fresh = IdeKeys();
  const long writes = Install(0);
  ASSERT_EQ(view->CurrentPage(), SetupPage::Finish);
  ASSERT_GE(writes, 20);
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
