#pragma once
// The installation run: "Install" removes the previous installation, copies the chosen
// categories, registers packages, components and help, completes the install log, saves the
// choices and writes the Add/Remove Programs entry.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "Categories.h"
#include "EasyRegistry.h"
#include "FileCopy.h"
#include "LibraryInstall.h"
#include "Removal.h"
#include "RunState.h"
#include "SettingsFile.h"
#include "SetupView.h"

// "Copying files... n of total" now and then, from the run's progress, and the window kept
// responsive; called by the copier after every file.
void ShowCopyProgress(RunState& run, SetupView& view, int32_t filesCopied);

// The page's choices, taken once when "Install" is pressed: no run reads the page while it runs.
struct InstallChoices {
  struct Row {
    bool enabled = false;  // the medium holds the category
    bool checked = false;
    std::string folder;    // as written on the page, macros and all
  };
  std::array<Row, kCategories.size()> rows;
  std::string paletteText;

  const Row& of(Category category) const { return rows[static_cast<size_t>(category)]; }
  Row& of(Category category) { return rows[static_cast<size_t>(category)]; }
};
InstallChoices ChoicesOf(const SetupView& view);

// The copier of a run: the folders and files it copies are recorded in the run's log before
// they are made, its progress goes to the view's status bar, its failures to the run.
FileCopier CopierFor(RunState& run, SetupView& view);

// The folders and names an installation works with, as start-up found them.
struct InstallPlaces {
  std::string setupDir;        // the medium's folder, with its trailing "\"
  std::string programPath;     // the running setup, for the Add/Remove Programs command
  std::string productTitle;    // the Add/Remove Programs entry
  std::string choicesSection;  // the page's saved choices
  PackageFolders packages;     // the IDE's output folders for package files
  std::string packedFrom;      // the packed download the run was started from; empty otherwise
  std::string settingsFile;    // the medium's settings file; empty: the program's own, beside it
};

class TInstallation {
 public:
  // view shows the run's progress and its finish page; finishLine appends a paragraph to it.
  TInstallation(TRegistry& settings, SetupView& view, TComponentInstall& ide, RunState& run, FileCopier& copier,
                const SettingsFile& config, TRemoval removal, InstallPlaces places, InstallChoices choices,
                std::function<void(const std::string&)> finishLine);

  // The whole run, from removing the previous installation to the finish page.
  void Install();

  void CreateTargetDir(const std::string& dir);
  void WriteSetupValue(const std::string& name, const std::string& value);
  bool AddSearchPath(const std::string& dir);
  bool AddBrowsePath(const std::string& dir);
  void RegisterComponents();

 private:
  bool AddIdePath(LibraryPath which, const std::string& dir, const std::string& platform = std::string());
  // Tells a release from 2009 on to rebuild its own copy of the paths, when this run changed one.
  void MarkIdePathsChanged();
  // Puts the folders that the Win32 (and, for the 64-bit IDE, the Win64) runtime packages went
  // to on the IDE's PATH override, when they are not the IDE's own package folder.
  void AddPackageFoldersToIdePath();
  // Registers a .chm of the Help category in the IDE's HTML Help list, or says where to open
  // it; returns the finish-page line.
  std::string RegisterLaterHelp(const std::string& name, const std::string& fullPath);
  // The platform folders (Win32, Win64, ...) directly below a category's medium folder, for the
  // categories built per platform (packages, units, sources) of a release from 2009 on; none
  // otherwise.
  std::vector<std::string> PlatformFolders(Category category, const std::string& sourceDir) const;
  // Where a platform's package files go: the IDE's output folders of that platform.
  PackageFolders PackageFoldersOf(const std::string& platform) const;
  // Copies a category that holds platform folders: its other contents into its target, each
  // platform folder of a platform the IDE has into target\<platform>, which goes into that
  // platform's path. copied is the run's copy result so far.
  void CopyPlatforms(Category category, const std::string& text, const std::string& target,
                     const std::vector<std::string>& platforms, bool& copied);
  // Registers one PACKAGE entry's file with the 32-bit IDE and, where it is installed, the
  // 64-bit one; returns the last finish-page line for the entry, adding any before it.
  std::string RegisterPackageEntry(const std::string& value);
  std::string ExpandedTarget(Category category) const;
  // Where a run from a packed download keeps what its removal needs: a folder of its own below
  // the first of the product's folders (units, sources, demos, documentation) that is not one of
  // the IDE's own; empty when no such folder was chosen.
  std::string KeptCopyFolder() const;
  // Keeps the program without its payload and the settings file in KeptCopyFolder, each logged
  // before it is made; the kept program's path, or empty (failed, and said) when it could not
  // keep them. The download itself may be deleted afterwards.
  std::string KeepRemovalProgram();
  // The categories that "Install" copies: enabled, checked and with a folder named.
  bool CategoryTaken(Category category) const;
  void AddFinishLine(const std::string& text);
  // The finish-page line of a registration that failed, with the system's reason and what the
  // user can do; the failure is recorded in the run.
  std::string Unregistered(const std::string& what, uint32_t systemError, const std::string& remedy);

  TRegistry& settings_;
  SetupView& view_;
  TComponentInstall& ide_;
  RunState& run_;
  FileCopier& copier_;
  const SettingsFile& config_;
  TRemoval removal_;
  InstallPlaces places_;
  InstallChoices choices_;
  std::function<void(const std::string&)> finishLine_;
  bool idePathsChanged_ = false;  // an entry went into one of the IDE's library paths
  std::vector<std::string> targetsMade_;  // the category folders this run made
};
