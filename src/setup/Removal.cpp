// Removal of an installation: the [DELETE] section of the settings file and the install log,
// undone in reverse order, going on past every single failure.

#include <windows.h>

#include "Removal.h"

#include <map>
#include <set>

#include "AnsiText.h"
#include "Categories.h"
#include "FileSystem.h"
#include "HelpFiles.h"
#include "HtmlHelp.h"
#include "IdeReleases.h"
#include "KnownPackages.h"
#include "LibraryPaths.h"
#include "Palette.h"
#include "PathList.h"
#include "PathOverride.h"
#include "PathsFlag.h"
#include "RemovalFiles.h"
#include "TrustedPaths.h"

std::string PaletteBackupKey(const TRegistry& settings, const std::string& choicesSection) {
  std::string key = settings.ProductKey();
  for (const std::string& part : {choicesSection, std::string("Palette Backup")})
    if (!part.empty()) key += (key.empty() ? "" : "\\") + part;
  return key;
}

TRemoval::TRemoval(TRegistry& settings, SetupView& view, TComponentInstall& ide, RunState& run,
                   const SettingsFile& config, RemovalPlaces places,
                   std::function<void(const std::string&)> finishLine)
    : settings_(settings),
      view_(view),
      ide_(ide),
      run_(run),
      config_(config),
      places_(std::move(places)),
      finishLine_(std::move(finishLine)) {}

void TRemoval::DeleteObsolete() {
  // First of every removal: pages that a reordering cut short left only in its backup.
  Palette(ide_).RestorePages(PaletteBackupKey(settings_, places_.choicesSection));
  WalkSection(config_, "[DELETE]", [&](const SectionEntry& entry) {
    // An empty text would match every package and every help line; a name with a folder in it
    // could reach outside the IDE's folders; a mask without a literal name ("*.dcu") would take
    // every library file of the IDE.
    if (entry.value.empty()) return;
    if (entry.keyword == "FILE") {
      if (IsSpecificFileMask(entry.value)) DeleteLibraryFiles(entry.value);
    } else if (entry.keyword == "COMPONENT") {
      Palette(ide_).Remove(entry.value);
    } else if (entry.keyword == "HELP") {
      if (IsHelpFileName(entry.value)) RemoveObsoleteHelp(entry.value);
    } else if (entry.keyword == "PACKAGE") {
      KnownPackages(ide_).RemoveObsolete(entry.value);
    }
  });
}

