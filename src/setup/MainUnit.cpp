/*
 * Drives the setup page from start-up to its end. FormCreate loads the medium's settings file and
 * refuses titles and IDE names it cannot use. It then binds a TComponentInstall to the named IDE,
 * fills each category's folder choices and restores the choices saved under that IDE's section.
 * After start-up, "/Remove" runs the removal at once; otherwise the page waits, and "Install"
 * checks the chosen folders, the running IDE and the arriving medium before one TInstallation runs
 * and the add-on is offered. Everything goes through the registry, disk and user seams and the
 * view, and each end is recorded in outcome_ for the caller. FormCreate must run before any
 * handler, since Ide, config_ and places_ are only set there.
 */
#include "MainUnit.h"

#include <windows.h>

#include "AnsiText.h"
#include "FileSystem.h"
#include "LibraryPaths.h"
#include "Palette.h"
#include "PathList.h"
#include "TextFile.h"
#include "UniqueHandle.h"

namespace {

// The folder that a 32-bit IDE reads as its system folder: on 64-bit Windows the 32-bit one,
// which this program names itself (a 64-bit program's own system folder is the 64-bit one).
// Looked up when it runs, as the program's other later functions are.
std::string SystemDirectory() {
  using Wow64DirectoryFunction = UINT(WINAPI*)(LPSTR, UINT);
  // Null when kernel32 has no such export, so the call below is guarded rather than made through a
  // null pointer.
  auto wow64Directory = reinterpret_cast<Wow64DirectoryFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetSystemWow64DirectoryA")));
  // Zeroed so that a failed call leaves no stray bytes, although only the returned length is ever
  // copied out.
  char buffer[MAX_PATH] = {};
  // Fails on 32-bit Windows, where the system folder is the only one.
  UINT length = wow64Directory ? wow64Directory(buffer, MAX_PATH) : 0;
  // A zero result, or a length at or above MAX_PATH (the size a too-small buffer would need),
  // falls back to the program's own system folder.
  if (!length || length >= MAX_PATH) length = GetSystemDirectoryA(buffer, MAX_PATH);
  // Empty when both lookups fail; AddChoices skips empty items, so the package category then
  // simply gets no system-folder choice.
  return length && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

}  // namespace

// medium_ is initialised after mode_ has been moved in and reads the member, not the moved-from
// parameter. This relies on programPath_ and mode_ being declared before medium_, which they are.
TSetupForm::TSetupForm(RunSeams seams, SetupView& view, SetupEdition edition, std::string programPath, RunMode mode)
    : Run(settings_, edition, seams.disk),
      registry_(seams.registry),
      disk_(seams.disk),
      ui_(seams.ui),
      view_(view),
      edition_(edition),
      programPath_(std::move(programPath)),
      mode_(std::move(mode)),
      medium_(mode_.medium.folder.empty() ? MediumBeside(programPath_) : mode_.medium),
      settings_(seams.registry, seams.ui, edition),
      copier_(CopierFor(Run, view)) {
  // The page's stored settings of its settings component.
  settings_.SetRoot(TRootOption::hkCurrentUser);
  settings_.SetRootSection("software");
  settings_.SetCompanyName("Calderix");
  // Only the starting product name: FormCreate replaces it with the settings file's
  // RegistrySection before any choice is read or written.
  settings_.SetProductName("Norvik\\Install");
}

// Releasing here as well means Ide and config_ go even when no caller ran FormDestroy; resetting
// them twice does nothing.
TSetupForm::~TSetupForm() { FormDestroy(); }

// Ide is released before config_, the settings it was bound with.
void TSetupForm::FormDestroy() {
  Ide.reset();
  config_.reset();
}

// Every key reads as empty until FormCreate has loaded the settings file, and also after a load
// that failed.
std::string TSetupForm::ConfigValue(const std::string& key) const { return config_ ? config_->Value(key) : ""; }

// For a choices section of "Delphi7" the log lives under "Delphi7\Log".
std::string TSetupForm::LogSection() const { return places_.choicesSection + "\\Log"; }

std::string TSetupForm::ReadText(const std::string& name, const std::string& defaultText) {
  return ReadStoredText(settings_, edition_, name, defaultText);
}

bool TSetupForm::FormCreate() {
  // Cleared first, so a form that starts again does not count items recycled by an earlier start.
  Run.RecycledCount = 0;
  view_.ShowPage(SetupPage::Setup);

  std::string error;
  // The settings file is the medium's base name with ".ini"; error receives the reason when the
  // load fails.
  std::optional<SettingsFile> loaded = SettingsFile::Load(medium_.FileWithExtension(".ini"), &error);
  if (!loaded) {
    // Nothing can be offered without settings: say why and end.
    outcome_ = RunOutcome::SettingsUnreadable;
    std::string title = ExtractFileName(ProgramFileWithExtension(programPath_, ""));
    ui_.ShowMessage(title, error, MessageIcon::Error, MessageButtons::Ok);
    ui_.RequestEnd();
    return false;
  }
  config_ = std::make_unique<SettingsFile>(std::move(*loaded));
  // The product's title names its Add/Remove Programs key: with a "\" it would be a key below
  // another, which the Control Panel does not list.
  const std::string title = ConfigValue("Component") + " for " + ConfigValue("Language");
  if (title.find('\\') != std::string::npos) {
    outcome_ = RunOutcome::SettingsUnreadable;
    ui_.ShowMessage(ExtractFileName(ProgramFileWithExtension(programPath_, "")),
                    "The product \"" + title + "\" named by Component and Language in \"" +
                        medium_.FileWithExtension(".ini") +
                        "\" holds \"\\\", which the name of its entry in 'Add/Remove Programs' cannot hold.",
                    MessageIcon::Error, MessageButtons::Ok);
    ui_.RequestEnd();
    return false;
  }

  view_.SetCaption(ConfigValue("Component") + " " + ConfigValue("ComponentVersion") + " - Setup");
  std::string language = ConfigValue("Language");
  // The full edition also knows the releases from 2009 on; a name written like one of them
  // that none has is refused before anything is read or changed.
  LaterIdeName later = edition_ == SetupEdition::Full ? FindLaterIde(language) : LaterIdeName();
  if (later.kind == LaterIdeName::Unknown) {
    outcome_ = RunOutcome::IdeUnknown;
    ui_.ShowMessage(ExtractFileName(ProgramFileWithExtension(programPath_, "")),
                    UnknownIdeMessage(language, medium_.name + ".ini"),
                    MessageIcon::Error, MessageButtons::Ok);
    ui_.RequestEnd();
    return false;
  }
  // Used only when the language is not a known later release; it supplies the name and version for
  // the older IDEs.
  IdeTarget target = SplitLanguage(language);
  places_.primaryDir = ConfigValue("PrimaryDirectory");
  places_.setupDir = medium_.folder;
  // The add-on is offered from the medium's folder, and its messages become paragraphs on the
  // finish page.
  addOn_ = std::make_unique<TAddOnSetup>(registry_, ui_, places_.setupDir);
  addOn_->SetMessageSink(FinishLineSink());
  places_.productTitle = ConfigValue("Component") + " for " + language;
  std::string docType = ConfigValue("DocType");
  // A DocType of "PDF" turns the Doc check's caption into "<caption> (PDF)".
  if (!docType.empty()) view_.SetCheckCaption(Category::Doc, view_.CheckCaption(Category::Doc) + " (" + docType + ")");

  if (later.kind == LaterIdeName::Known)
    Ide = std::make_unique<TComponentInstall>(registry_, ui_, edition_, later, disk_);
  else
    Ide = std::make_unique<TComponentInstall>(registry_, ui_, edition_, target.name, target.version, disk_);
  // For IdeName "Delphi" and IdeVersion 7 this is "Delphi7". It names both the saved choices and
  // the log section.
  places_.choicesSection = Ide->IdeName + std::to_string(Ide->IdeVersion);
  Run.Log.SetSection(LogSection());

  places_.dplDir = Ide->PackageDplFolder();
  places_.dcpDir = Ide->PackageDcpFolder();

  // The empty entry comes first, ahead of the IDE's own pages and then the AdditionalPalette list.
  view_.AddPaletteChoice("");
  for (const std::string& page : Palette(*Ide).PageChoices()) view_.AddPaletteChoice(page);
  std::string additional = ConfigValue("AdditionalPalette");
  if (!additional.empty())
    for (const std::string& page : SplitPathList(additional)) view_.AddPaletteChoice(page);

  const std::string& primary = places_.primaryDir;
  bool classic = edition_ == SetupEdition::Classic;
  // The order matters because AddChoices selects the first entry put into an empty category. Later
  // releases outside the classic edition therefore select the IDE's package output folder; all
  // others select the primary directory.
  if (Ide->IsBds && !classic)
    AddChoices(Category::Package, Ide->PackageOutputDir + ";" + primary);
  else
    AddChoices(Category::Package, primary + ";" + Ide->PackageOutputDir);
  // AddChoices resolves a leading "\" against the IDE's root folder, so this offers the IDE's own
  // bin folder.
  AddChoices(Category::Package, "\\bin");
  AddChoices(Category::Package, SystemDirectory());
  // Same first-entry rule: a later release selects the primary directory, a Delphi IDE the primary
  // directory, and any other IDE its lib\obj folder.
  if (Ide->IsBds && !classic)
    AddChoices(Category::Unit, primary + ";\\lib\\obj");
  else
    AddChoices(Category::Unit, Ide->IsDelphi ? primary : "\\lib\\obj");
  AddChoices(Category::Unit, LibraryPaths(*Ide).GetSearchPath());
  AddChoices(Category::Header, "\\include\\vcl;\\include");
  AddChoices(Category::Source, primary + "\\Source;" + primary);
  AddChoices(Category::Source, LibraryPaths(*Ide).GetBrowsingPath());
  AddChoices(Category::Demo, primary + "\\Demos");
  AddChoices(Category::Help, (Ide->IsBds ? primary + "\\Doc" : std::string("\\Help")) + ";" + primary + "\\Help");
  AddChoices(Category::Doc, primary + "\\Doc");

  // Switching the product name changes ProductKey, so the key must be read after this line.
  settings_.SetProductName(ConfigValue("RegistrySection"));
  places_.productKey = settings_.ProductKey();
  // With no product key the log key is the section alone, e.g. "Delphi7\Log"; otherwise it is
  // "<productKey>\Delphi7\Log".
  places_.installLogKey = places_.productKey.empty() ? LogSection() : places_.productKey + "\\" + LogSection();
  settings_.SetSection(places_.choicesSection);
  // The value's existence is tested, not its text, so a saved empty palette stays empty instead of
  // falling back to DefaultPalette.
  bool paletteSaved = settings_.OpenSection(false) && settings_.Accessor().ValueExists("SetupPalette");
  view_.SetPaletteText(paletteSaved ? ReadText("SetupPalette", "") : ConfigValue("DefaultPalette"));
  for (const CategoryInfo& info : kCategories) {
    Variant checked = settings_.ReadValue(info.savedFlag, Variant::Boolean(true));
    // A saved flag that is missing or not a boolean counts as checked.
    view_.SetChecked(info.category, checked.basicType() == varBoolean ? checked.boolean : true);
    // Falls back to the selection AddChoices already made when nothing is saved.
    view_.SetPathText(info.category, ReadText(info.savedPath, view_.PathText(info.category)));
  }
  // Overrides any saved palette: later releases place their own components, and other releases of
  // this kind always use "Data Access". Either way the field is locked.
  if (Ide->Release) {
    // The package's own registration names its page: nothing is written to the palette.
    view_.SetPaletteText(kPaletteFromPackage);
    view_.SetPaletteEnabled(false);
  } else if (Ide->IsBds) {
    view_.SetPaletteText("Data Access");
    view_.SetPaletteEnabled(false);
  }
  // Runs after the saved choices are restored, so a category whose medium folder holds nothing is
  // disabled whatever was saved.
  for (const CategoryInfo& info : kCategories) DisableEmptyCategory(info.category);

  if (Ide->Release)
    view_.SetStatusText(Ide->ReleaseTitle + " Version");
  else
    view_.SetStatusText(Ide->IdeName + " " + std::to_string(Ide->IdeVersion) + (Ide->IsBds ? " Version" : ".0 Version"));

  places_.loggedSetupDir = Run.Log.SourceDir();

  // The removal replaces the page: false keeps it from being shown, and RemoveOnRequest has
  // already set the outcome.
  if (mode_.remove) {
    RemoveOnRequest();
    ui_.RequestEnd();
    return false;
  }
  // Returns before the licence is asked for, since no installation can start from here.
  if (Ide->NeverStarted) {
    // Nothing to install into yet: the page stays, but "Install" cannot be pressed.
    ShowNeverStarted();
    view_.SetStatusText("Start " + Ide->ReleaseTitle + " once, then run Setup again");
    view_.SetInstallEnabled(false);
    return true;
  }
  // The licence is asked for last, only when the page will actually be offered; declining ends the
  // program.
  if (!AcceptLicense()) {
    outcome_ = RunOutcome::LicenseNotAccepted;
    ui_.RequestEnd();
    return false;
  }
  outcome_ = RunOutcome::Started;
  return true;
}

bool TSetupForm::HasInstallation() {
  std::unique_ptr<RegKey> log = registry_.OpenKey(RegRoot::CurrentUser, places_.installLogKey, RegAccess::Read);
  std::string name;
  // The log counts as an installation when its key opens and holds at least one value, found by
  // enumerating index 0.
  return log && log->EnumValue(0, &name, nullptr) == RegStatus::Ok;
}

bool TSetupForm::MayGoOnWhileIdeRuns(bool askFirst) {
  std::string language = ConfigValue("Language");
  // A running IDE is detected by a top-level window whose caption matches the configured Language.
  bool running = !language.empty() && ui_.TopLevelWindowExists(language);
  // A later IDE's caption can be changed by a start option; the class of its main window cannot.
  if (!running && Ide && Ide->Release) running = ui_.WindowOfClassExists("TAppBuilder");
  if (!running) return true;
  // An unattended run never asks: it goes on only with /IgnoreRunningIde, noting that in the run;
  // otherwise it stops, says why on the finish page and changes nothing.
  if (mode_.unattended) {
    if (mode_.ignoreRunningIde) {
      Run.Note(language + " is running; /IgnoreRunningIde goes on.");
      return true;
    }
    outcome_ = RunOutcome::IdeRunning;
    view_.SetFinishText(language + " is running: nothing was changed. Close it and start Setup again, or add "
                                   "/IgnoreRunningIde.");
    return false;
  }
  // Only interactive runs reach this point, so askFirst false lets them go on without a question.
  if (!askFirst) return true;
  MessageAnswer answer = ui_.ShowMessage(
      "Note",
      "Setup probably won't be able to remove/install all\r\nfiles while " + language +
          " is running.\r\n\r\nContinue anyway?",
      MessageIcon::Warning, MessageButtons::YesNo);
  // Any answer other than Yes counts as not going on.
  return answer == MessageAnswer::Yes;
}

void TSetupForm::RemoveOnRequest() {
  view_.MoveOffScreen();
  if (mode_.unattended) {
    // Only an unattended removal checks for an installation first; an interactive one asks and
    // proceeds regardless.
    if (!HasInstallation()) {
      outcome_ = RunOutcome::NothingToRemove;
      return;
    }
    if (!MayGoOnWhileIdeRuns(false)) return;
  }
  std::string language = ConfigValue("Language");
  // Unattended, the command line has asked already, and the end goes to the finish text; a
  // preview changes nothing to ask about.
  if (!mode_.unattended && !mode_.showPlan &&
      ui_.ShowMessage("Confirm",
                      "Remove all " + language + " " + ConfigValue("Component") + " components \r\nand delete all files?",
                      MessageIcon::Warning, MessageButtons::YesNo) != MessageAnswer::Yes) {
    outcome_ = RunOutcome::Declined;
    return;
  }
  // The medium is waited for only once the removal is confirmed, so declining never waits.
  if (!AwaitMedium()) return;
  TRemoval removal = Removal();
  // Obsolete items are deleted before the logged installation is removed.
  removal.DeleteObsolete();
  removal.RemoveInstallation();
  outcome_ = RunOutcome::Removed;
  // Complete only when Run holds no failure by this point.
  bool complete = Run.Failures.empty();
  // Run from the copy its installation kept: that copy goes too, once this program has ended. A
  // removal that left something keeps it, for the run that takes the rest.
  if (complete && !mode_.showPlan && !Run.LoggedRemovalProgram.empty() &&
      IsSamePath(Run.LoggedRemovalProgram, programPath_))
    keptCopyToDelete_ = {programPath_, Run.FoldersHoldingRemovalProgram};
  std::string end = complete ? ConfigValue("Component") + " is removed"
                             : RemovalLeftovers(ConfigValue("Component"), Run.Failures, programPath_);
  // Unattended runs and previews end on the finish text; a preview also hands the same text to
  // showPlan, and an interactive run gets a message box instead.
  if (mode_.unattended || mode_.showPlan)
    view_.SetFinishText(end);
  if (mode_.showPlan)
    mode_.showPlan(end);
  else if (!mode_.unattended)
    ui_.ShowMessage(complete ? "Info" : "Note", end, complete ? MessageIcon::Information : MessageIcon::Warning,
                    MessageButtons::Ok);
}

std::string RemovalLeftovers(const std::string& component, const std::vector<RunFailure>& failures,
                             const std::string& programPath) {
  // Each failure adds a line of its own; a nonzero systemError appends the system's text for it
  // after a colon.
  std::string text = component + " was not removed completely:";
  for (const RunFailure& failure : failures) {
    text += "\r\n" + failure.what;
    if (failure.systemError) text += ": " + SystemErrorText(failure.systemError);
  }
  return text + "\r\n\r\nWhat was left is still recorded: close the programs that use it and run \"" + programPath +
         "\" /Remove again.";
}

void TSetupForm::AddChoices(Category category, const std::string& choices) {
  // Each ";"-separated item is handled on its own, and the view's current list is re-read every
  // time, so duplicates within one list are skipped as well.
  for (std::string item : SplitPathList(choices)) {
    if (item.empty()) continue;
    // With RootDir "C:\IDE", "\bin" becomes the collapsed form of "C:\IDE\bin".
    if (item[0] == '\\') item = Ide->CollapsePath(Ide->RootDir + item);
    // A folder named through a macro nobody knows is never a target.
    if (HasUnresolvedMacro(Ide->ExpandPath(item))) continue;
    std::vector<std::string> existing = view_.Choices(category);
    bool present = false;
    // Duplicates are found by an ASCII case-insensitive comparison with the entries already
    // offered.
    for (const std::string& entry : existing) present = present || SameTextAscii(entry, item);
    if (present) continue;
    view_.AddChoice(category, item);
    if (existing.empty()) view_.SetPathText(category, item);  // the first entry becomes selected
  }
}

namespace {

// ".", ".." and names like ".svn" leave a folder empty.
bool NameCounts(const char* name) { return name[0] != '.'; }

}  // namespace

bool IsEmptyFolder(const std::string& path) {
  WIN32_FIND_DATAA entry;
  UniqueFind find(FindFirstFileA((AddBackslash(path) + "*.*").c_str(), &entry));
  // A folder that cannot be listed, missing or not, counts as empty.
  if (!find) return true;
  // The first entry that counts is enough: a category folder may hold thousands.
  do {
    if (NameCounts(entry.cFileName)) return false;
  } while (FindNextFileA(find.get(), &entry));
  return true;
}

bool IsEmptyFolder(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    if (NameCounts(name.c_str())) return false;
  return true;
}

void TSetupForm::DisableEmptyCategory(Category category) {
  // The category's source folder name is appended to setupDir, which already ends in "\".
  const char* folder = InfoOf(category).sourceFolder;
  // A medium still arriving says what its folders will hold.
  const bool empty = mode_.arriving ? IsEmptyFolder(mode_.arriving->NamesIn(folder))
                                    : IsEmptyFolder(places_.setupDir + folder);
  if (empty) view_.SetCategoryEnabled(category, false);
}

bool TSetupForm::AwaitMedium() {
  std::string message;
  // With no medium still arriving there is nothing to wait for.
  if (!mode_.arriving || mode_.arriving->Await(&message)) return true;
  outcome_ = RunOutcome::MediumUnusable;
  ui_.ShowMessage(ExtractFileName(ProgramFileWithExtension(programPath_, "")), message, MessageIcon::Error,
                  MessageButtons::Ok);
  ui_.RequestEnd();
  return false;
}

void TSetupForm::BrowseBtnClick(int tag) {
  // The tag is a 1-based index into kCategories; any tag outside it is ignored.
  if (tag < 1 || tag > static_cast<int>(kCategories.size())) return;
  Category category = kCategories[static_cast<size_t>(tag - 1)].category;
  std::string dir = Ide->ExpandPath(view_.PathText(category));
  // A path that does not expand to an existing folder starts the dialog at the IDE's root.
  if (!IsDirectory(dir)) dir = Ide->RootDir;
  std::optional<std::string> chosen = ui_.ChooseFolder(dir);
  // Stored collapsed again, in the same macro form the choices use.
  if (chosen) view_.SetPathText(category, Ide->CollapsePath(*chosen));
}

void TSetupForm::InfoBtnClick() {
  // The path is quoted so that a medium folder containing spaces still opens.
  ui_.StartProgram("notepad.exe", "\"" + medium_.FileWithExtension(".txt") + "\"");
}

void TSetupForm::CancelBtnClick() { ui_.RequestEnd(); }

void TSetupForm::CloseBtnClick() { ui_.RequestEnd(); }

void TSetupForm::AddFinishLine(const std::string& text) {
  if (text.empty()) return;
  // Every paragraph is followed by a blank line.
  view_.SetFinishText(view_.FinishText() + text + "\r\n\r\n");
}

std::function<void(const std::string&)> TSetupForm::FinishLineSink() {
  // The sink captures this, so anything holding it must not outlive the form.
  return [this](const std::string& text) { AddFinishLine(text); };
}

bool TSetupForm::AcceptLicense() {
  // license.rtf is preferred over license.txt; with neither file present, the licence counts as
  // accepted.
  std::string license = places_.setupDir + "license.rtf";
  if (!IsFile(license)) license = places_.setupDir + "license.txt";
  if (!IsFile(license)) return true;
  std::string content;
  std::string error;
  // A licence that cannot be read counts as declined, after its error has been shown.
  if (!ReadWholeFile(license, &content, &error)) {
    ui_.ShowMessage(ExtractFileName(ProgramFileWithExtension(programPath_, "")), error, MessageIcon::Error,
                    MessageButtons::Ok);
    return false;
  }
  return ui_.ShowLicense(content);
}

TRemoval TSetupForm::Removal() {
  // Built fresh on each call from the places start-up found. Install passes one into each
  // TInstallation it runs.
  return TRemoval(settings_, view_, *Ide, Run, *config_,
                  {places_.setupDir, places_.loggedSetupDir, places_.dplDir, places_.dcpDir, places_.productTitle,
                   places_.choicesSection,
                   // Where no removal deletes, whatever its log says: the system's folders, with the IDE's own.
                   ProtectedFloor([this] { return SystemProtectedFolders(IdeFolders()); })},
                  FinishLineSink());
}

std::vector<std::string> TSetupForm::IdeFolders() const {
  std::vector<std::string> folders = {places_.dplDir, places_.dcpDir};
  if (Ide->HasRootDir) folders.push_back(Ide->RootDir);
  // A later release's shared folder, where its packages and their output live.
  if (Ide->Release) {
    // Kept only when the macro fully resolves; an unresolved one would name no real folder.
    const std::string common = Ide->ExpandPath("$(BDSCOMMONDIR)");
    if (!HasUnresolvedMacro(common)) folders.push_back(common);
  }
  return folders;
}

void TSetupForm::OKBtnClick() {
  if (!Install()) return;
  // A preview ends on the finish text, with neither afterInstall nor the add-on's offer.
  if (mode_.showPlan) {
    mode_.showPlan(view_.FinishText());
    return;
  }
  if (mode_.afterInstall) mode_.afterInstall();
  OfferAddOn();
}

void TSetupForm::OfferAddOn() {
  addOn_->OfferAddOnSetup();
  // An add-on that fails is recorded as a failure of the run, with no system error.
  if (addOn_->State().RunFailed) Run.Fail("The add-on was not installed completely", 0, FailureKind::AddOn);
}

bool TSetupForm::Install() {
  // installing_ and the page check together keep any second "Install" from starting another run.
  if (installing_ || view_.CurrentPage() != SetupPage::Setup) return false;  // one run per start
  if (Ide->NeverStarted) {
    // The same notice start-up gave, in case "Install" is reached anyway.
    ShowNeverStarted();
    return false;
  }
  if (!ChosenFoldersAreSingle()) return false;
  if (!MayGoOnWhileIdeRuns(true)) return false;
  if (!AwaitMedium()) return false;
  installing_ = true;
  // The button stays disabled after the run, so there is only one installation per start.
  view_.SetInstallEnabled(false);
  // A temporary TInstallation over the choices as they stand at this click, given a fresh Removal
  // built over the same places.
  TInstallation(settings_, view_, *Ide, Run, copier_, *config_, Removal(),
                {places_.setupDir, programPath_, places_.productTitle, places_.choicesSection,
                 {places_.dplDir, places_.dcpDir}, mode_.packedFrom, medium_.FileWithExtension(".ini")},
                ChoicesOf(view_), FinishLineSink())
      .Install();
  installing_ = false;
  // Set whether or not the run recorded failures; these stay in Run.Failures.
  outcome_ = RunOutcome::Installed;
  return true;
}

bool TSetupForm::ChosenFoldersAreSingle() {
  for (const CategoryInfo& info : kCategories) {
    // Only categories that are both enabled and checked are tested, and the first offending folder
    // stops the run.
    if (!view_.CategoryEnabled(info.category) || !view_.Checked(info.category)) continue;
    const std::string folder = view_.PathText(info.category);
    if (folder.find(';') == std::string::npos) continue;
    // In the IDE's path lists it would be two folders, the second one relative.
    if (mode_.unattended) outcome_ = RunOutcome::FolderRefused;
    ui_.ShowMessage(ExtractFileName(ProgramFileWithExtension(programPath_, "")),
                    "The folder \"" + folder + "\" holds \";\", which would split it into two folders of the IDE's "
                    "path lists. Choose a folder without \";\".",
                    MessageIcon::Error, MessageButtons::Ok);
    return false;
  }
  return true;
}

void TSetupForm::ShowNeverStarted() {
  // The release title is named twice, both in the reason and in what to do next.
  const std::string& title = Ide->ReleaseTitle;
  ui_.ShowMessage("Note",
                  title + " is installed, but it has not been started on this user account yet. The IDE makes "
                          "its settings for the user at its first start, and Setup registers the components in "
                          "them.\r\n\r\nStart " + title + " once, close it, and run Setup again.",
                  MessageIcon::Information, MessageButtons::Ok);
}

