// The installation and removal runs, headless, with real files and a simulated Delphi 7.

#include "SetupFixture.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "AnsiText.h"
#include "FileCopy.h"
#include "FileSystem.h"
#include "ForwardingRegistry.h"
#include "LibraryPaths.h"
#include "UniqueHandle.h"

using Strings = std::vector<std::string>;

namespace {

const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kLog[] = "software\\Calderix\\Norvik\\Install\\Delphi7\\Log";
const char kChoices[] = "software\\Calderix\\Norvik\\Install\\Delphi7";

// Sets a file's last-write time to a time of day other than midnight: saved again by the user.
void TouchAtNoon(const std::string& path) { SetLastWriteTime(path, LocalFileTime(2024, 5, 14, 12, 30, 0)); }

size_t CountFiles(const std::string& dir) {
  size_t count = 0;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((dir + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    count += (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? CountFiles(dir + "\\" + name) : 1;
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return count;
}

// Every file and folder below dir, folders with a trailing "\".
std::set<std::string> ListTree(const std::string& dir) {
  std::set<std::string> paths;
  for (const std::string& name : FolderNames(dir)) {
    std::string path = dir + "\\" + name;
    if (!DirectoryExists(path)) {
      paths.insert(path);
      continue;
    }
    paths.insert(path + "\\");
    for (const std::string& below : ListTree(path)) paths.insert(below);
  }
  return paths;
}

std::set<std::string> Minus(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::set<std::string> rest;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(rest, rest.end()));
  return rest;
}

// A folder of the build machine as the Windows programs under Wine see it.
std::string HostFolder(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

// Takes a file of that name out of the recycle bin (Wine's trash), so that a run's file arrives
// there under its own name.
void TakeOutOfTrash(const std::string& trash, const std::string& name) {
  DeleteFileA((trash + "\\files\\" + name).c_str());
  DeleteFileA((trash + "\\info\\" + name + ".trashinfo").c_str());
}

// A path as the finish page names it: in its full form, a doubled "\\" made one.
std::string Shown(std::string path) {
  for (size_t doubled; (doubled = path.find("\\\\", 1)) != std::string::npos;) path.erase(doubled, 1);
  return path;
}

}  // namespace

class Runs : public SetupFixture {
 protected:
  void SetUp() override { PrepareDelphi7Run(); }

  std::string SearchPath() { return Library("Search Path"); }
  std::string Palette(const std::string& page) { return Value(RegRoot::CurrentUser, ide.baseKey() + "\\Palette", page); }
  Strings KnownPackages() { return ValueLines(registry, RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages"); }
};

TEST_F(Runs, FirstInstallationCopiesRegistersAndRecordsEverything) {
  auto form = StartWithTargets();
  form->OKBtnClick();

  EXPECT_EQ(view->FinishText(),
            "Installing Norvik for Delphi 7\r\n\r\n"
            "All files copied successfully\r\n\r\n"
            "Package dclPelmoraD7.bpl Installed\r\n\r\n"
            "Helpfile Pelmora.hlp registered\r\n\r\n"
            "Thanks for choosing Norvik\r\n\r\n"
            "NOTE:\r\nYou can uninstall the components via 'Add/Remove Programs' in the Control Panel\r\n\r\n");
  EXPECT_EQ(view->CurrentPage(), SetupPage::Finish);
  EXPECT_EQ(view->StatusText(), "Done");

  // Packages went to the IDE's package output folder, the rest where the user said.
  std::string bpl = ide.rootDir + "\\Projects\\Bpl";
  EXPECT_TRUE(FileExists(bpl + "\\dclPelmoraD7.bpl"));
  EXPECT_TRUE(FileExists(bpl + "\\PelmoraD7.dcp"));
  EXPECT_TRUE(FileExists(target + "\\Units\\PelmoraGrid.dcu"));
  EXPECT_TRUE(FileExists(target + "\\Demos\\Grid\\GridDemo.dpr"));
  EXPECT_EQ(FileTimeOfDay(target + "\\Source\\PelmoraGrid.pas", false), 0);

  // The log: seven target folders (the IDE's own Help folder among them, marked as there
  // before) and one demo subfolder, eight files.
  EXPECT_EQ(LogCount("DirCount"), 8);
  EXPECT_EQ(LogCount("FileCount"), 8);
  EXPECT_EQ(LogCount("PackageCount"), 1);
  EXPECT_EQ(LogCount("ComponentCount"), 1);
  EXPECT_EQ(LogCount("HelpCount"), 1);
  EXPECT_EQ(Log("Dir1"), bpl.substr(0, 0) + target + "\\Package");
  EXPECT_EQ(Log("Package1"), "$(DELPHI)\\Projects\\Bpl\\dclPelmoraD7.bpl");
  EXPECT_EQ(Log("Component1"), "TPelmoraGrid");
  EXPECT_EQ(Log("Help1"), "Pelmora.hlp");
  EXPECT_EQ(Log("SourceDir"), medium + "\\");
  EXPECT_EQ(Log("SearchPath"), target + "\\Units");
  EXPECT_EQ(Log("BrowsePath"), target + "\\Source");

  EXPECT_EQ(SearchPath(), "$(DELPHI)\\Lib;$(DELPHI)\\Bin;$(DELPHI)\\Imports;$(DELPHI)\\Projects\\Bpl;" + target + "\\Units");
  EXPECT_EQ(Library("Browsing Path"), "$(DELPHI)\\source\\vcl;$(DELPHI)\\source\\rtl\\Common;" + target + "\\Source");
  EXPECT_EQ(Palette("Norvik"), "Pelmora.TPelmoraGrid;");
  Strings pages;
  for (const std::string& line : ValueLines(registry, RegRoot::CurrentUser, ide.baseKey() + "\\Palette"))
    pages.push_back(line.substr(0, line.find('=')));
  auto after = std::find(pages.begin(), pages.end(), "Data Controls");
  ASSERT_NE(after, pages.end());
  EXPECT_EQ(*(after + 1), "Norvik");
  EXPECT_EQ(Value(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages", "$(DELPHI)\\Projects\\Bpl\\dclPelmoraD7.bpl"),
            "Norvik Pelmora Components");
  // The help file lies in the IDE's own help folder: registered by its bare name.
  EXPECT_NE(ReadTextFile(ide.helpDir() + "d7.ohl").find(":Link Pelmora.hlp"), std::string::npos);
  EXPECT_FALSE(FileExists(ide.helpDir() + "d7.gid"));

  EXPECT_EQ(Value(RegRoot::LocalMachine, std::string(kUninstall) + "\\Norvik for Delphi 7", "UninstallString"),
            "\"" + medium + "\\Setup.exe\" /Remove");
  EXPECT_EQ(Value(RegRoot::CurrentUser, kChoices, "SetupPalette"), "Norvik");
  EXPECT_EQ(Value(RegRoot::CurrentUser, kChoices, "SetupUnitPath"), target + "\\Units");
  EXPECT_EQ(Value(RegRoot::CurrentUser, kChoices, "InstalledHelpPath"), ide.rootDir + "\\Help");
  EXPECT_EQ(Value(RegRoot::CurrentUser, kChoices, "InstalledDocPath"), target + "\\Doc");
}

// A ";" would make two entries of the IDE's path lists of one folder, the second one relative:
// "Install" names the folder and changes nothing; the page stays to be corrected.
TEST_F(Runs, AFolderWithASemicolonIsRefusedWhenInstallIsPressed) {
  auto form = StartWithTargets();
  view->SetPathText(Category::Unit, target + "\\Units;Lib");
  Strings before = ValueLines(registry, RegRoot::CurrentUser, ide.baseKey() + "\\Library");
  ui.QueueAnswer(MessageAnswer::Ok);
  form->OKBtnClick();
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
  EXPECT_NE(ui.messages()[0].text.find("\"" + target + "\\Units;Lib\""), std::string::npos) << ui.messages()[0].text;
  EXPECT_EQ(view->CurrentPage(), SetupPage::Setup);
  EXPECT_FALSE(DirectoryExists(target));
  EXPECT_EQ(ValueLines(registry, RegRoot::CurrentUser, ide.baseKey() + "\\Library"), before);
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, kLog, RegAccess::Read));

  // A category that is not installed does not count.
  view->SetChecked(Category::Unit, false);
  form->OKBtnClick();
  EXPECT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(FileExists(target + "\\Source\\PelmoraGrid.pas"));
}

TEST_F(Runs, TheRunningIdeWarningAnsweredNoChangesNothing) {
  auto form = StartWithTargets();
  ui.AddWindow("delphi 7");
  ui.QueueAnswer(MessageAnswer::No);
  Strings before = ValueLines(registry, RegRoot::CurrentUser, ide.baseKey() + "\\Library");
  form->OKBtnClick();
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Note");
  EXPECT_EQ(ui.messages()[0].text,
            "Setup probably won't be able to remove/install all\r\nfiles while Delphi 7 is running.\r\n\r\nContinue anyway?");
  EXPECT_EQ(view->FinishText(), "");
  EXPECT_EQ(view->CurrentPage(), SetupPage::Setup);
  EXPECT_FALSE(DirectoryExists(target));
  EXPECT_EQ(ValueLines(registry, RegRoot::CurrentUser, ide.baseKey() + "\\Library"), before);
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, kLog, RegAccess::Read));

  ui.QueueAnswer(MessageAnswer::Yes);  // the page stays and can be used again
  form->OKBtnClick();
  EXPECT_TRUE(FileExists(target + "\\Units\\PelmoraGrid.dcu"));
}

TEST_F(Runs, NothingCheckedCopiesNothingButStillRegisters) {
  auto form = StartWithTargets();
  for (const CategoryInfo& info : kCategories) view->SetChecked(info.category, false);
  form->OKBtnClick();
  EXPECT_NE(view->FinishText().find("No files copied\r\n"), std::string::npos);
  EXPECT_NE(view->FinishText().find("Failed to install package dclPelmoraD7.bpl Norvik Pelmora Components\r\n"),
            std::string::npos);
  EXPECT_NE(view->FinishText().find("Failed to register helpfile Pelmora.hlp !!"), std::string::npos);
  EXPECT_EQ(LogCount("DirCount"), 0);
  EXPECT_EQ(LogCount("FileCount"), 0);
  EXPECT_EQ(LogCount("ComponentCount"), 1);
  EXPECT_EQ(Log("SourceDir"), medium + "\\");
  EXPECT_FALSE(DirectoryExists(target));
}

TEST_F(Runs, AFailedPackageCopyStopsTheCopyButNotTheRest) {
  for (int i = 1; i <= 4; ++i) AddMediumFile("Package\\Extra" + std::to_string(i) + ".txt");
  // Every package file of the previous installation is held open by another program: its
  // removal keeps them, and the first copy over one fails.
  auto form = StartWithTargets();
  CreateDirectoryA(target.c_str(), nullptr);
  CreateDirectoryA((target + "\\Package").c_str(), nullptr);
  std::string bpl = ide.rootDir + "\\Projects\\Bpl\\";
  std::vector<UniqueFile> held;
  auto log = registry.CreateKey(RegRoot::CurrentUser, kLog, RegAccess::All);
  log->SetValue("Dir1", MakeAnsiString(target + "\\Package"));
  int files = 0;
  for (const std::string& path : {bpl + "dclPelmoraD7.bpl", bpl + "PelmoraD7.dcp", target + "\\Package\\Extra1.txt",
                                  target + "\\Package\\Extra2.txt", target + "\\Package\\Extra3.txt",
                                  target + "\\Package\\Extra4.txt"}) {
    WriteTextFile(path, "old");
    log->SetValue("File" + std::to_string(++files), MakeAnsiString(path));
    held.emplace_back(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.back());
  }
  log.reset();
  form->OKBtnClick();
  held.clear();
  EXPECT_NE(view->FinishText().find("Not all files copied !!"), std::string::npos);
  EXPECT_EQ(LogCount("FileCount"), 1);  // the one that failed is listed, nothing after it
  EXPECT_EQ(LogCount("DirCount"), 7);   // every later category's target folder is still made and logged
  EXPECT_TRUE(DirectoryExists(target + "\\Doc"));
  EXPECT_EQ(CountFiles(target + "\\Units"), 0u);
  EXPECT_EQ(Log("SearchPath"), target + "\\Units");
  EXPECT_EQ(Log("BrowsePath"), target + "\\Source");
  EXPECT_EQ(Value(RegRoot::CurrentUser, kChoices, "InstalledDocPath"), target + "\\Doc");
}

TEST_F(Runs, AFolderNobodyCanResolveSkipsItsCategoryAloneAndTheRestIsCopied) {
  auto form = StartWithTargets();
  view->SetPathText(Category::Unit, "$(NOWHERE)\\Units");
  form->OKBtnClick();
  EXPECT_NE(view->FinishText().find("The folder $(NOWHERE)\\Units cannot be resolved; nothing was copied there !!"),
            std::string::npos);
  EXPECT_NE(view->FinishText().find("Not all files copied !!"), std::string::npos);
  EXPECT_FALSE(DirectoryExists(target + "\\Units"));
  // The categories after it are copied all the same.
  EXPECT_TRUE(FileExists(target + "\\Source\\PelmoraGrid.pas"));
  EXPECT_TRUE(FileExists(target + "\\Doc\\Guide.pdf"));
}

TEST_F(Runs, AFileThatCannotBeReplacedIsListedWithTheSystemsReason) {
  // A read-only file of an earlier copy, not known to any log, stands where a unit goes.
  auto form = StartWithTargets();
  const std::string unit = target + "\\Units\\PelmoraGrid.dcu";
  ASSERT_TRUE(WriteTextFile(unit, "old"));
  ASSERT_TRUE(SetFileAttributesA(unit.c_str(), FILE_ATTRIBUTE_READONLY));
  form->OKBtnClick();
  SetFileAttributesA(unit.c_str(), FILE_ATTRIBUTE_NORMAL);

  EXPECT_NE(view->FinishText().find("Not all files copied !!"), std::string::npos);
  EXPECT_EQ(ReadTextFile(unit), "old");
  ASSERT_EQ(form->Run.Failures.size(), 2u);
  EXPECT_EQ(form->Run.Failures[0].what, "The file " + unit + " could not be copied");
  EXPECT_EQ(form->Run.Failures[0].systemError, static_cast<uint32_t>(ERROR_ACCESS_DENIED));
  // The copy ended there, before the help file, which then could not be registered either.
  EXPECT_EQ(form->Run.Failures[1].what, "Helpfile Pelmora.hlp was not found");
  EXPECT_EQ(form->Run.Failures[1].kind, FailureKind::Registration);
}

// Every file below a folder, by full path.
void ListTree(const std::string& dir, std::set<std::string>* files) {
  WIN32_FIND_DATAA entry;
  UniqueFind find(FindFirstFileA((dir + "\\*").c_str(), &entry));
  if (!find) return;
  do {
    std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    files->insert(dir + "\\" + name);
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ListTree(dir + "\\" + name, files);
  } while (FindNextFileA(find.get(), &entry));
}

// Through the ANSI functions a help file named "x\uFF0F..\uFF0F..\uFF0F..\uFF0FEscaped.hlp" reads
// as "x/../../../Escaped.hlp": its source resolves to a file beside the medium, its destination
// to a folder above the IDE's. It is named on the finish page as not copied instead, and
// the other categories still copy.
TEST_F(Runs, MediumNamesTheCodePageCannotHoldAreNamedAndNothingIsWrittenOutside) {
  ASSERT_TRUE(WriteTextFile(temp / "Escaped.hlp", "outside"));
  {
    const std::wstring name = L"x\xFF0F..\xFF0F..\xFF0F..\xFF0F" L"Escaped.hlp";
    UniqueFile file(CreateFileW((AnsiToWide(medium + "\\Help\\") + name).c_str(), GENERIC_WRITE, 0,
                                nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
  }
  auto form = StartWithTargets();
  std::set<std::string> before;
  ListTree(temp.path(), &before);
  form->OKBtnClick();

  const std::string text = view->FinishText();
  EXPECT_NE(text.find("File not copied (its name cannot be kept): " + medium + "\\Help\\x?..?..?..?Escaped.hlp\r\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("Not all files copied !!"), std::string::npos) << text;
  EXPECT_TRUE(form->Run.Failed(FailureKind::Files));  // so the run does not end as done
  EXPECT_TRUE(FileExists(target + "\\Doc\\Guide.pdf"));  // a later category
  EXPECT_FALSE(FileExists(temp / "Borland\\Escaped.hlp"));
  // What appeared lies in the chosen targets and the IDE's own folder.
  std::set<std::string> after;
  ListTree(temp.path(), &after);
  for (const std::string& path : after) {
    if (before.count(path)) continue;
    EXPECT_TRUE(StartsWithAscii(path + "\\", target + "\\") || StartsWithAscii(path, ide.rootDir)) << path;
  }
}

TEST_F(Runs, RegistrationReportsEachEntry) {
  std::string ini = SampleIni();
  ini += "PACKAGE=missing.bpl Missing !! really\r\nPACKAGE=PelmoraD7.dcp\r\nHELP=..\\..\\evil.hlp\r\nhelp = Other.hlp\r\n"
         "HELP=Sub\\Pelmora.hlp\r\n";
  WriteIni(ini);
  // A help file below the help folder is no bare name: neither registered nor logged.
  AddMediumFile("Help\\Sub\\Pelmora.hlp");
  auto form = StartWithTargets();
  form->OKBtnClick();
  const std::string text = view->FinishText();
  Strings expected = {"Package dclPelmoraD7.bpl Installed", "Helpfile Pelmora.hlp registered",
                      "Failed to install package missing.bpl Missing", "Package PelmoraD7.dcp Installed",
                      "Failed to register helpfile ..\\..\\evil.hlp !!", "Failed to register helpfile Other.hlp !!",
                      "Failed to register helpfile Sub\\Pelmora.hlp !!"};
  size_t at = 0;
  for (const std::string& line : expected) {
    SCOPED_TRACE(line);
    size_t found = text.find(line + "\r\n\r\n", at);
    ASSERT_NE(found, std::string::npos) << text;
    at = found;
  }
  EXPECT_EQ(text.find("No Packages installed"), std::string::npos);
  // The entries that failed make the run's registration fail; nothing was left undone in files.
  EXPECT_TRUE(form->Run.Failed(FailureKind::Registration));
  EXPECT_FALSE(form->Run.Failed(FailureKind::Files));
  EXPECT_EQ(LogCount("PackageCount"), 2);
  EXPECT_EQ(LogCount("HelpCount"), 1);
}

// The add-on's summary that says it failed is a failure of the run, after everything else.
TEST_F(Runs, AnAddOnThatFailsIsAFailureOfTheRun) {
  AddMediumFile("tvl\\tvl.dll");  // newer than none installed, but no script beside it
  auto form = StartWithTargets();
  ui.QueueAnswer(MessageAnswer::Yes);  // "Do you want to install a new version ...?"
  form->OKBtnClick();
  EXPECT_NE(view->FinishText().find("Configuration file not found"), std::string::npos) << view->FinishText();
  EXPECT_TRUE(form->Run.Failed(FailureKind::AddOn));
  EXPECT_FALSE(form->Run.Failed(FailureKind::Files));
  EXPECT_FALSE(form->Run.Failed(FailureKind::Registration));
}

// A registration that did not happen gets its own line with the system's reason and what to do
// instead of the success line; the Add/Remove Programs NOTE likewise.
TEST_F(Runs, EveryFinishLineIsTrue) {
  const std::string known = ide.baseKey() + "\\Known Packages";
  registry.Refuse(RegRoot::CurrentUser, known, MemoryRegistry::kRefuseWrite);
  registry.Refuse(RegRoot::LocalMachine, kUninstall, MemoryRegistry::kRefuseWrite);
  registry.Refuse(RegRoot::CurrentUser, kUninstall, MemoryRegistry::kRefuseWrite);
  WriteTextFile(ide.helpDir() + "d7.ohl", "; Third-party help\r\n");
  SetFileAttributesA((ide.helpDir() + "d7.ohl").c_str(), FILE_ATTRIBUTE_READONLY);
  auto form = StartWithTargets();
  form->OKBtnClick();
  SetFileAttributesA((ide.helpDir() + "d7.ohl").c_str(), FILE_ATTRIBUTE_NORMAL);

  const std::string denied = SystemErrorText(ERROR_ACCESS_DENIED);
  const std::string text = view->FinishText();
  for (const std::string& line :
       {"Package dclPelmoraD7.bpl could not be registered: " + denied +
            " Add it in the IDE with Component > Install Packages.\r\n",
        "Helpfile Pelmora.hlp could not be registered: " + denied +
            " Close the IDE and run Setup again, or open the help file from its folder.\r\n",
        "NOTE:\r\nThe components could not be entered in 'Add/Remove Programs'. To uninstall them, run \"" + medium +
            "\\Setup.exe\" /Remove\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  for (const char* untrue : {"Installed", "registered\r\n", "You can uninstall"})
    EXPECT_EQ(text.find(untrue), std::string::npos) << untrue << "\n" << text;
  EXPECT_EQ(form->Run.Failures.size(), 3u);
  // What was done is logged all the same, so that removal takes any part that got through.
  EXPECT_EQ(LogCount("PackageCount"), 1);
  EXPECT_EQ(LogCount("HelpCount"), 1);
}

TEST_F(Runs, NoRegisterSectionSaysSo) {
  WriteIni("Component=Norvik\r\nLanguage=Delphi 7\r\nRegistrySection=Norvik\\Install\r\n");
  auto form = StartWithTargets();
  form->OKBtnClick();
  EXPECT_NE(view->FinishText().find("No Packages installed\r\n\r\nNo Help installed\r\n\r\n"), std::string::npos);
}

TEST_F(Runs, ReinstallationRemovesThePreviousOneFirst) {
  auto form = StartWithTargets();
  form->OKBtnClick();
  std::string firstUnits = target + "\\Units";

  target = temp / "Elsewhere";
  auto second = StartWithTargets();
  EXPECT_EQ(second->places().loggedSetupDir, medium + "\\");
  second->OKBtnClick();
  EXPECT_FALSE(DirectoryExists(firstUnits));
  EXPECT_TRUE(FileExists(target + "\\Units\\PelmoraGrid.dcu"));
  std::string search = SearchPath();
  EXPECT_EQ(search.find(firstUnits + ";"), std::string::npos) << search;
  EXPECT_EQ(search, "$(DELPHI)\\Lib;$(DELPHI)\\Bin;$(DELPHI)\\Imports;$(DELPHI)\\Projects\\Bpl;" + target + "\\Units");
  EXPECT_EQ(Palette("Norvik"), "Pelmora.TPelmoraGrid;");
  EXPECT_EQ(KnownPackages().size(), 4u);
  EXPECT_EQ(LogCount("FileCount"), 8);
}

TEST_F(Runs, RemovalRecyclesEditedSourcesAndUndoesTheIdeChanges) {
  auto form = StartWithTargets();
  Strings knownBefore = KnownPackages();
  std::string browsingBefore = Library("Browsing Path");
  std::string searchBefore = SearchPath();
  form->OKBtnClick();

  WriteTextFile(target + "\\Source\\Readme.txt", "mine");  // not installed: stays
  TouchAtNoon(target + "\\Source\\PelmoraGrid.pas");
  // The user's own copy of the search path entry, in another case, goes as well.
  LibraryPaths(*form->Ide).SetSearchPath(SearchPath() + ";" + UpperAscii(target + "\\Units"));

  ui = ScriptedInteraction();
  ui.QueueAnswers({MessageAnswer::Yes, MessageAnswer::Ok});  // the question, then the report
  auto remover = MakeForm(Removing());
  EXPECT_FALSE(remover->FormCreate());
  EXPECT_EQ(ui.messages().back().caption, "Info");
  EXPECT_EQ(ui.messages().back().text, "Norvik is removed");

  EXPECT_EQ(remover->Run.RecycledCount, 1);
  EXPECT_FALSE(FileExists(target + "\\Source\\PelmoraGrid.pas"));
  EXPECT_TRUE(FileExists(target + "\\Source\\Readme.txt"));
  EXPECT_TRUE(DirectoryExists(target + "\\Source"));
  EXPECT_FALSE(DirectoryExists(target + "\\Units"));
  EXPECT_FALSE(DirectoryExists(target + "\\Demos\\Grid"));
  EXPECT_FALSE(FileExists(ide.rootDir + "\\Projects\\Bpl\\dclPelmoraD7.bpl"));
  EXPECT_TRUE(DirectoryExists(ide.rootDir + "\\Projects\\Bpl"));  // the IDE's folder was never logged
  EXPECT_EQ(SearchPath(), searchBefore);
  EXPECT_EQ(Library("Browsing Path"), browsingBefore);
  EXPECT_EQ(KnownPackages(), knownBefore);
  EXPECT_EQ(Palette("Norvik"), "");
  EXPECT_EQ(ReadTextFile(ide.helpDir() + "d7.ohl").find("Pelmora.hlp"), std::string::npos);
  EXPECT_EQ(ReadTextFile(ide.helpDir() + "d7.ohi").find("Pelmora.hlp"), std::string::npos);
  EXPECT_FALSE(FileExists(ide.helpDir() + "Pelmora.hlp"));
  EXPECT_EQ(ValueLines(registry, RegRoot::CurrentUser, kLog), Strings{});
  EXPECT_EQ(Value(RegRoot::CurrentUser, kChoices, "InstalledHelpPath"), "");
  EXPECT_FALSE(registry.OpenKey(RegRoot::LocalMachine, std::string(kUninstall) + "\\Norvik for Delphi 7", RegAccess::Read));
  // The setup's own files are never touched.
  EXPECT_TRUE(FileExists(medium + "\\Source\\PelmoraGrid.pas"));
}

TEST_F(Runs, AnInstallationReportsWhatItsRemovalRecycled) {
  auto form = StartWithTargets();
  form->OKBtnClick();
  TouchAtNoon(target + "\\Source\\PelmoraGrid.pas");
  WriteTextFile(target + "\\Doc\\Guide.pdf", "edited");
  TouchAtNoon(target + "\\Doc\\Guide.pdf");  // not a source file: deleted, not recycled
  auto second = StartWithTargets();
  second->OKBtnClick();
  EXPECT_EQ(second->Run.RecycledCount, 1);
  EXPECT_NE(view->FinishText().find("Control Panel\r\n\r\nSome old files that might have been modified are copied to "
                                    "your recycle bin\r\n\r\n"),
            std::string::npos);
}

// An edited source file that no recycle bin takes stays in place, is logged again and named.
TEST_F(Runs, AnEditedFileNoRecycleBinTakesIsKeptAndNamed) {
  auto form = StartWithTargets();
  form->OKBtnClick();
  const std::string edited = target + "\\Source\\PelmoraGrid.pas";
  WriteTextFile(edited, "unit PelmoraGrid; // mine");
  TouchAtNoon(edited);

  RecycleBinRefusal refusal("info");
  ASSERT_TRUE(refusal.active()) << "not running under Wine";
  target = temp / "Elsewhere";
  auto second = StartWithTargets();
  second->OKBtnClick();
  EXPECT_EQ(ReadTextFile(edited), "unit PelmoraGrid; // mine");
  EXPECT_EQ(second->Run.RecycledCount, 0);
  const std::string text = view->FinishText();
  EXPECT_NE(text.find("An edited file that no recycle bin could take was left in place: " + edited + "\r\n"),
            std::string::npos) << text;
  EXPECT_EQ(text.find("recycle bin\r\n"), std::string::npos) << text;
  EXPECT_EQ(Log("KeptFile1"), edited);

  // A removal says it could not take everything instead of "Norvik is removed".
  ui = ScriptedInteraction();
  ui.QueueAnswers({MessageAnswer::Yes, MessageAnswer::Ok});
  EXPECT_FALSE(MakeForm(Removing())->FormCreate());
  EXPECT_EQ(ReadTextFile(edited), "unit PelmoraGrid; // mine");
  EXPECT_EQ(ui.messages().back().caption, "Note");
  EXPECT_EQ(ui.messages().back().text.find("Norvik was not removed completely:\r\nThe edited file " + edited +
                                           " was kept: no recycle bin took it\r\n"),
            0u) << ui.messages().back().text;
  EXPECT_EQ(Log("KeptFile1"), edited);
}

// Installed again into the same folders, with no recycle bin: the edited source file that the
// removal kept stays as the user left it; the new copy does not replace it, the finish page
// names it, and the log records it once, as kept, for the next removal.
TEST_F(Runs, AReinstallationKeepsTheEditedFileThatItsRemovalKept) {
  StartWithTargets()->OKBtnClick();
  const std::string edited = target + "\\Source\\PelmoraGrid.pas";
  WriteTextFile(edited, "unit PelmoraGrid; // mine");
  TouchAtNoon(edited);
  RecycleBinRefusal refusal("info");
  ASSERT_TRUE(refusal.active()) << "not running under Wine";

  auto second = StartWithTargets();
  second->OKBtnClick();

  EXPECT_EQ(ReadTextFile(edited), "unit PelmoraGrid; // mine");
  EXPECT_NE(FileTimeOfDay(edited, false), 0);  // still the user's edit to the next removal
  EXPECT_TRUE(FileExists(target + "\\Units\\PelmoraGrid.dcu"));
  EXPECT_TRUE(FileExists(target + "\\Demos\\Grid\\GridDemo.dpr"));
  const std::string text = view->FinishText();
  EXPECT_NE(text.find("Installing Norvik for Delphi 7\r\n\r\n"
                      "1 edited file was kept in place; all other files copied successfully\r\n\r\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("An edited file that no recycle bin could take was kept in place, not replaced by the new "
                      "copy: " + edited + "\r\n"),
            std::string::npos) << text;
  EXPECT_EQ(text.find("was left in place"), std::string::npos) << text;
  // Not an installed file: no File item names it, the removal's KeptFile item does, once.
  EXPECT_EQ(LogCount("FileCount"), 7);
  for (int i = 1; i <= LogCount("FileCount"); ++i) EXPECT_FALSE(SameTextAscii(Log("File" + std::to_string(i)), edited));
  EXPECT_EQ(Log("KeptFile1"), edited);
  EXPECT_EQ(Log("KeptFile2"), "<none>");

  // The next removal keeps it again, named once.
  ui = ScriptedInteraction();
  ui.QueueAnswers({MessageAnswer::Yes, MessageAnswer::Ok});
  EXPECT_FALSE(MakeForm(Removing())->FormCreate());
  EXPECT_EQ(ReadTextFile(edited), "unit PelmoraGrid; // mine");
  EXPECT_FALSE(FileExists(target + "\\Units\\PelmoraGrid.dcu"));
  EXPECT_EQ(Log("KeptFile1"), edited);
  EXPECT_EQ(Log("KeptFile2"), "<none>");
}

// A file of the user's or another product's where a unit goes (not the previous installation's:
// its removal ran first) goes to the recycle bin before the copy replaces it, and the page names
// it; the removal's recycle-bin line stays its own.
TEST_F(Runs, AFileThatWasThereBeforeGoesToTheRecycleBinAndIsNamed) {
  const std::string trash = TrashFolder();
  ASSERT_FALSE(trash.empty()) << "not running under Wine";
  const std::string binned = trash + "\\files\\PelmoraGrid.dcu";
  DeleteFileA(binned.c_str());
  DeleteFileA((trash + "\\info\\PelmoraGrid.dcu.trashinfo").c_str());
  auto form = StartWithTargets();
  const std::string theirs = target + "\\Units\\PelmoraGrid.dcu";
  ASSERT_TRUE(WriteTextFile(theirs, "another product's"));

  form->OKBtnClick();

  EXPECT_EQ(ReadTextFile(binned), "another product's");
  EXPECT_EQ(ReadTextFile(theirs), ReadTextFile(medium + "\\Units\\PelmoraGrid.dcu"));
  const std::string text = view->FinishText();
  EXPECT_NE(text.find("A file that was there before was moved to the recycle bin: " + theirs + "\r\n\r\n"
                      "All files copied successfully\r\n"),
            std::string::npos) << text;
  EXPECT_EQ(text.find("Some old files"), std::string::npos) << text;
  DeleteFileA(binned.c_str());
  DeleteFileA((trash + "\\info\\PelmoraGrid.dcu.trashinfo").c_str());
}

// Where no recycle bin takes such a file, it stays as it is: not replaced, not claimed by the
// log (so no removal deletes it), named, and the copy is incomplete; the other files are copied.
TEST_F(Runs, AFileThatWasThereBeforeAndNoBinTakesStaysUnclaimed) {
  auto form = StartWithTargets();
  const std::string theirs = target + "\\Units\\PelmoraGrid.dcu";
  ASSERT_TRUE(WriteTextFile(theirs, "another product's"));
  {
    RecycleBinRefusal refusal("info");
    ASSERT_TRUE(refusal.active()) << "not running under Wine";
    form->OKBtnClick();
  }
  EXPECT_EQ(ReadTextFile(theirs), "another product's");
  EXPECT_TRUE(FileExists(target + "\\Source\\PelmoraGrid.pas"));
  const std::string text = view->FinishText();
  EXPECT_NE(text.find("A file that was there before was kept in place and not replaced (no recycle bin could take "
                      "it): " + theirs + "\r\n\r\nNot all files copied !!\r\n"),
            std::string::npos) << text;
  for (int i = 1; i <= LogCount("FileCount"); ++i) EXPECT_FALSE(SameTextAscii(Log("File" + std::to_string(i)), theirs));

  Start()->Removal().RemoveInstallation();
  EXPECT_EQ(ReadTextFile(theirs), "another product's");
}

// The installation's folders are those it made: a chosen folder that was there already, and a
// folder of the medium's name that the target already held, stay when the removal emptied them.
TEST_F(Runs, FoldersThatWereThereBeforeOutliveTheRemoval) {
  auto form = StartWithTargets();
  ASSERT_TRUE(ForceDirectories(target + "\\Units"));
  ASSERT_TRUE(ForceDirectories(target + "\\Demos\\Grid"));
  form->OKBtnClick();
  ASSERT_TRUE(FileExists(target + "\\Demos\\Grid\\GridDemo.dpr"));
  ASSERT_TRUE(FileExists(target + "\\Units\\PelmoraGrid.dcu"));
  Start()->Removal().RemoveInstallation();
  EXPECT_FALSE(FileExists(target + "\\Units\\PelmoraGrid.dcu"));
  EXPECT_FALSE(FileExists(target + "\\Demos\\Grid\\GridDemo.dpr"));
  EXPECT_TRUE(DirectoryExists(target + "\\Units"));
  EXPECT_TRUE(DirectoryExists(target + "\\Demos\\Grid"));
  EXPECT_FALSE(DirectoryExists(target + "\\Source"));  // made by the installation
}

// Every folder the copy makes sure of is logged, one that was there before too, marked as such:
// a first installation into such folders that was cut short before it saved its choices is
// taken out by its log alone, and the folders stay.
TEST_F(Runs, AnInstallationCutShortInFoldersThatWereThereIsRemovedByItsLog) {
  auto form = StartWithTargets();
  ASSERT_TRUE(ForceDirectories(target + "\\Units"));
  ASSERT_TRUE(ForceDirectories(target + "\\Demos\\Grid"));
  form->OKBtnClick();
  Strings dirs;
  for (int n = 1; n <= LogCount("DirCount"); ++n) dirs.push_back(Log("Dir" + std::to_string(n)));
  EXPECT_EQ(dirs, (Strings{target + "\\Package", target + "\\Units", target + "\\Include", target + "\\Source",
                           target + "\\Demos", target + "\\Demos\\Grid", ide.rootDir + "\\Help", target + "\\Doc"}));
  // Marked as there before: the chosen folders, the medium's subfolder, the IDE's own help folder.
  EXPECT_EQ(Log("ExistingDir1"), target + "\\Units");
  EXPECT_EQ(Log("ExistingDir2"), target + "\\Demos");
  EXPECT_EQ(Log("ExistingDir3"), target + "\\Demos\\Grid");
  EXPECT_EQ(Log("ExistingDir4"), ide.rootDir + "\\Help");
  EXPECT_EQ(Log("ExistingDir5"), "<none>");
  // Cut short before the end: no saved choices name the folders.
  auto choices = registry.OpenKey(RegRoot::CurrentUser, kChoices, RegAccess::All);
  for (const CategoryInfo& info : kCategories) choices->DeleteValue(info.savedPath);
  for (const char* name : {"InstalledHelpPath", "InstalledDocPath"}) choices->DeleteValue(name);

  auto removal = Start();
  removal->Removal().RemoveInstallation();
  EXPECT_EQ(CountFiles(target), 0u);
  EXPECT_TRUE(DirectoryExists(target + "\\Units"));
  EXPECT_TRUE(DirectoryExists(target + "\\Demos\\Grid"));
  EXPECT_TRUE(DirectoryExists(ide.rootDir + "\\Help"));
  EXPECT_FALSE(DirectoryExists(target + "\\Source"));
  EXPECT_EQ(Log("KeptFile1"), "<none>");
  EXPECT_TRUE(removal->Run.Failures.empty()) << removal->Run.Failures.front().what;
}

TEST_F(Runs, RemovalWithoutALogTouchesNothingButTheEntry) {
  Strings library = ValueLines(registry, RegRoot::CurrentUser, ide.baseKey() + "\\Library");
  registry.CreateKey(RegRoot::LocalMachine, std::string(kUninstall) + "\\Norvik for Delphi 7", RegAccess::All);
  WriteIni("Component=Norvik\r\nLanguage=Delphi 7\r\nRegistrySection=Norvik\\Install\r\n");
  auto form = Start();
  form->Removal().RemoveInstallation();
  EXPECT_EQ(ValueLines(registry, RegRoot::CurrentUser, ide.baseKey() + "\\Library"), library);
  EXPECT_TRUE(registry.OpenKey(RegRoot::CurrentUser, kLog, RegAccess::Read));
  EXPECT_EQ(Value(RegRoot::CurrentUser, kChoices, "InstalledDocPath"), "");
  EXPECT_FALSE(registry.OpenKey(RegRoot::LocalMachine, std::string(kUninstall) + "\\Norvik for Delphi 7", RegAccess::Read));
}

// An installation that adds no path, and its removal, leave the IDE's library paths as the IDE
// wrote them: an untidy search path keeps its blanks and empty entries and its kind, and a
// browsing path that is not there is not made.
TEST_F(Runs, PathsTheLogNamesNothingOfAreNeverWritten) {
  const std::string library = ide.baseKey() + "\\Library";
  auto key = registry.OpenKey(RegRoot::CurrentUser, library, RegAccess::All);
  key->SetValue("Search Path", MakeAnsiString(" $(DELPHI)\\Lib ;;$(DELPHI)\\Bin; ", kRegExpandSz));
  key->DeleteValue("Browsing Path");
  const Strings before = KeyDump(registry, RegRoot::CurrentUser, library);
  auto form = StartWithTargets();
  view->SetChecked(Category::Unit, false);
  view->SetChecked(Category::Source, false);
  form->OKBtnClick();
  ASSERT_EQ(view->CurrentPage(), SetupPage::Finish);
  EXPECT_TRUE(FileExists(target + "\\Demos\\Grid\\GridDemo.dpr"));
  EXPECT_EQ(KeyDump(registry, RegRoot::CurrentUser, library), before);
  Start()->Removal().RemoveInstallation();
  EXPECT_FALSE(FileExists(target + "\\Demos\\Grid\\GridDemo.dpr"));
  EXPECT_EQ(KeyDump(registry, RegRoot::CurrentUser, library), before);
}

// The palette reorder keeps its backup below the product's own key, never in the IDE's Palette
// key. A reorder cut short leaves it there; the next removal puts back what the palette lacks
// from it, and from a backup that an earlier build left in the Palette key, and deletes both.
TEST_F(Runs, ThePaletteBackupLivesBelowTheProductsKey) {
  const std::string palette = ide.baseKey() + "\\Palette";
  const std::string backup = std::string(kChoices) + "\\Palette Backup";
  ForwardingRegistry cut(registry);
  // Once the reorder has deleted a page, no page can be written again: the run stops there.
  bool pageDeleted = false;
  cut.onDeleteValue = [&](const RegCall& call) -> std::optional<RegStatus> {
    if (SameTextAscii(call.path, palette)) pageDeleted = true;
    return std::nullopt;
  };
  cut.onSetValue = [&](const RegCall& call) -> std::optional<RegStatus> {
    if (pageDeleted && SameTextAscii(call.path, palette)) return RegStatus::Failed;
    return std::nullopt;
  };
  {
    TSetupForm form({cut, RealDisk(), ui}, *view, SetupEdition::Full, medium + "\\Setup.exe");
    ASSERT_TRUE(form.FormCreate());
    for (const CategoryInfo& info : kCategories) view->SetPathText(info.category, target + "\\" + info.sourceFolder);
    view->SetPaletteText("Norvik");
    form.OKBtnClick();
  }
  ASSERT_TRUE(pageDeleted);
  Strings subkeys;
  registry.OpenKey(RegRoot::CurrentUser, palette, RegAccess::Read)->SubKeyNames(&subkeys);
  EXPECT_EQ(subkeys, Strings{});
  EXPECT_EQ(ValueLines(registry, RegRoot::CurrentUser, backup), Strings{"Norvik=Pelmora.TPelmoraGrid;"});
  EXPECT_EQ(Palette("Norvik"), "<none>");

  // An earlier build's backup in the Palette key, of a page the palette lost too.
  registry.OpenKey(RegRoot::CurrentUser, palette, RegAccess::All)->DeleteValue("Samples");
  registry.CreateKey(RegRoot::CurrentUser, palette + "\\Setup Backup", RegAccess::All)
      ->SetValue("Samples", MakeAnsiString("TGauge;TSpinEdit;TPelmoraOldGrid"));
  Start()->Removal().DeleteObsolete();
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, backup, RegAccess::Read));
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, palette + "\\Setup Backup", RegAccess::Read));
  EXPECT_EQ(Palette("Norvik"), "Pelmora.TPelmoraGrid;");
  EXPECT_EQ(Palette("Samples"), "TGauge;TSpinEdit");  // put back, then cleaned by [DELETE] COMPONENT
  Start()->Removal().RemoveInstallation();
  EXPECT_EQ(Palette("Norvik"), "");
}

TEST_F(Runs, DeleteSectionTakesOldReleasesOutOfTheIde) {
  std::string lib = ide.rootDir + "Lib\\";
  WriteTextFile(lib + "PelmoraOldGrid.dcu", "old");
  WriteTextFile(lib + "PelmoraNew.dcu", "mine");
  WriteTextFile(medium + "\\..\\Outside\\PelmoraOldX.dcu", "not in any IDE folder");
  auto key = registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Palette", RegAccess::All);
  key->SetValue("Samples", MakeAnsiString("TGauge;Old.TPelmoraOldGrid;;TSpinEdit;"));
  key->SetValue("Standard", MakeAnsiString("TLabel;;TEdit"));
  auto known = registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages", RegAccess::All);
  // Where Delphi 7 puts the packages it builds; the IDE's own, in its Bin, always stay.
  known->SetValue("$(DELPHI)\\Projects\\Bpl\\PELMORAOLD60.bpl", MakeAnsiString("old"));
  // The search path names an empty item and a folder through an unknown macro: neither is searched.
  auto form = Start();
  LibraryPaths(*form->Ide).SetSearchPath(SearchPath() + ";;$(NOWHERE)\\x;");
  form->Removal().DeleteObsolete();
  EXPECT_FALSE(FileExists(lib + "PelmoraOldGrid.dcu"));
  EXPECT_TRUE(FileExists(lib + "PelmoraNew.dcu"));
  EXPECT_EQ(Palette("Samples"), "TGauge;TSpinEdit");
  EXPECT_EQ(Palette("Standard"), "TLabel;;TEdit");  // untouched, empty item and all
  EXPECT_EQ(KnownPackages().size(), 3u);
}

TEST_F(Runs, DeleteEntriesThatCouldReachTooFarAreSkipped) {
  WriteTextFile(ide.rootDir + "Lib\\Keep.dcu", "keep");
  WriteTextFile(ide.rootDir + "Keep.dcu", "keep");
  WriteTextFile(ide.helpDir() + "d7.ohl", ":Link vcl7.hlp\r\n:Link other.hlp\r\n");
  std::string ini = SampleIni();
  ini += "[DELETE]\r\nFILE=..\\*.dcu\r\nFILE=\r\nPACKAGE=\r\nHELP=\r\nHELP=C:\\Windows\\x.hlp\r\nCOMPONENT=\r\n";
  WriteIni(ini);
  size_t packages = KnownPackages().size();
  Start()->Removal().DeleteObsolete();
  EXPECT_TRUE(FileExists(ide.rootDir + "Lib\\Keep.dcu"));
  EXPECT_TRUE(FileExists(ide.rootDir + "Keep.dcu"));
  EXPECT_EQ(KnownPackages().size(), packages);
  EXPECT_EQ(ReadTextFile(ide.helpDir() + "d7.ohl"), ":Link vcl7.hlp\r\n:Link other.hlp\r\n");
}

TEST_F(Runs, DeleteValuesThatMatchEverythingAreSkippedAVendorsNamesStillWork) {
  std::string lib = ide.rootDir + "Lib\\";
  WriteTextFile(lib + "Keep.dcu", "the IDE's");
  WriteTextFile(lib + "K.dcu", "the IDE's");
  WriteTextFile(lib + "NvGridOld.dcu", "the vendor's old release");
  WriteTextFile(ide.helpDir() + "vcl7.hlp", "the IDE's");
  WriteTextFile(ide.helpDir() + "NvGrid.hlp", "the vendor's old help");
  WriteTextFile(ide.helpDir() + "d7.ohl", ":Link vcl7.hlp\r\n:Link NvGrid.hlp\r\n");
  auto known = registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages", RegAccess::All);
  known->SetValue(ide.rootDir + "Bin\\dclnet70.bpl", MakeAnsiString("the IDE's, named in full"));
  known->SetValue("$(DELPHI)\\Projects\\Bpl\\NvGrid70.bpl", MakeAnsiString("the vendor's old release"));
  const char* everything[] = {"FILE=*",     "FILE=*.*",  "FILE=?.dcu", "FILE=*.dcu",  "HELP=vcl7",  "HELP=.hlp",
                              "HELP=*.hlp", "PACKAGE=.", "PACKAGE=\\", "PACKAGE=Bin", "PACKAGE=.bpl"};
  std::string ini = SampleIni() + "[DELETE]\r\n";
  for (const char* line : everything) ini += std::string(line) + "\r\n";
  ini += "FILE=NvGrid*.dcu\r\nHELP=NvGrid.hlp\r\nPACKAGE=NvGrid\r\n";
  WriteIni(ini);
  Strings packages = KnownPackages();
  std::set<std::string> before = ListTree(temp.path());

  Start()->Removal().DeleteObsolete();

  std::set<std::string> after = ListTree(temp.path());
  // The vendor's help line leaves d7.ohl, and the help system's index goes with it, to be rebuilt.
  EXPECT_EQ(Minus(before, after), (std::set<std::string>{lib + "NvGridOld.dcu", ide.helpDir() + "NvGrid.hlp",
                                                         ide.helpDir() + "d7.gid"}));
  EXPECT_EQ(Minus(after, before), std::set<std::string>{});
  EXPECT_EQ(ReadTextFile(lib + "Keep.dcu"), "the IDE's");
  EXPECT_EQ(ReadTextFile(ide.helpDir() + "d7.ohl"), ":Link vcl7.hlp\r\n");
  packages.erase(std::find(packages.begin(), packages.end(), "$(DELPHI)\\Projects\\Bpl\\NvGrid70.bpl=the vendor's old release"));
  EXPECT_EQ(KnownPackages(), packages);
}

// A folder that one category made is not "there before" for the next category that shares it.
TEST_F(Runs, CategoriesSharingAFolderTheRunMadeLeaveNothingBehind) {
  auto form = Start();
  for (const CategoryInfo& info : kCategories) view->SetPathText(info.category, target);
  AddMediumFile("Units\\Grid\\PelmoraGridX.dcu");
  form->OKBtnClick();
  EXPECT_EQ(Log("ExistingDir1"), "<none>");
  Start()->Removal().RemoveInstallation();
  EXPECT_FALSE(DirectoryExists(target));
}

// What the removal at the start of an installation says comes below the page's heading.
TEST_F(Runs, TheRemovalsLinesFollowTheInstallationsHeading) {
  StartWithTargets()->OKBtnClick();
  std::string outside = temp / "Outside\\notes.txt";
  WriteTextFile(outside, "mine");
  registry.OpenKey(RegRoot::CurrentUser, kLog, RegAccess::All)->SetValue("File99", MakeAnsiString(outside));
  StartWithTargets()->OKBtnClick();
  const std::string page = view->FinishText();
  const size_t heading = page.find("Installing ");
  const size_t refused = page.find("Not removed");
  ASSERT_NE(refused, std::string::npos) << page;
  EXPECT_EQ(heading, 0u) << page;
  EXPECT_EQ(ReadTextFile(outside), "mine");
}

// A [DELETE] PACKAGE text names packages by their file name, wherever they lie: the product's
// old release registered from the IDE's own Bin goes, while a package in a folder whose name
// holds the text stays, and a text that only folder names or extensions hold takes nothing.
TEST_F(Runs, DeletePackageTextsMatchThePackagesFileName) {
  const Strings ideOwn = KnownPackages();
  auto known = registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages", RegAccess::All);
  known->SetValue("$(DELPHI)\\Bin\\dclNvGrid60.bpl", MakeAnsiString("the old release, from the IDE's Bin"));
  known->SetValue(UpperAscii(ide.rootDir) + "BIN\\NVGRIDDB60.BPL", MakeAnsiString("the old release, named in full"));
  known->SetValue("C:\\NvGrid\\Bpl\\dclReports70.bpl", MakeAnsiString("another vendor's"));
  known.reset();
  WriteIni(SampleIni() + "[DELETE]\r\nPACKAGE=Bin\r\nPACKAGE=Borland\r\nPACKAGE=bpl\r\nPACKAGE=.BPL\r\nPACKAGE=nvgrid\r\n");

  Start()->Removal().DeleteObsolete();

  Strings expected = ideOwn;
  expected.push_back("C:\\NvGrid\\Bpl\\dclReports70.bpl=another vendor's");
  EXPECT_EQ(KnownPackages(), expected);
}

// What a [DELETE] FILE mask or HELP name finds in the IDE's own folders may be the IDE's own
// file: it goes to the recycle bin, never deleted for good, and the finish page names it. What a
// mask finds outside them (the product's old release) is deleted as before.
TEST_F(Runs, DeleteSectionRecyclesWhatItFindsInTheIdesFolders) {
  const std::string trash = TrashFolder();
  ASSERT_FALSE(trash.empty()) << "not running under Wine";
  const std::string lib = ide.rootDir + "Lib\\";
  const std::string help = ide.helpDir();
  const std::string oldRelease = temp / "OldNorvik";
  struct File {
    std::string path;
    bool recycled;  // else deleted for good
  } files[] = {
      {lib + "Grids.dcu", true},   {help + "vcl7.hlp", true}, {help + "vcl7.cnt", true},
      {help + "vcl7.gid", true},   {help + "vcl7.fts", true}, {oldRelease + "\\GridOld.dcu", false},
  };
  for (const File& file : files) {
    TakeOutOfTrash(trash, ExtractFileName(file.path));
    ASSERT_TRUE(WriteTextFile(file.path, "was " + file.path));
  }
  WriteTextFile(lib + "DBGrids.dcu", "the IDE's; the mask matches whole names");
  WriteIni(SampleIni() + "[DELETE]\r\nFILE=Grid*.dcu\r\nHELP=vcl7.hlp\r\n");
  auto form = Start();
  LibraryPaths(*form->Ide).SetSearchPath(SearchPath() + ";" + oldRelease);

  form->Removal().DeleteObsolete();

  const std::string text = view->FinishText();
  for (const File& file : files) {
    SCOPED_TRACE(file.path);
    const std::string name = ExtractFileName(file.path);
    EXPECT_FALSE(FileExists(file.path));
    EXPECT_EQ(ReadTextFile(trash + "\\files\\" + name), file.recycled ? "was " + file.path : "");
    const std::string line = "Removed by the [DELETE] section (in the recycle bin): " + Shown(file.path) + "\r\n";
    EXPECT_EQ(text.find(line) != std::string::npos, file.recycled) << text;
    TakeOutOfTrash(trash, name);
  }
  EXPECT_TRUE(FileExists(lib + "DBGrids.dcu"));
  EXPECT_EQ(form->Run.RecycledCount, 0);  // no edited file of the product's
}

// An IDE file that a [DELETE] value matched and that no recycle bin takes stays where it is, and
// the finish page says so.
TEST_F(Runs, DeleteSectionKeepsTheIdesFileNoRecycleBinTakes) {
  const std::string grids = ide.rootDir + "Lib\\Grids.dcu";
  WriteTextFile(grids, "the IDE's grid");
  WriteTextFile(ide.helpDir() + "vcl7.hlp", "the IDE's help");
  WriteIni(SampleIni() + "[DELETE]\r\nFILE=Grid*.dcu\r\nHELP=vcl7.hlp\r\n");
  RecycleBinRefusal refusal("info");
  ASSERT_TRUE(refusal.active()) << "not running under Wine";

  auto form = Start();
  form->Removal().DeleteObsolete();

  EXPECT_EQ(ReadTextFile(grids), "the IDE's grid");
  EXPECT_EQ(ReadTextFile(ide.helpDir() + "vcl7.hlp"), "the IDE's help");
  const std::string text = view->FinishText();
  for (const std::string& file : {grids, ide.helpDir() + "vcl7.hlp"})
    EXPECT_NE(text.find("Kept in place by the [DELETE] section (no recycle bin took it): " + Shown(file) + "\r\n"),
              std::string::npos)
        << text;
}

// A logged Help item is taken out only when the installation's help category put that file in
// place, in the IDE's help folder or in its own: one that another program wrote into the log,
// naming the IDE's own help, leaves that help file and its lines alone.
TEST_F(Runs, ALoggedHelpItemIsTakenOnlyWhenTheHelpCategoryInstalledIt) {
  for (const std::string& helpTarget : {std::string("$(DELPHI)\\Help"), target + "\\Help"}) {
    SCOPED_TRACE(helpTarget);
    const std::string help = ide.helpDir();
    WriteTextFile(help + "vcl7.hlp", "the IDE's help");
    WriteTextFile(help + "vcl7.cnt", "the IDE's contents");
    auto form = StartWithTargets();
    view->SetPathText(Category::Help, helpTarget);
    form->OKBtnClick();
    ASSERT_NE(ReadTextFile(help + "d7.ohl").find("Pelmora.hlp"), std::string::npos);
    auto log = registry.OpenKey(RegRoot::CurrentUser, kLog, RegAccess::All);
    log->SetValue("Help2", MakeAnsiString("vcl7.hlp"));
    log->SetValue("HelpCount", MakeDword(2));
    log.reset();

    auto remover = Start();
    remover->Removal().RemoveInstallation();

    EXPECT_EQ(ReadTextFile(help + "vcl7.hlp"), "the IDE's help");
    EXPECT_EQ(ReadTextFile(help + "vcl7.cnt"), "the IDE's contents");
    const std::string ohl = ReadTextFile(help + "d7.ohl");
    EXPECT_NE(ohl.find(":Link vcl7.hlp"), std::string::npos) << ohl;
    EXPECT_EQ(ohl.find("Pelmora.hlp"), std::string::npos) << ohl;
    EXPECT_NE(ReadTextFile(help + "d7.ohi").find("=vcl7.hlp"), std::string::npos);
    EXPECT_NE(view->FinishText().find("Not removed (not a help file this installation installed): vcl7.hlp\r\n"),
              std::string::npos)
        << view->FinishText();
  }
}

TEST_F(Runs, RemovalDeletesOnlyLoggedFilesBelowTheInstallationsFolders) {
  StartWithTargets()->OKBtnClick();
  // As the file system lists them: the IDE's root is stored with its "\\" and joined with another.
  auto listed = [](std::string path) {
    for (size_t doubled; (doubled = path.find("\\\\", 1)) != std::string::npos;) path.erase(doubled, 1);
    return path;
  };
  std::set<std::string> installed;
  for (int i = 1; i <= LogCount("FileCount"); ++i) installed.insert(listed(Log("File" + std::to_string(i))));
  ASSERT_EQ(installed.size(), 8u);

  // The user's files, and the IDE's, that a changed log names.
  std::string outside = temp / "Outside";
  WriteTextFile(outside + "\\notes.txt", "mine");
  WriteTextFile(outside + "\\kept.txt", "mine");
  WriteTextFile(target + "\\Units\\mine.txt", "mine, beside the installed units");
  WriteTextFile(ide.rootDir + "Bin\\IdeHelp.hlp", "the IDE's");
  const Strings tampered = {
      outside + "\\notes.txt",
      target + "\\Units\\..\\..\\Outside\\notes.txt",
      target + "\\Units\\*.txt",
      target + "\\Units\\mine.txt:secret",
      target + "\\Units\\NUL",
      ide.rootDir + "Bin\\IdeHelp.hlp",
  };
  auto log = registry.OpenKey(RegRoot::CurrentUser, kLog, RegAccess::All);
  int files = LogCount("FileCount");
  for (const std::string& file : tampered) log->SetValue("File" + std::to_string(++files), MakeAnsiString(file));
  log->SetValue("FileCount", MakeDword(static_cast<uint32_t>(files)));
  log->SetValue("KeptFile1", MakeAnsiString(outside + "\\kept.txt"));
  log->SetValue("KeptFileCount", MakeDword(1));
  log->SetValue("Help2", MakeAnsiString("..\\Bin\\IdeHelp.hlp"));
  log->SetValue("HelpCount", MakeDword(2));
  // An empty folder of the user's, named by a folder item that climbs out of the installation's.
  const std::string emptyOfMine = temp / "EmptyOfMine";
  ASSERT_TRUE(ForceDirectories(emptyOfMine));
  const std::string climbingDir = target + "\\Units\\..\\..\\EmptyOfMine";
  log->SetValue("Dir" + std::to_string(LogCount("DirCount") + 1), MakeAnsiString(climbingDir));
  std::set<std::string> before = ListTree(temp.path());

  auto form = Start();
  form->Removal().RemoveInstallation();

  std::set<std::string> after = ListTree(temp.path());
  EXPECT_EQ(Minus(after, before), std::set<std::string>{});
  std::set<std::string> removedFiles;
  for (const std::string& path : Minus(before, after)) {
    if (path.back() != '\\') removedFiles.insert(path);
    else EXPECT_EQ(path.rfind(target + "\\", 0), 0u) << path;  // folders only of the installation's
  }
  EXPECT_EQ(removedFiles, installed);
  EXPECT_EQ(ReadTextFile(outside + "\\notes.txt"), "mine");
  EXPECT_EQ(ReadTextFile(ide.rootDir + "Bin\\IdeHelp.hlp"), "the IDE's");
  EXPECT_TRUE(DirectoryExists(emptyOfMine));
  EXPECT_NE(view->FinishText().find("Not removed (not a plain full path): " + climbingDir + "\r\n"), std::string::npos);

  // Refused items stay in the log for a later look, and the page names each one with its reason.
  const std::string notBelow = "not below a folder this installation recorded";
  const std::string notPlain = "not a plain full path";
  const std::map<std::string, std::string> reasons = {
      {outside + "\\notes.txt", notBelow},
      {target + "\\Units\\..\\..\\Outside\\notes.txt", notPlain},
      {target + "\\Units\\*.txt", notPlain},
      {target + "\\Units\\mine.txt:secret", notPlain},
      {target + "\\Units\\NUL", notPlain},
      {ide.rootDir + "Bin\\IdeHelp.hlp", notBelow},
      {outside + "\\kept.txt", notBelow},
  };
  std::set<std::string> kept;
  for (int i = 1; i <= LogCount("KeptFileCount"); ++i) kept.insert(Log("KeptFile" + std::to_string(i)));
  std::set<std::string> expectedKept;
  for (const auto& item : reasons) expectedKept.insert(item.first);
  EXPECT_EQ(kept, expectedKept);
  // "/Remove" shows no finish page: its closing message lists the run's failures, these among them.
  std::set<std::string> failed;
  for (const RunFailure& failure : form->Run.Failures) failed.insert(failure.what);
  for (const auto& item : reasons) {
    const std::string line = "Not removed (" + item.second + "): " + item.first;
    EXPECT_NE(view->FinishText().find(line + "\r\n"), std::string::npos) << line;
    EXPECT_EQ(failed.count(line), 1u) << line;
  }
}

// A log forged to name the Windows folder, Program Files and the profiles: no file there is
// deleted and no folder removed, whatever folders the log records; each one is named. What an
// installation put below a profile still goes.
TEST_F(Runs, NoLogMovesTheFloor) {
  const std::string windows = temp / "Windows";
  const std::string programs = temp / "Program Files";
  const std::string users = temp / "Users";
  const Strings floorFiles = {windows + "\\win.ini", windows + "\\System32\\kernel32.dll",
                              programs + "\\Other\\other.dll", programs + "\\Borland\\notes.txt",
                              users + "\\desktop.ini", users + "\\bob\\NTUSER.DAT"};
  for (const std::string& file : floorFiles) ASSERT_TRUE(WriteTextFile(file, "the system's"));
  const Strings floorFolders = {windows + "\\Temp", users + "\\carol"};  // empty: they could go
  for (const std::string& folder : floorFolders) ASSERT_TRUE(ForceDirectories(folder));
  const std::string installed = users + "\\bob\\Comps\\Grid.dcu";
  ASSERT_TRUE(WriteTextFile(installed, "installed"));
  {
    auto log = registry.CreateKey(RegRoot::CurrentUser, kLog, RegAccess::All);
    int dirs = 0;
    for (const std::string& dir : {windows, windows + "\\System32", windows + "\\Temp", programs, programs + "\\Other",
                                   users, users + "\\bob", users + "\\carol", users + "\\bob\\Comps"})
      log->SetValue("Dir" + std::to_string(++dirs), MakeAnsiString(dir));
    int files = 0;
    for (const std::string& file : floorFiles) log->SetValue("File" + std::to_string(++files), MakeAnsiString(file));
    log->SetValue("File" + std::to_string(++files), MakeAnsiString(installed));
  }
  // The removal alone, made directly over the log and a floor of the test's own.
  Delphi7RunParts parts(registry, ui, RealDisk(), medium);
  ProtectedFolders floor;
  floor.system = {windows, windows + "\\System32"};
  floor.shared = {programs};
  floor.ideFolders = {programs + "\\Borland\\Delphi7\\"};
  floor.profiles = users;
  parts.Removal(floor).RemoveInstallation();

  for (const std::string& file : floorFiles) {
    EXPECT_EQ(ReadTextFile(file), "the system's") << file;
    EXPECT_NE(parts.finish.find("Not removed (in a folder no removal may change): " + file + "\r\n"), std::string::npos)
        << file;
  }
  for (const std::string& folder : floorFolders) {
    EXPECT_TRUE(DirectoryExists(folder)) << folder;
    EXPECT_NE(parts.finish.find("Not removed (in a folder no removal may change): " + folder + "\r\n"),
              std::string::npos)
        << folder;
  }
  EXPECT_FALSE(FileExists(installed));
  EXPECT_FALSE(DirectoryExists(users + "\\bob\\Comps"));
}

// The installation alone, made directly: it installs the choices it is given as a value and never
// reads the page, whose rows say otherwise here.
TEST_F(Runs, AnInstallationInstallsTheChoicesItIsGiven) {
  Delphi7RunParts parts(registry, ui, RealDisk(), medium);
  InstallChoices choices;
  choices.of(Category::Unit) = {true, true, target + "\\Units"};
  choices.of(Category::Source) = {true, true, target + "\\Source"};
  choices.of(Category::Demo) = {true, false, target + "\\Demos"};
  choices.paletteText = "Norvik";
  for (const CategoryInfo& info : kCategories) {
    parts.view.SetChecked(info.category, true);
    parts.view.SetPathText(info.category, temp / "Page");
  }
  const std::string searchBefore = SearchPath();
  FileCopier copier = CopierFor(parts.run, parts.view);
  TInstallation installation(parts.settings, parts.view, parts.ide, parts.run, copier, parts.config, parts.Removal(),
                             {medium + "\\", medium + "\\Setup.exe", "Norvik for Delphi 7", "Delphi7",
                              {parts.ide.PackageDplFolder(), parts.ide.PackageDcpFolder()}, "", ""},
                             choices, parts.Say());
  installation.Install();

  EXPECT_TRUE(FileExists(target + "\\Units\\PelmoraGrid.dcu"));
  EXPECT_TRUE(FileExists(target + "\\Source\\PelmoraGrid.pas"));
  EXPECT_FALSE(DirectoryExists(target + "\\Demos"));
  EXPECT_FALSE(DirectoryExists(temp / "Page"));
  EXPECT_EQ(SearchPath(), searchBefore + ";" + target + "\\Units");
  EXPECT_EQ(LogCount("FileCount"), 2);
  EXPECT_EQ(Palette("Norvik"), "Pelmora.TPelmoraGrid;");
  EXPECT_NE(parts.finish.find("All files copied successfully"), std::string::npos) << parts.finish;
  EXPECT_EQ(parts.view.CurrentPage(), SetupPage::Finish);
}

// The floor a started page uses is the system's own: a forged item in the Windows folder is
// refused and named (the file named is never made, so nothing is at stake if it is not).
TEST_F(Runs, TheFloorIsTheSystemsOwn) {
  char windows[MAX_PATH];
  ASSERT_NE(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
  const std::string forged = std::string(windows) + "\\norvik-forged.dcu";
  ASSERT_FALSE(FileExists(forged));
  {
    auto log = registry.CreateKey(RegRoot::CurrentUser, kLog, RegAccess::All);
    log->SetValue("Dir1", MakeAnsiString(windows));
    log->SetValue("File1", MakeAnsiString(forged));
  }
  Start()->Removal().RemoveInstallation();
  EXPECT_NE(view->FinishText().find("Not removed (in a folder no removal may change): " + forged + "\r\n"),
            std::string::npos)
      << view->FinishText();
}

// The real disk, with chosen paths shown as Windows shows a junction or symbolic link.
class LinkedDisk : public SystemDisk {
 public:
  explicit LinkedDisk(Strings links) : links_(std::move(links)) {}
  DWORD Attributes(const std::string& path) override {
    DWORD attributes = SystemDisk::Attributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        std::any_of(links_.begin(), links_.end(), [&](const std::string& link) { return SameTextAscii(link, path); }))
      attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    return attributes;
  }

 private:
  Strings links_;
};

// Links planted in the installed folders, one for a folder and one for a file: a reinstallation
// and a removal neither write nor delete through them, and name each one.
TEST_F(Runs, LinksPlantedInInstalledFoldersAreNeitherWrittenNorDeletedThrough) {
  AddMediumFile("Demos\\Grid\\Grid.res");
  StartWithTargets()->OKBtnClick();
  const std::string linkedFolder = target + "\\Demos\\Grid";
  const std::string linkedFile = target + "\\Units\\PelmoraGrid.dcu";
  const Strings behindLinks = {linkedFolder + "\\Grid.res", linkedFile};
  for (const std::string& file : behindLinks) ASSERT_TRUE(WriteTextFile(file, "where the link points"));
  LinkedDisk disk({linkedFolder, linkedFile});

  runDisk = &disk;
  auto again = StartWithTargets();
  again->OKBtnClick();

  const std::string text = view->FinishText();
  for (const std::string& file : behindLinks) {
    EXPECT_EQ(ReadTextFile(file), "where the link points") << file;
    EXPECT_NE(text.find("Not removed (a junction or symbolic link on its path): " + file + "\r\n"), std::string::npos)
        << text;
  }
  for (const std::string& link : {linkedFolder, linkedFile})
    EXPECT_NE(text.find("Not copied (a junction or symbolic link is in the way): " + link + "\r\n"), std::string::npos)
        << text;
  EXPECT_NE(text.find("Not all files copied !!"), std::string::npos) << text;
  EXPECT_EQ(ReadTextFile(target + "\\Source\\PelmoraGrid.pas"), ReadTextFile(medium + "\\Source\\PelmoraGrid.pas"));

  auto removal = Start();
  removal->Removal().RemoveInstallation();
  for (const std::string& file : behindLinks) {
    EXPECT_EQ(ReadTextFile(file), "where the link points") << file;
    EXPECT_NE(view->FinishText().find("Not removed (a junction or symbolic link on its path): " + file + "\r\n"),
              std::string::npos)
        << view->FinishText();
  }
  EXPECT_FALSE(FileExists(target + "\\Source\\PelmoraGrid.pas"));
}

// Reads of the install log's key, counted, and stopped with an exception once there are more than
// a removal of a few items could ever need, so that a loop over a huge count ends the test.
struct TooManyLogReads {};

class CountedLogReads {
 public:
  CountedLogReads(ForwardingRegistry& registry, long limit) : limit_(limit) {
    auto count = [this](const RegCall& call) -> std::optional<RegStatus> {
      if (EndsWithAscii(call.path, "\\Delphi7\\Log") && ++reads_ > limit_) throw TooManyLogReads{};
      return std::nullopt;
    };
    registry.onQueryValue = count;
    registry.onEnumValue = count;
  }
  long reads() const { return reads_; }
  void Reset() { reads_ = 0; }

 private:
  long limit_;
  long reads_ = 0;
};

// The counts of a log are only a record: whatever they say, removal takes the items that exist,
// each once, and reads no more than them.
TEST_F(Runs, RemovalTakesTheItemsThatExistWhateverTheCountsSay) {
  const std::string units = target + "\\Units";
  const Strings files = {units + "\\A.dcu", units + "\\B.dcu", units + "\\C.dcu"};
  for (const std::string& file : files) ASSERT_TRUE(WriteTextFile(file, "installed"));
  const std::string package = "$(DELPHI)\\Projects\\Bpl\\dclPelmoraD7.bpl";
  registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages", RegAccess::All)
      ->SetValue(package, MakeAnsiString("Norvik Pelmora Components"));
  auto log = registry.CreateKey(RegRoot::CurrentUser, kLog, RegAccess::All);
  log->SetValue("Dir1", MakeAnsiString(units));
  // Numbered with a gap, as an edited log may be: the item after the gap is still one of them.
  log->SetValue("File1", MakeAnsiString(files[0]));
  log->SetValue("File2", MakeAnsiString(files[1]));
  log->SetValue("File7", MakeAnsiString(files[2]));
  log->SetValue("Package1", MakeAnsiString(package));
  for (const char* count : {"DirCount", "FileCount", "KeptFileCount", "KeptDirCount", "HelpCount", "ComponentCount",
                            "PackageCount"})
    log->SetValue(count, MakeDword(2000000000));
  const size_t logValues = ValueLines(registry, RegRoot::CurrentUser, kLog).size();
  ASSERT_EQ(logValues, 12u);
  log.reset();

  ForwardingRegistry counted(registry);
  CountedLogReads reads(counted, 100000);
  auto form = std::make_unique<TSetupForm>(RunSeams{counted, RealDisk(), ui}, *view, SetupEdition::Full,
                                           medium + "\\Setup.exe");
  ASSERT_TRUE(form->FormCreate());
  reads.Reset();
  try {
    form->Removal().RemoveInstallation();
  } catch (const TooManyLogReads&) {
    FAIL() << "removal read the log more than 100000 times";
  }

  for (const std::string& file : files) EXPECT_FALSE(FileExists(file)) << file;
  EXPECT_FALSE(DirectoryExists(units));
  EXPECT_EQ(Value(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages", package), "<none>");
  EXPECT_EQ(ValueLines(registry, RegRoot::CurrentUser, kLog), Strings{});
  EXPECT_TRUE(form->Run.Failures.empty());
  // One pass over what the key holds and a read of each item, with room to spare; never a read
  // per number up to a count.
  EXPECT_LE(reads.reads(), long(4 * logValues)) << reads.reads() << " reads of a log of " << logValues << " values";
}

// A logged package takes out its own Known Packages entry, named in full (in any letter case),
// and no entry that merely contains its text: another vendor's package whose name holds
// "Pelmora" stays, even when a changed log names only that part.
TEST_F(Runs, RemovalTakesOutOnlyTheKnownPackagesEntriesTheLogNamesInFull) {
  const std::string knownKey = ide.baseKey() + "\\Known Packages";
  const Strings ideOwn = KnownPackages();
  auto known = registry.OpenKey(RegRoot::CurrentUser, knownKey, RegAccess::All);
  known->SetValue("$(DELPHI)\\PROJECTS\\BPL\\DCLPELMORAD7.BPL", MakeAnsiString("Norvik Pelmora Components"));
  known->SetValue("$(DELPHI)\\Projects\\Bpl\\dclPelmoraReports70.bpl", MakeAnsiString("Another vendor's reports"));
  known.reset();
  auto log = registry.CreateKey(RegRoot::CurrentUser, kLog, RegAccess::All);
  log->SetValue("Package1", MakeAnsiString("$(DELPHI)\\Projects\\Bpl\\dclPelmoraD7.bpl"));
  log->SetValue("Package2", MakeAnsiString("Pelmora"));
  log->SetValue("PackageCount", MakeDword(2));
  log.reset();

  Start()->Removal().RemoveInstallation();

  Strings expected = ideOwn;
  expected.push_back("$(DELPHI)\\Projects\\Bpl\\dclPelmoraReports70.bpl=Another vendor's reports");
  EXPECT_EQ(KnownPackages(), expected);
}

// The demo medium's installation, its registry writes counted: each value of the install log is
// written once, the items as the run goes and the counts at its end.
TEST_F(Runs, TheDemoMediumsInstallationWritesEachLogValueOnce) {
  RemoveTree(medium);
  const std::string demo = HostFolder(DEMO_MEDIUM_DIR);
  for (const CategoryInfo& info : kCategories) ASSERT_TRUE(CopyFolderTree(demo + "\\" + info.sourceFolder, medium + "\\" + info.sourceFolder));
  ASSERT_TRUE(CopyFileA((demo + "\\Setup.ini").c_str(), (medium + "\\Setup.ini").c_str(), FALSE));

  ForwardingRegistry counted(registry);
  long writes = 0;
  std::map<std::string, int> logWrites;  // by value name, upper-cased
  auto write = [&](const RegCall& call) -> std::optional<RegStatus> {
    ++writes;
    if (EndsWithAscii(call.path, "\\Delphi7\\Log") && !call.name.empty()) ++logWrites[UpperAscii(call.name)];
    return std::nullopt;
  };
  counted.onSetValue = write;
  counted.onDeleteValue = write;
  counted.onDeleteSelf = write;
  counted.onDeleteTree = write;
  TSetupForm form({counted, RealDisk(), ui}, *view, SetupEdition::Full, medium + "\\Setup.exe");
  ASSERT_TRUE(form.FormCreate());
  for (const CategoryInfo& info : kCategories) view->SetPathText(info.category, target + "\\" + info.sourceFolder);
  view->SetPathText(Category::Help, "$(DELPHI)\\Help");
  writes = 0;
  logWrites.clear();
  form.OKBtnClick();

  ASSERT_NE(view->FinishText().find("All files copied successfully"), std::string::npos) << view->FinishText();
  // 18 files, and the 8 of the platform folders that Delphi 7 copies as ordinary folders (its
  // package output folder gets one dclPelmora.bpl from each platform folder, logged twice).
  ASSERT_EQ(LogCount("FileCount"), 26);
  long toLog = 0;
  for (const std::string& line : ValueLines(registry, RegRoot::CurrentUser, kLog)) {
    const std::string name = UpperAscii(line.substr(0, line.find('=')));
    EXPECT_EQ(logWrites[name], 1) << name;
    toLog += logWrites[name];
  }
  std::cout << "The demo medium's installation: " << writes << " registry writes, " << toLog << " of them to the log's "
            << ValueLines(registry, RegRoot::CurrentUser, kLog).size() << " values\n";
}

// The setup window as a long run sees it: what the status bar said, when the window was let
// repaint and move, and when "Install" was switched off.
class WatchedView : public MemorySetupView {
 public:
  void SetStatusText(const std::string& text) override {
    MemorySetupView::SetStatusText(text);
    events.push_back(text);
  }
  void KeepResponsive() override {
    events.push_back("pump");
    if (onPump) onPump();
  }
  void SetInstallEnabled(bool enabled) override {
    MemorySetupView::SetInstallEnabled(enabled);
    events.push_back(enabled ? "install on" : "install off");
  }
  Strings events;
  std::function<void()> onPump;
};

TEST_F(Runs, TheStatusBarCountsTheCopyWhileTheWindowStaysResponsive) {
  // More files than one per folder, some that are not copied, and a category left out.
  for (int i = 1; i <= 12; ++i) AddMediumFile("Units\\Extra" + std::to_string(i) + ".dcu");
  AddMediumFile("Units\\.svn\\entries");
  AddMediumFile("Demos\\.hidden.txt");
  StartWithTargets()->OKBtnClick();  // a first installation, for the second one to remove

  WatchedView watched;
  TSetupForm form({registry, RealDisk(), ui}, watched, SetupEdition::Full, medium + "\\Setup.exe");
  ASSERT_TRUE(form.FormCreate());
  for (const CategoryInfo& info : kCategories) watched.SetPathText(info.category, target + "\\" + info.sourceFolder);
  watched.SetChecked(Category::Doc, false);
  // A click that arrives while the window pumps its messages runs into the handler again.
  int clicks = 0;
  watched.onPump = [&] {
    if (clicks++ == 0) form.OKBtnClick();
  };
  watched.events.clear();
  form.OKBtnClick();

  const int copied = LogCount("FileCount");
  ASSERT_EQ(copied, 19);  // the medium's eight files and the twelve extra ones, less Doc's one
  const Strings& events = watched.events;
  auto at = [&](const std::string& event) { return std::find(events.begin(), events.end(), event) - events.begin(); };
  const std::string last = "Copying files... " + std::to_string(copied) + " of " + std::to_string(copied);
  ptrdiff_t removing = at("Removing previous version..."), copying = at("Copying files..."),
            first = at("Copying files... 1 of " + std::to_string(copied)), done = at(last),
            registering = at("Registering packages and components...");
  EXPECT_EQ(events.front(), "install off");
  ASSERT_LT(done, ptrdiff_t(events.size())) << "no status said " << last;
  EXPECT_LT(removing, copying);
  EXPECT_LT(copying, first);
  EXPECT_LT(first, done);
  EXPECT_EQ(done + 1 < ptrdiff_t(events.size()) ? events[done + 1] : "", "pump");
  EXPECT_LT(done, registering);
  EXPECT_EQ(events.back(), "Done");

  // The removal of the first installation let the window breathe too; the copy's counts only
  // rise and always name the same total.
  EXPECT_NE(std::find(events.begin() + removing, events.begin() + copying, "pump"), events.begin() + copying);
  int shown = 0;
  for (ptrdiff_t i = first; i <= done; ++i) {
    const std::string& event = events[i];
    if (event == "pump") continue;
    int count = std::stoi(event.substr(std::string("Copying files... ").size()));
    EXPECT_GT(count, shown) << event;
    EXPECT_EQ(event.substr(event.find(" of ")), " of " + std::to_string(copied)) << event;
    shown = count;
  }
  // The click during the run did nothing: one run, one finish page.
  EXPECT_GT(clicks, 1);
  EXPECT_EQ(watched.FinishText().find("Installing Norvik"), watched.FinishText().rfind("Installing Norvik"));
  EXPECT_EQ(watched.CurrentPage(), SetupPage::Finish);
}