void TRemoval::RemoveInstallation() {
  InstallLog& log = run_.Log;
  // What the log holds, read once; each kind from its last record back: subfolders before their
  // parents.
  const LoggedInstallation logged = log.Read();
  auto backwards = [](const auto& records, const auto& undo) {
    for (auto record = records.rbegin(); record != records.rend(); ++record) undo(*record);
  };

  // A file that another program holds open stays; it is logged again below, with the folders
  // that it keeps, so that the next removal takes it (those of an earlier removal come first).
  run_.KeptFiles.clear();
  run_.KeptDirs.clear();
  run_.FoldersHoldingRemovalProgram.clear();
  // The log is read back from the registry, where anyone may have changed it: a file is taken
  // only when it lies below a folder the installation recorded, outside the folders no log may
  // name, and is not reached through a link planted on the way; any other stays, logged again.
  const std::vector<std::string> folders = RemovalFolders(InstalledFolders(logged.folders, logged.keptFolders));
  auto refuse = [&](const std::string& path, const std::string& reason) {
    const std::string line = "Not removed (" + reason + "): " + path;
    if (finishLine_) finishLine_(line);
    run_.Fail(line, 0);  // "/Remove" shows no finish page: its closing message names it
  };
  auto removeFile = [&](const std::string& file) {
    if (file.empty()) return;
    const std::string reason = FileRefusal(file, folders);
    if (!reason.empty()) {
      run_.KeptFiles.push_back(file);
      refuse(file, reason);
      return;
    }
    if (!DeleteOrRecycle(file)) {
      DWORD error = GetLastError();
      if (run_.disk->IsFile(file)) {
        run_.KeptFiles.push_back(file);
        run_.Fail("The file " + file + " could not be removed", error);
      }
    }
    view_.KeepResponsive();  // thousands of files: the window repaints and moves meanwhile
  };
  backwards(logged.keptFiles, removeFile);
  backwards(logged.files, removeFile);
  // Folders that were there before the installation stay, emptied of what it put there.
  auto existedBefore = [&](const std::string& dir) { return NamesSamePath(logged.foldersThereBefore, dir); };
  auto removeDir = [&](const std::string& dir) {
    if (dir.empty()) return;
    if (!existedBefore(dir)) {
      const std::string reason = FolderRefusal(dir, folders);
      if (!reason.empty()) {
        refuse(dir, reason);
        return;
      }
      if (run_.disk->RemoveFolder(dir)) return;
      if (IsBelowFolder(places_.setupDir, dir) && !NamesSamePath(run_.FoldersHoldingRemovalProgram, dir))
        run_.FoldersHoldingRemovalProgram.push_back(dir);
    }
    if (!run_.disk->IsDirectory(dir)) return;
    // A folder both made (a Folder record) and kept before (a KeptFolder record) is kept once.
    if (NamesSamePath(run_.KeptDirs, dir)) return;
    for (const std::string& file : run_.KeptFiles)
      if (StartsWithAscii(file, AddBackslash(dir))) {
        run_.KeptDirs.push_back(dir);
        return;
      }
  };
  backwards(logged.folders, removeDir);
  backwards(logged.keptFolders, removeDir);
  std::vector<std::string> loggedFiles = logged.files;
  loggedFiles.insert(loggedFiles.end(), logged.keptFiles.begin(), logged.keptFiles.end());
  // The IDE's settings, each record undone by the concept that made it: help, palette, packages,
  // HTML Help, PATH, then the library paths and the flag that has the IDE read them again.
  backwards(logged.helpFiles, [&](const std::string& help) {
    if (help.empty()) return;
    // Anyone may have written the log: a name alone could be the IDE's own help.
    if (IsInstalledHelpFile(help, loggedFiles))
      UninstallHelp(help);
    else
      Say("Not removed (not a help file this installation installed): " + help);
  });
  Palette palette(ide_);
  backwards(logged.components, [&](const std::string& component) {
    if (!component.empty()) palette.Undo(component);
  });
  KnownPackages packages(ide_);
  backwards(logged.packages, [&](const std::string& package) { packages.Undo(package, PackageIde::Ide32); });
  backwards(logged.packages64, [&](const std::string& package) { packages.Undo(package, PackageIde::Ide64); });
  if (ide_.Release) {
    HtmlHelp htmlHelp(ide_);
    backwards(logged.htmlHelp, [&](const LoggedHtmlHelp& entry) { htmlHelp.Undo(entry, logged.htmlHelpKeyMade); });
    PathOverride(ide_).Undo(logged.pathOverride, logged.pathOverrideMade);
  }
  LibraryPaths paths(ide_);
  bool pathsTakenOut = false;
  for (LibraryPath which : {LibraryPath::Search, LibraryPath::Browsing, LibraryPath::Include}) {
    // The IDEs up to 2007 have no C++ include path of ours.
    if (which == LibraryPath::Include && !ide_.Release) continue;
    pathsTakenOut = paths.Undo(which, logged.LibraryPathEntries(which)) || pathsTakenOut;
    // Each other platform's entries from its own value; a platform without entries is not read.
    if (ide_.LibraryPerPlatform())
      for (const std::string& platform : PlatformNames())
        if (platform != "Win32")
          pathsTakenOut = paths.Undo(which, logged.LibraryPathEntries(which, platform), platform) || pathsTakenOut;
  }
  if (ide_.Release && pathsTakenOut) PathsFlag(ide_).Undo();

  run_.LoggedRemovalProgram = logged.removalProgram;
  const bool keepRemovalProgram = KeepsRunningRemovalProgram(logged);
  log.KeepLeftovers(run_.KeptFiles, run_.KeptDirs, logged.foldersThereBefore);
  if (keepRemovalProgram) log.NoteRemovalProgram(logged.removalProgram);
  settings_.SetSection(places_.choicesSection);
  settings_.WriteValue("InstalledDocPath", Variant::String(""));
  settings_.WriteValue("InstalledHelpPath", Variant::String(""));
  settings_.UnregisterUninstall(places_.productTitle);
}

