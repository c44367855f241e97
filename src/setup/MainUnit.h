#pragma once
// TSetupForm: the setup page's logic. Start-up (FormCreate) reads the settings file, binds to
// the target IDE, offers directory choices and restores the last choices; "Install" runs the
// installation (OKBtnClick); "/Remove" runs the removal. Everything here works over the three
// seams, the registry, the disk and the user interaction, and the setup window's view; the Win32
// window only renders the view and forwards its clicks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Categories.h"
#include "Disk.h"
#include "EasyRegistry.h"
#include "Edition.h"
#include "FileCopy.h"
#include "LibraryInstall.h"
#include "MediumArrival.h"
#include "Installation.h"
#include "KeptCopy.h"
#include "Registry.h"
#include "Removal.h"
#include "RunState.h"
#include "SettingsFile.h"
#include "SetupView.h"
#include "TrustedPaths.h"
#include "TVLSetup.h"
#include "UserInteraction.h"

// How start-up or a run ended, for a caller that reports it (an unattended run's exit code).
enum class RunOutcome {
  Started,             // the page is shown and waits for "Install"
  SettingsUnreadable,  // no settings file, or one that cannot be read: nothing changed
  LicenseNotAccepted,  // nothing changed
  IdeUnknown,          // the settings file names an IDE that the program does not know
  IdeRunning,          // an unattended run stopped before changing anything
  FolderRefused,       // "Install" refused a chosen folder before changing anything
  Declined,            // the removal's question was answered No
  NothingToRemove,     // an unattended removal found no installation
  Installed,
  Removed,
  MediumUnusable,      // the rest of a packed download's medium could not be unpacked: nothing changed
};

// The palette field's text for the releases from 2009 on, whose packages place their own
// components.
inline constexpr char kPaletteFromPackage[] = "Set by the package itself";

// What the command line asks of a run, decided once where the command line is read.
struct RunMode {
  bool remove = false;  // "/Remove": the removal instead of the page
  // Nobody in front of the screen: where the page would ask whether to go on while the IDE is
  // running, the run stops (or goes on when ignoreRunningIde), also before a removal; a removal
  // is not asked for again, finds no installation as a stop, and ends on the finish text instead
  // of a message box.
  bool unattended = false;
  bool ignoreRunningIde = false;
  // A preview, over a registry and disk that keep every change in memory: "Install" and "/Remove"
  // ask nothing and offer no add-on, and at their end showPlan gets the text the finish page or
  // the removal's end message would show.
  std::function<void(const std::string& endText)> showPlan;
  // Called when "Install" has run, before the add-on is offered.
  std::function<void()> afterInstall;
  // Where the medium lies; empty: beside the program.
  MediumPlace medium;
  std::string packedFrom;  // the packed download this run was started from; empty otherwise
  // The medium while it is still arriving (a packed download's); null: it lies whole on the disk.
  MediumArrival* arriving = nullptr;
};

// The seams every run goes through: the registry, the disk and the person in front of the screen.
struct RunSeams {
  Registry& registry;
  Disk& disk;
  UserInteraction& ui;
};

// The folders and names start-up found.
struct SetupPlaces {
  std::string setupDir;        // the medium's folder, with its trailing "\"
  std::string loggedSetupDir;  // the folder the logged installation ran from
  std::string primaryDir;      // the settings file's PrimaryDirectory
  std::string productTitle;    // "<Component> for <Language>": the Add/Remove Programs entry
  std::string dplDir;          // the IDE's package output folders
  std::string dcpDir;
  std::string choicesSection;  // "Delphi7": the page's saved choices
  std::string productKey;      // the setup's own key below HKEY_CURRENT_USER
  std::string installLogKey;   // the install log's key below HKEY_CURRENT_USER
};

class TSetupForm {
 public:
  TSetupForm(RunSeams seams, SetupView& view, SetupEdition edition, std::string programPath, RunMode mode = {});
  ~TSetupForm();

  // Start-up. True when the page is to be shown and wait for the user; false when the program
  // ends instead (settings file missing, removal mode, licence declined).
  bool FormCreate();
  void FormDestroy();

  // Handlers of the page.
  void OKBtnClick();
  void BrowseBtnClick(int tag);
  void InfoBtnClick();
  void CancelBtnClick();
  void CloseBtnClick();

  // The installation that "Install" runs, over the page's choices as they are now, without the
  // add-on's offer that follows it; false when it did not run (a run is going on or over, or the
  // user chose not to go on).
  bool Install();
  // The add-on's offer that closes an installation; an add-on that fails is a failure of the run.
  void OfferAddOn();
  RunOutcome outcome() const { return outcome_; }
  // The removal program that the installation kept and that this removal ran as: it is to be
  // deleted with its folder once the program has ended (StartKeptCopyDeletion). Empty otherwise.
  const KeptCopy& KeptCopyToDelete() const { return keptCopyToDelete_; }
  // Appends a paragraph to the finish page; empty texts are ignored.
  void AddFinishLine(const std::string& text);

  // What start-up found, once it has run.
  const SetupPlaces& places() const { return places_; }
  // The IDE bound to; there once start-up has read the settings file.
  std::unique_ptr<TComponentInstall> Ide;
  // The state of the current run: its log, kept items, progress and failures.
  RunState Run;
  // The removal over this page's IDE, settings, run state and folders.
  TRemoval Removal();

 private:
  // Start-up pieces.
  void AddChoices(Category category, const std::string& choices);
  void DisableEmptyCategory(Category category);
  bool AcceptLicense();
  // Whether the install log holds anything a removal would take.
  bool HasInstallation();
  std::string LogSection() const;
  std::string ConfigValue(const std::string& key) const;
  std::string ReadText(const std::string& name, const std::string& defaultText);
  // The IDE's own folders, which the protected Program Files and ProgramData may hold.
  std::vector<std::string> IdeFolders() const;
  std::function<void(const std::string&)> FinishLineSink();
  // Says that the IDE must be started once before anything can be registered in it.
  void ShowNeverStarted();
  // Whether the run may change the IDE's files and keys now: the IDE is not running, or the
  // user (asked when askFirst) or the unattended run's options say go on.
  bool MayGoOnWhileIdeRuns(bool askFirst);
  // False, after saying so, when a chosen folder holds ";", which the IDE's path lists would
  // split.
  bool ChosenFoldersAreSingle();
  // "/Remove": asks, removes the installation and says how it went.
  void RemoveOnRequest();
  // Waits for the rest of a medium that is still arriving; false, after saying why and ending
  // the run, when it cannot arrive.
  bool AwaitMedium();

  Registry& registry_;
  Disk& disk_;
  UserInteraction& ui_;
  SetupView& view_;
  SetupEdition edition_;
  std::string programPath_;
  RunMode mode_;
  MediumPlace medium_;
  std::unique_ptr<SettingsFile> config_;
  TRegistry settings_;  // the page's stored settings: its choices and the install log
  SetupPlaces places_;
  FileCopier copier_;
  std::unique_ptr<TAddOnSetup> addOn_;
  bool installing_ = false;
  KeptCopy keptCopyToDelete_;
  RunOutcome outcome_ = RunOutcome::Started;
};

// The end message of a removal that could not take everything: what failed, and how to finish.
std::string RemovalLeftovers(const std::string& component, const std::vector<RunFailure>& failures,
                             const std::string& programPath);

// True when the folder does not exist or holds no entry whose name does not begin with ".".
bool IsEmptyFolder(const std::string& path);
// The same for the names a folder holds.
bool IsEmptyFolder(const std::vector<std::string>& names);
