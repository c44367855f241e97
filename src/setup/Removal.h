#pragma once
// Removal of an installation: the [DELETE] section of the settings file and the install log,
// undone in reverse order, going on past every single failure.

#include <cstdint>
#include <functional>
#include <string>

#include "EasyRegistry.h"
#include "LibraryInstall.h"
#include "RunState.h"
#include "SettingsFile.h"
#include "SetupView.h"
#include "TrustedPaths.h"

// The folders and names a removal works with, as start-up found them.
struct RemovalPlaces {
  std::string setupDir;        // the running setup's folder: never deleted from
  std::string loggedSetupDir;  // the folder the installation ran from: never deleted from
  std::string dplDir;          // the IDE's package output folders, where library files go too
  std::string dcpDir;
  std::string productTitle;    // the Add/Remove Programs entry
  std::string choicesSection;  // the page's saved choices
  ProtectedFloor floor;        // never deleted in, whatever the log says
};

// Where a palette reorder keeps its backup, as a path below HKEY_CURRENT_USER (where the
// settings component keeps the product's key): a "Palette Backup" key beside the IDE's saved
// choices, never in a key of the IDE.
std::string PaletteBackupKey(const TRegistry& settings, const std::string& choicesSection);

class TRemoval {
 public:
  TRemoval(TRegistry& settings, SetupView& view, TComponentInstall& ide, RunState& run, const SettingsFile& config,
           RemovalPlaces places, std::function<void(const std::string&)> finishLine = {});

  void DeleteObsolete();
  void RemoveInstallation();
  // True when the file is gone, protected, recycled, or kept on purpose: an edited source file
  // that no recycle bin took stays, goes to the run's KeptFiles and KeptEditedFiles.
  bool DeleteOrRecycle(const std::string& path);
  // Removes the files that match mask in the IDE's library folders and package output folders,
  // each through RemoveMatchedFile.
  void DeleteLibraryFiles(const std::string& mask);
  // Takes an installed help file out of the IDE's help configuration and deletes it and its
  // companions from the IDE's help folder.
  void UninstallHelp(const std::string& helpFile);

 private:
  // A [DELETE] HELP name: its lines out of the IDE's help configuration, and the file and its
  // companions through RemoveMatchedFile.
  void RemoveObsoleteHelp(const std::string& helpFile);
  // A file that a [DELETE] value matched. Below the IDE's RootDir it may be the IDE's own,
  // which the vendor cannot have meant: it goes to the recycle bin, or stays where no bin takes
  // it, and the finish page names it either way. Elsewhere it goes as an installed file does.
  void RemoveMatchedFile(const std::string& file);
  // Whether a logged Help item names a file that the installation's help category put in place:
  // a bare name, and a logged file of that name directly in the IDE's help folder or in the
  // folder the help category went to.
  bool IsInstalledHelpFile(const std::string& help, const std::vector<std::string>& loggedFiles);
  // Whether the removal program kept for this installation is the one running and must be logged
  // again, as what this removal left: its files then join KeptFiles, its folder KeptDirs.
  bool KeepsRunningRemovalProgram(const LoggedInstallation& logged);
  // A line for the finish page.
  void Say(const std::string& line);
  // The folders that the log records and that removal may delete files below: its Dir and
  // KeptDir items, the saved category folders and the IDE's package output folders.
  std::vector<std::string> InstalledFolders(const std::vector<std::string>& dirs,
                                            const std::vector<std::string>& keptDirs);
  // Why a logged file or folder must stay, as the finish page says it; empty when it may go.
  // folders: RemovalFolders of the recorded ones.
  std::string FileRefusal(const std::string& file, const std::vector<std::string>& folders);
  std::string FolderRefusal(const std::string& dir, const std::vector<std::string>& folders);

  TRegistry& settings_;
  SetupView& view_;
  TComponentInstall& ide_;
  RunState& run_;
  const SettingsFile& config_;
  RemovalPlaces places_;
  std::function<void(const std::string&)> finishLine_;
};