bool TRemoval::KeepsRunningRemovalProgram(const LoggedInstallation& logged) {
  // Its files lie in the running setup's folder, which no removal deletes from: they go when
  // the program has ended. Only when something else stays are they logged again, with the folder,
  // for the removal that takes the rest.
  if (logged.removalProgram.empty() || run_.Failures.empty() ||
      !IsSamePath(ExtractFilePath(logged.removalProgram), places_.setupDir))
    return false;
  for (const auto* files : {&logged.files, &logged.keptFiles})
    for (const std::string& file : *files)
      if (IsSamePath(ExtractFilePath(file), places_.setupDir) && !NamesSamePath(run_.KeptFiles, file))
        run_.KeptFiles.push_back(file);
  std::string folder = places_.setupDir;
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  // Deepest first: its folder, then the logged ones it alone kept.
  std::vector<std::string> holding = {folder};
  holding.insert(holding.end(), run_.FoldersHoldingRemovalProgram.begin(), run_.FoldersHoldingRemovalProgram.end());
  for (auto dir = holding.rbegin(); dir != holding.rend(); ++dir)
    if (!NamesSamePath(run_.KeptDirs, *dir)) run_.KeptDirs.insert(run_.KeptDirs.begin(), *dir);
  return true;
}

std::vector<std::string> TRemoval::InstalledFolders(const std::vector<std::string>& dirs,
                                                    const std::vector<std::string>& keptDirs) {
  std::vector<std::string> folders = dirs;
  folders.insert(folders.end(), keptDirs.begin(), keptDirs.end());
  settings_.SetSection(places_.choicesSection);
  for (const CategoryInfo& info : kCategories)
    folders.push_back(ide_.ExpandPath(ReadStoredText(settings_, ide_.edition(), info.savedPath, "")));
  for (const char* name : {"InstalledHelpPath", "InstalledDocPath"})
    folders.push_back(ReadStoredText(settings_, ide_.edition(), name, ""));
  folders.push_back(places_.dplDir);
  folders.push_back(places_.dcpDir);
  // Each platform's package output folders, where its package files went.
  if (ide_.LibraryPerPlatform())
    for (const std::string& platform : PlatformNames())
      if (platform != "Win32" && ide_.HasPlatform(platform)) {
        folders.push_back(ide_.PackageDplFolder(platform));
        folders.push_back(ide_.PackageDcpFolder(platform));
      }
  return folders;
}

namespace {

const char kThroughLink[] = "a junction or symbolic link on its path";
const char kProtected[] = "in a folder no removal may change";
const char kNotPlain[] = "not a plain full path";

}  // namespace

std::string TRemoval::FileRefusal(const std::string& file, const std::vector<std::string>& folders) {
  if (file.back() == '\\' || !IsOwnFullPath(file)) return kNotPlain;
  if (!IsRemovableBelow(file, folders)) return "not below a folder this installation recorded";
  if (IsProtectedPath(file, places_.floor.folders())) return kProtected;
  if (run_.disk->IsLinkBelow(RecordedFolderOf(file, folders), FullPathName(file))) return kThroughLink;
  return "";
}

std::string TRemoval::FolderRefusal(const std::string& dir, const std::vector<std::string>& folders) {
  // A relative one would be taken in the current directory.
  if (!IsOwnFullPath(dir)) return kNotPlain;
  if (IsProtectedPath(dir, places_.floor.folders(), true)) return kProtected;
  std::string full = FullPathName(dir);
  while (full.size() > PathRootLength(full) && full.back() == '\\') full.pop_back();
  const std::string recorded = RecordedFolderOf(full, folders);
  if (!recorded.empty() && run_.disk->IsLinkBelow(recorded, full)) return kThroughLink;
  return "";
}

