#pragma once
// TSetupForm: the setup page's logic. Start-up (FormCreate) reads the settings file, binds to
// the target IDE, offers directory choices and restores the last choices; "Install" runs the
// installation (OKBtnClick); "/Remove" runs the removal. Everything here works over the two
// seams, the registry and the user interaction, and the setup window's view; the Win32 window
// only renders the view and forwards its clicks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Categories.h"
#include "EasyRegistry.h"
#include "Edition.h"
#include "FileCopy.h"
#include "LibraryInstall.h"
#include "Installation.h"
#include "Registry.h"
#include "Removal.h"
#include "RunState.h"
#include "SettingsFile.h"
#include "SetupView.h"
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
};

// The palette field's text for the releases from 2009 on, whose packages place their own
// components.
inline constexpr char kPaletteFromPackage[] = "Set by the package itself";

// The removal switch: a first argument "/Remove", in any letter case, as the Add/Remove Programs
// entry passes it; anywhere else it is no removal.
bool RemovalRequested(const std::vector<std::string>& arguments);

class TSetupForm {
 public:
  TSetupForm(Registry& registry, UserInteraction& ui, SetupView& view, SetupEdition edition,
             std::string programPath, std::vector<std::string> arguments);
  ~TSetupForm();
  TSetupForm(const TSetupForm&) = delete;
  TSetupForm& operator=(const TSetupForm&) = delete;

  // Start-up. True when the page is to be shown and wait for the user; false when the program
  // ends instead (settings file missing, removal mode, licence declined).
  bool FormCreate();
  void FormDestroy();

  // A run without a person in front of the screen: where the page would ask whether to go on
  // while the IDE is running, it stops (or goes on when ignoreRunningIde), also before a removal;
  // a removal is not asked for again, finds no installation as a stop, and ends on the finish
  // text instead of a message box.
  void SetUnattended(bool ignoreRunningIde);
  // The installation that "Install" runs, without the add-on's offer that follows it; false when
  // it did not run (a run is going on or over, or the user chose not to go on).
  bool Install();
  RunOutcome outcome() const { return outcome_; }
  // Whether the install log holds anything a removal would take.
  bool HasInstallation();
  // The setup's own key below HKEY_CURRENT_USER, which holds its saved choices and install logs.
  std::string ProductKey() const;
  // The install log's key below HKEY_CURRENT_USER, once start-up knows the IDE.
  std::string InstallLogKey() const;
  // The disk that the runs change, the real one unless set (a preview's keeps the changes in
  // memory); set before start-up.
  void UseDisk(Disk& disk);
  // A preview, over a registry and disk that keep every change in memory: "Install" and
  // "/Remove" ask nothing and offer no add-on, and at their end showPlan gets the text the
  // finish page or the removal's end message would show.
  void SetPreview(std::function<void(const std::string& endText)> showPlan) { preview_ = std::move(showPlan); }
  bool previewing() const { return static_cast<bool>(preview_); }
  // Called when "Install" has run, before the add-on is offered.
  std::function<void()> AfterInstall;

  // Handlers of the page.
  void OKBtnClick();
  void BrowseBtnClick(int tag);
  void InfoBtnClick();
  void CancelBtnClick();
  void CloseBtnClick();

  // Appends a paragraph to the finish page; empty texts are ignored.
  void AddFinishLine(const std::string& text);
  // The message sink for the add-on installer.
  std::function<void(const std::string&)> MessageSink();
  // The add-on installer whose offer closes an installation; there once start-up has read the
  // settings file.
  TAddOnSetup* AddOn() { return addOn_.get(); }
  // The add-on's offer that closes an installation; an add-on that fails is a failure of the run.
  void OfferAddOn();

  // Start-up pieces.
  void AddChoices(Category category, const std::string& choices);
  void DisableEmptyCategory(Category category);
  bool AcceptLicense();

  // The installation run's pieces.
  void CreateTargetDir(const std::string& dir);
  void WriteSetupValue(const std::string& name, const std::string& value);
  bool AddSearchPath(const std::string& dir);
  bool AddBrowsePath(const std::string& dir);
  void RegisterComponents();

  // Removal, through TRemoval.
  void DeleteObsolete();
  void RemoveInstallation();
  bool DeleteOrRecycle(const std::string& path);
  void RemoveFromPalette(const std::string& className);
  void DeleteLibraryFiles(const std::string& mask);
  void UninstallHelp(const std::string& helpFile);
  void RemoveKnownPackages(const std::string& text);

  // Fields.
  std::unique_ptr<SettingsFile> Config;
  std::unique_ptr<TComponentInstall> Ide;
  TRegistry ComponentRegistry;
  std::string PrimaryDir;
  std::string LoggedSetupDir;
  std::string SetupDir;
  std::string ProductTitle;
  std::string DplDir;
  std::string DcpDir;
  // Where no removal deletes, whatever its log says: the system's folders, with the IDE's own.
  ProtectedFolders ProtectedPlaces;

  // The state of the current run: its log, counters, kept items, progress and failures.
  RunState Run;
  int32_t& RecycledCount = Run.RecycledCount;

  SetupView& view() { return view_; }
  const std::string& programPath() const { return programPath_; }

 private:
  std::string LogSection() const;
  // The removal over this page's IDE, settings, run state and folders.
  TRemoval Removal();
  std::string ChoicesSection() const;
  // The IDE's own folders, which the protected Program Files and ProgramData may hold.
  std::vector<std::string> IdeFolders() const;
  std::string ConfigValue(const std::string& key) const;
  std::string ReadText(const std::string& name, const std::string& defaultText);
  // The installation over this page's IDE, settings, run state, copier and folders.
  TInstallation Installation();
  // Says that the IDE must be started once before anything can be registered in it.
  void ShowNeverStarted();
  // "Copying files... n of total" now and then, and the window kept responsive.
  void ShowCopyProgress(int32_t filesCopied);
  // Whether the run may change the IDE's files and keys now: the IDE is not running, or the
  // user (asked when askFirst) or the unattended run's options say go on.
  bool MayGoOnWhileIdeRuns(bool askFirst);
  // False, after saying so, when a chosen folder holds ";", which the IDE's path lists would
  // split.
  bool ChosenFoldersAreSingle();
  // "/Remove": asks, removes the installation and says how it went.
  void RemoveOnRequest();

  Registry& registry_;
  UserInteraction& ui_;
  SetupView& view_;
  SetupEdition edition_;
  std::string programPath_;
  std::vector<std::string> arguments_;
  FileCopier copier_;
  std::unique_ptr<TAddOnSetup> addOn_;
  bool installing_ = false;
  bool unattended_ = false;
  bool ignoreRunningIde_ = false;
  RunOutcome outcome_ = RunOutcome::Started;
  std::function<void(const std::string&)> preview_;
};

// The end message of a removal that could not take everything: what failed, and how to finish.
std::string RemovalLeftovers(const std::string& component, const std::vector<RunFailure>& failures,
                             const std::string& programPath);

// True when the folder does not exist or holds no entry whose name does not begin with ".".
bool IsEmptyFolder(const std::string& path);