bool TRemoval::DeleteOrRecycle(const std::string& path) {
  FileRemoval result =
      RemoveInstalledFile(path, places_.setupDir, places_.loggedSetupDir, run_.RecycledCount, *run_.disk);
  if (result == FileRemoval::Kept) {
    run_.Note("Edited file kept in place: " + path);
    // The user's edits stay where they are, are logged again and named: kept on purpose.
    run_.KeptFiles.push_back(path);
    run_.KeptEditedFiles.push_back(path);
    run_.Fail("The edited file " + path + " was kept: no recycle bin took it", 0);
    return true;
  }
  return result != FileRemoval::Failed;
}

bool TRemoval::IsInstalledHelpFile(const std::string& help, const std::vector<std::string>& loggedFiles) {
  // A bare name, as the IDE's help folder holds it: anything else could name a file elsewhere.
  if (!IsBareFileName(help)) return false;
  settings_.SetSection(places_.choicesSection);
  const std::string helpPath = ReadStoredText(settings_, ide_.edition(), "InstalledHelpPath", "");
  for (const std::string& file : loggedFiles) {
    if (!SameTextAscii(ExtractFileName(file), help)) continue;
    const std::string folder = ExtractFilePath(file);
    if (HelpFiles(ide_).IsFolder(folder)) return true;
    if (!helpPath.empty() && IsSamePath(AddBackslash(folder), AddBackslash(helpPath))) return true;
  }
  return false;
}

void TRemoval::RemoveMatchedFile(const std::string& file) {
  if (!IsBelowFolder(file, ide_.RootDir)) {
    DeleteOrRecycle(file);
    return;
  }
  // The setup's own files stay, as with every removal.
  if (!run_.disk->IsFile(file) || IsBelowFolder(file, places_.setupDir) || IsBelowFolder(file, places_.loggedSetupDir))
    return;
  const std::string shown = FullFormOf(file);
  if (run_.disk->Recycle(file)) {
    Say("Removed by the [DELETE] section (in the recycle bin): " + shown);
  } else if (run_.disk->IsFile(file)) {
    Say("Kept in place by the [DELETE] section (no recycle bin took it): " + shown);
  } else {
    Say("Removed by the [DELETE] section (the recycle bin did not take it): " + shown);
  }
}

void TRemoval::Say(const std::string& line) {
  if (finishLine_) finishLine_(line);
}

void TRemoval::DeleteLibraryFiles(const std::string& mask) {
  // A release from 2009 on: each platform's search path, expanded with its own $(Platform), and
  // its package output folders.
  std::vector<std::string> dirs = ide_.Release ? LibraryPaths(ide_).PlatformFileFolders() : LibraryPaths(ide_).FileFolders();
  dirs.push_back(places_.dplDir);
  dirs.push_back(places_.dcpDir);
  if (ide_.LibraryPerPlatform())
    for (const std::string& platform : PlatformNames())
      if (platform != "Win32" && ide_.HasPlatform(platform)) {
        dirs.push_back(ide_.PackageDplFolder(platform));
        dirs.push_back(ide_.PackageDcpFolder(platform));
      }
  // A folder named twice ("$(DELPHI)\Lib" and the IDE's lib) lists a file that stays twice.
  std::set<std::string> handled;
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    std::string expanded = ide_.ExpandPath(dir);
    // Only folders that are named in full: an empty item, an unknown macro or a relative path
    // would point at the current directory.
    if (HasUnresolvedMacro(expanded) || !IsAbsoluteFolder(expanded)) continue;
    for (const std::string& file : run_.disk->FindFiles(AddBackslash(expanded), mask))
      if (handled.insert(UpperAscii(FullFormOf(file))).second) RemoveMatchedFile(file);
  }
}

void TRemoval::UninstallHelp(const std::string& helpFile) {
  HelpFiles(ide_).Undo(helpFile, [this](const std::string& file) { return DeleteOrRecycle(file); });
}

void TRemoval::RemoveObsoleteHelp(const std::string& helpFile) {
  HelpFiles(ide_).Uninstall(helpFile, [this](const std::string& file) {
    RemoveMatchedFile(file);
    return !run_.disk->IsFile(file);
  });
}
