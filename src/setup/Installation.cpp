// The installation run of the setup page: "Install" removes the previous installation, copies
// the chosen categories, registers packages, components and help, completes the install log,
// saves the choices and writes the Add/Remove Programs entry.

#include "Installation.h"

#include <windows.h>

#include <algorithm>

#include "AnsiText.h"
#include "FileSystem.h"
#include "HelpFiles.h"
#include "HtmlHelp.h"
#include "IdeReleases.h"
#include "KnownPackages.h"
#include "LibraryPaths.h"
#include "MediumNames.h"
#include "PackedFile.h"
#include "Palette.h"
#include "PathList.h"
#include "PathOverride.h"
#include "PathsFlag.h"
#include "TextFile.h"
#include "TrustedPaths.h"

TInstallation::TInstallation(TRegistry& settings, SetupView& view, TComponentInstall& ide, RunState& run,
                             FileCopier& copier, const SettingsFile& config, TRemoval removal, InstallPlaces places,
                             InstallChoices choices, std::function<void(const std::string&)> finishLine)
    : settings_(settings),
      view_(view),
      ide_(ide),
      run_(run),
      copier_(copier),
      config_(config),
      removal_(std::move(removal)),
      places_(std::move(places)),
      choices_(std::move(choices)),
      finishLine_(std::move(finishLine)) {}

std::string TInstallation::ExpandedTarget(Category category) const {
  return ide_.ExpandPath(choices_.of(category).folder);
}

void TInstallation::CreateTargetDir(const std::string& dir) {
  // Logged before it is made, as everything a run changes: a run cut short in between leaves
  // nothing that the next removal does not know of. A folder that was there before is logged
  // too, for the files the copy puts below it, and marked: the removal never removes it.
  const bool existed = run_.disk->IsDirectory(dir);
  run_.LogFolder(dir);
  if (!run_.disk->MakeFolders(dir)) {
    run_.Fail("The folder " + dir + " could not be created", GetLastError());
  } else if (!existed) {
    copier_.FolderMade(dir);
    targetsMade_.push_back(dir);
  }
}

void TInstallation::WriteSetupValue(const std::string& name, const std::string& value) {
  settings_.SetSection(places_.choicesSection);
  settings_.WriteValue(name, Variant::String(value));
}

bool TInstallation::AddSearchPath(const std::string& dir) { return AddIdePath(LibraryPath::Search, dir); }

bool TInstallation::AddBrowsePath(const std::string& dir) { return AddIdePath(LibraryPath::Browsing, dir); }

bool TInstallation::AddIdePath(LibraryPath which, const std::string& dir, const std::string& platform) {
  LibraryPathChange change = LibraryPaths(ide_).Apply(run_.Log, which, dir, platform);
  if (change == LibraryPathChange::Added) idePathsChanged_ = true;
  if (change == LibraryPathChange::Unreadable) {
    std::string shown = dir;
    if (!shown.empty() && shown.back() == '\\') shown.pop_back();
    const char* path = which == LibraryPath::Search     ? "library search path"
                       : which == LibraryPath::Browsing ? "browsing path"
                                                        : "C++ include path";
    std::string unread = std::string("The IDE's ") + (platform.empty() ? "" : platform + " ") + path + " could not be read";
    run_.Fail(unread, 0, FailureKind::Registration);
    AddFinishLine(unread + "; add " + shown + " to it by hand");
  }
  return change == LibraryPathChange::Present;
}

void TInstallation::MarkIdePathsChanged() {
  if (!ide_.Release || !idePathsChanged_) return;
  IdeChange change = PathsFlag(ide_).Apply(run_.Log);
  if (change.kind == IdeChange::Failed) {
    run_.Fail("The IDE could not be told to read its changed library paths", change.systemError,
              FailureKind::Registration);
    AddFinishLine(ide_.ReleaseTitle + " could not be told to read its changed library paths: if it does not show " +
                  "them, open its library options and confirm them once");
  }
}

namespace {

// Whether the folder holds a package file (".bpl") directly, as the run's disk shows it: a
// preview's holds the packages its own copy put there.
bool HoldsPackages(Disk& disk, const std::string& dir) { return !disk.FindFiles(dir, "*.bpl").empty(); }

}  // namespace

void TInstallation::AddPackageFoldersToIdePath() {
  if (!ide_.Release || !CategoryTaken(Category::Package)) return;
  const std::string source = places_.setupDir + InfoOf(Category::Package).sourceFolder;
  const std::string target = ExpandedTarget(Category::Package);
  if (HasUnresolvedMacro(target)) return;
  const std::vector<std::string> platforms = PlatformFolders(Category::Package, source);
  // Where each IDE's runtime packages went: (platform, medium folder, folder they went to).
  struct Went {
    std::string platform, from, to;
  };
  const char anyPackage[] = "package.bpl";  // TargetDirFor goes by the extension alone
  std::vector<Went> went = {{"Win32", source, places_.packages.TargetDirFor(target, anyPackage)}};
  for (const std::string& folder : platforms) {
    const std::string platform = PlatformKeyName(folder);
    const std::string from = AddBackslash(source) + folder;
    const std::string platformTarget = AddBackslash(target) + folder;
    if (platform == "Win32")
      went.push_back({platform, from, places_.packages.TargetDirFor(platformTarget, anyPackage)});
    // The 64-bit IDE loads the Win64 builds; without it nobody loads them.
    else if (platform == "Win64" && KnownPackages(ide_).Has64BitIde() && ide_.HasPlatform(platform))
      went.push_back({platform, from, PackageFoldersOf(platform).TargetDirFor(platformTarget, anyPackage)});
  }
  std::vector<std::string> done;
  for (const Went& w : went) {
    if (!HoldsPackages(*run_.disk, w.from) || !HoldsPackages(*run_.disk, w.to)) continue;
    // The IDE finds the packages in its own package folder by itself.
    const std::string standard = ide_.DefaultPackageDplFolder(w.platform);
    if (!HasUnresolvedMacro(standard) && IsSamePath(AddBackslash(w.to), AddBackslash(standard))) continue;
    const std::string entry = ide_.CollapsePath(w.to);
    bool seen = false;
    for (const std::string& d : done) seen = seen || SameTextAscii(d, entry);
    if (seen) continue;
    done.push_back(entry);
    PathOverrideChange change = PathOverride(ide_).Apply(run_.Log, entry);
    if (change == PathOverrideChange::NoKey || change == PathOverrideChange::Unreadable) {
      run_.Fail("The IDE's PATH could not be changed", 0, FailureKind::Registration);
      AddFinishLine("Add " + entry + " to PATH among the environment variables in the options of " +
                    ide_.ReleaseTitle + ": its packages are there, and Setup could not change that PATH");
    }
  }
}

std::string TInstallation::RegisterLaterHelp(const std::string& name, const std::string& fullPath) {
  size_t dot = name.rfind('.');
  const bool chm = dot != std::string::npos && SameTextAscii(name.substr(dot), ".chm");
  if (!chm || !HtmlHelp(ide_).Supported())
    return "Helpfile " + name + " is not registered: " + ide_.ReleaseTitle +
           " cannot list it among its help files; open " + fullPath + " by hand";
  std::string title = config_.Value("HelpTitle");
  if (title.empty()) title = name.substr(0, dot);
  const HtmlHelp::Applied applied = HtmlHelp(ide_).Apply(run_.Log, title, fullPath);
  const std::string& listed = applied.title;
  const IdeChange change = applied.change;
  if (change.kind == IdeChange::Done && listed != title)
    return "Helpfile " + name + " registered as \"" + listed + "\": another help file has the title \"" + title + "\"";
  if (change.kind == IdeChange::Done) return "Helpfile " + name + " registered";
  if (change.kind == IdeChange::LeftAlone)
    return "Helpfile " + name + " is not registered: open " + fullPath + " by hand";
  return Unregistered("Helpfile " + name, change.systemError, "Open " + fullPath + " by hand.");
}

std::string TInstallation::Unregistered(const std::string& what, uint32_t systemError, const std::string& remedy) {
  std::string reason = SystemErrorText(systemError);
  if (!reason.empty() && reason.back() != '.') reason += '.';
  run_.Fail(what + " could not be registered", systemError, FailureKind::Registration);
  return what + " could not be registered: " + reason + " " + remedy;
}

std::string TInstallation::RegisterPackageEntry(const std::string& value) {
  std::string message = "Failed to install package " + TextBefore(value, " !!");
  const std::string fileName = TextBefore(value, " ");
  const std::string description = TextAfter(value, " ");
  const std::string packageDir = ide_.ExpandPath(choices_.of(Category::Package).folder);
  std::string path = AddBackslash(places_.packages.TargetDirFor(packageDir, fileName)) + fileName;
  // A medium with platform folders put the Win32 build below the package folder's Win32.
  if (!run_.disk->IsFile(path) && ide_.Release)
    path = AddBackslash(places_.packages.TargetDirFor(AddBackslash(packageDir) + "Win32", fileName)) + fileName;
  std::string path64;
  if (ide_.Release && KnownPackages(ide_).Has64BitIde()) {
    path64 = AddBackslash(PackageFoldersOf("Win64").TargetDirFor(AddBackslash(packageDir) + "Win64", fileName)) + fileName;
    if (!run_.disk->IsFile(path64)) path64.clear();
  }
  // From 12.3 on the 64-bit IDE loads the Win64 builds; where it is not installed, a Win64
  // build is there for compiling only, and the page says so.
  std::string unloaded64;
  if (ide_.Release && ide_.Release->keyNumber >= 23 && !KnownPackages(ide_).Has64BitIde() && ide_.HasPlatform("Win64")) {
    const std::string built =
        AddBackslash(PackageFoldersOf("Win64").TargetDirFor(AddBackslash(packageDir) + "Win64", fileName)) + fileName;
    if (run_.disk->IsFile(built))
      unloaded64 = "The Win64 build of " + fileName + " was copied but not registered: " + ide_.ReleaseTitle +
                   " has no 64-bit IDE installed";
  }
  const bool found32 = run_.disk->IsFile(path);
  // "Failed to install package ..." stays on the page: the run failed to register it.
  if (!found32 && path64.empty()) run_.Fail("Package " + fileName + " was not found", 0, FailureKind::Registration);
  if (found32) {
    path = ide_.CollapsePath(path);
    IdeChange change = KnownPackages(ide_).Apply(run_.Log, path, description);
    if (change)
      message = "Package " + fileName + " Installed";
    else
      message = Unregistered("Package " + fileName, change.systemError,
                             "Add it in the IDE with Component > Install Packages.");
  }
  if (!path64.empty()) {
    // The 64-bit IDE loads only Win64 design-time packages, registered in its own list.
    if (found32) AddFinishLine(message);
    path64 = ide_.CollapsePath(path64);
    IdeChange change = KnownPackages(ide_).Apply(run_.Log, path64, description, PackageIde::Ide64);
    if (change)
      message = "Package " + fileName + " Installed in the 64-bit IDE";
    else
      message = Unregistered("Package " + fileName + " (64-bit IDE)", change.systemError,
                             "Add it in the 64-bit IDE with Component > Install Packages.");
  }
  if (!unloaded64.empty()) {
    AddFinishLine(message);
    message = unloaded64;
  }
  return message;
}

void TInstallation::RegisterComponents() {
  std::string page = Trim(choices_.paletteText);
  if (page.empty()) page = config_.Value("DefaultPalette");
  if (page.empty()) page = "Pelmora";
  std::string packageMessage;
  std::string helpMessage;
  WalkSection(config_, "[REGISTER]", [&](const SectionEntry& entry) {
    const std::string& value = entry.value;
    // Each concept logs its record before the IDE learns of it, so that a run cut short in
    // between leaves nothing in the IDE that removal does not undo.
    if (entry.keyword == "COMPONENT") {
      Palette(ide_).Apply(run_.Log, page, value);
    } else if (entry.keyword == "PACKAGE") {
      packageMessage = RegisterPackageEntry(value);
      AddFinishLine(packageMessage);
    } else if (entry.keyword == "HELP") {
      helpMessage = "Failed to register helpfile " + value + " !!";
      std::string dir = UpperAscii(ide_.ExpandPath(AddBackslash(choices_.of(Category::Help).folder)));
      if (ide_.Release) {
        // In its full form: "$(BDS)\Help" expands with a doubled "\", which the IDE's list and
        // the page would show as it is.
        const std::string installed = FullFormOf(ide_.ExpandPath(AddBackslash(choices_.of(Category::Help).folder)) + value);
        if (IsBareFileName(value) && run_.disk->IsFile(installed))
          helpMessage = RegisterLaterHelp(value, installed);
        else
          run_.Fail("Helpfile " + value + " was not found", 0, FailureKind::Registration);
        AddFinishLine(helpMessage);
        return;
      }
      if (IsBareFileName(value) && run_.disk->IsFile(dir + value)) {
        // The IDE's own help folder, however its root is written ("C:\IDE\" + "\Help").
        if (HelpFiles(ide_).IsFolder(dir)) dir.clear();
        // An IDE whose help files are left alone by design (a BDS) reads the help where it lies.
        IdeChange change = HelpFiles(ide_).Apply(run_.Log, value, dir + value, config_.Value("Component"));
        if (change.kind != IdeChange::Failed)
          helpMessage = "Helpfile " + value + " registered";
        else
          helpMessage = Unregistered("Helpfile " + value, change.systemError,
                                     "Close the IDE and run Setup again, or open the help file from its folder.");
      } else {
        run_.Fail("Helpfile " + value + " was not found", 0, FailureKind::Registration);
      }
      AddFinishLine(helpMessage);
    }
  });
  Palette(ide_).PlacePage(page, PaletteBackupKey(settings_, places_.choicesSection));
  if (packageMessage.empty()) AddFinishLine("No Packages installed");
  if (helpMessage.empty()) AddFinishLine("No Help installed");
}

bool TInstallation::CategoryTaken(Category category) const {
  return choices_.of(category).enabled && choices_.of(category).checked && !choices_.of(category).folder.empty();
}

std::vector<std::string> TInstallation::PlatformFolders(Category category, const std::string& sourceDir) const {
  std::vector<std::string> platforms;
  if (!ide_.Release) return platforms;
  if (category != Category::Package && category != Category::Unit && category != Category::Header &&
      category != Category::Source)
    return platforms;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((AddBackslash(sourceDir) + "*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return platforms;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsLinkedFolder(entry.dwFileAttributes)) continue;
    // Spelled as on the medium: the copy and the path name the folder as it is there.
    if (!PlatformKeyName(entry.cFileName).empty()) platforms.push_back(entry.cFileName);
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  // Win32 first, then in the order of the IDE's platform list, whatever order the folder lists.
  const std::vector<std::string>& order = PlatformNames();
  auto rank = [&](const std::string& name) {
    return std::find(order.begin(), order.end(), PlatformKeyName(name)) - order.begin();
  };
  std::sort(platforms.begin(), platforms.end(),
            [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
  return platforms;
}

PackageFolders TInstallation::PackageFoldersOf(const std::string& platform) const {
  if (SameTextAscii(platform, "Win32")) return places_.packages;
  if (!ide_.HasPlatform(platform)) return {};
  return {ide_.PackageDplFolder(platform), ide_.PackageDcpFolder(platform)};
}

void TInstallation::CopyPlatforms(Category category, const std::string& text, const std::string& target,
                                  const std::vector<std::string>& platforms, bool& copied) {
  const std::string source = places_.setupDir + InfoOf(category).sourceFolder;
  const bool packages = category == Category::Package;
  // What lies beside the platform folders serves every platform: it goes to the target itself,
  // which no platform's path names.
  if (copied) copied = copier_.CopyTree(source, target, packages ? places_.packages : PackageFolders{}, platforms);
  for (const std::string& folder : platforms) {
    const std::string platform = PlatformKeyName(folder);
    if (!ide_.HasPlatform(platform)) {
      AddFinishLine("The " + folder + " files of " + InfoOf(category).sourceFolder + " were not installed: " +
                    ide_.ReleaseTitle + " has no " + platform + " platform");
      continue;
    }
    const std::string platformTarget = AddBackslash(target) + folder;
    // A platform folder that is there already, such as the IDE's own Bpl\Win64 when the packages
    // go to the IDE's output folder, is logged as there before: removal leaves it.
    CreateTargetDir(platformTarget);
    if (category == Category::Unit) AddIdePath(LibraryPath::Search, AddBackslash(text) + folder, platform);
    if (category == Category::Source) AddIdePath(LibraryPath::Browsing, AddBackslash(text) + folder, platform);
    if (category == Category::Header) AddIdePath(LibraryPath::Include, AddBackslash(text) + folder, platform);
    if (copied)
      copied = copier_.CopyTree(AddBackslash(source) + folder, platformTarget,
                                packages ? PackageFoldersOf(platform) : PackageFolders{});
  }
}

std::string TInstallation::KeptCopyFolder() const {
  // The product's own folders: packages, include files and help often go into the IDE's.
  for (Category category : {Category::Unit, Category::Source, Category::Demo, Category::Doc}) {
    if (!CategoryTaken(category)) continue;
    const std::string target = ExpandedTarget(category);
    if (HasUnresolvedMacro(target) || !IsOwnFullPath(FullFormOf(target))) continue;
    // A folder of the IDE's own that was there before ($(DELPHI)\Lib) is not the product's; one
    // this run made below the IDE's folder ($(DELPHI)\Norvik) is.
    if (ide_.HasRootDir && !NamesSamePath(targetsMade_, target) &&
        (IsSamePath(AddBackslash(target), AddBackslash(ide_.RootDir)) || IsBelowFolder(target, ide_.RootDir)))
      continue;
    // Named for the IDE, so that the product's installations into several IDEs keep one each;
    // no category folder, platform folder or folder the page offers has this name.
    return AddBackslash(FullFormOf(target)) + "Uninstall " + places_.choicesSection;
  }
  return std::string();
}

std::string TInstallation::KeepRemovalProgram() {
  if (places_.packedFrom.empty()) return std::string();
  const std::string folder = KeptCopyFolder();
  // The program finds its settings file beside it by its own name: the copy is named as the
  // medium's settings file is, whatever the download was called.
  const std::string settingsFile = !places_.settingsFile.empty() ? places_.settingsFile
                                                                 : ProgramFileWithExtension(places_.programPath, ".ini");
  const std::string program = folder + "\\" + ExtractFileName(ProgramFileWithExtension(settingsFile, ".exe"));
  const std::string keptSettings = folder + "\\" + ExtractFileName(settingsFile);
  auto notKept = [&](const std::string& reason, uint32_t systemError) {
    run_.Fail("The removal program could not be kept" + (folder.empty() ? "" : " in " + folder), systemError,
              FailureKind::Registration);
    std::string because = systemError ? SystemErrorText(systemError) : reason;
    if (!because.empty() && because.back() == '.') because.pop_back();
    AddFinishLine("The removal program could not be kept (" + because + "): keep " + places_.packedFrom +
                  " to remove the components later");
    return std::string();
  };
  if (folder.empty()) return notKept("no folder of the product's own was chosen", 0);
  // A file in the way is someone else's: never logged, so that no removal takes it.
  for (const std::string& file : {program, keptSettings})
    if (run_.disk->Attributes(file) != INVALID_FILE_ATTRIBUTES) return notKept("", ERROR_FILE_EXISTS);
  std::string settings;
  if (!ReadWholeFile(settingsFile, &settings, nullptr)) return notKept("the settings file cannot be read", GetLastError());
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // Logged before they are made, as everything a run changes; the folder as the copy's are.
  const bool existed = run_.disk->IsDirectory(folder);
  run_.LogFolder(folder);
  if (!run_.disk->MakeFolders(folder)) return notKept("", GetLastError());
  if (!existed) copier_.FolderMade(folder);
  run_.Log.Add(LogRecord::File, program);
  const PackStatus status = WriteProgramWithoutPayload(places_.packedFrom, *run_.disk, program, FILE_ATTRIBUTE_ARCHIVE, now);
  if (!status.ok()) return notKept(PackStatusText(status), status.error);
  run_.Log.Add(LogRecord::File, keptSettings);
  MemorySource content(settings);
  const DWORD error = run_.disk->CreateFileFrom(keptSettings, content, FILE_ATTRIBUTE_ARCHIVE, now);
  if (error != ERROR_SUCCESS) return notKept("", error);
  run_.Log.NoteRemovalProgram(program);
  return program;
}

InstallChoices ChoicesOf(const SetupView& view) {
  InstallChoices choices;
  for (const CategoryInfo& info : kCategories)
    choices.of(info.category) = {view.CategoryEnabled(info.category), view.Checked(info.category),
                                 view.PathText(info.category)};
  choices.paletteText = view.PaletteText();
  return choices;
}

FileCopier CopierFor(RunState& run, SetupView& view) {
  FileCopier copier(
      *run.disk,
      [&run](LogRecord kind, const std::string& path) {
        if (kind == LogRecord::Folder)
          run.LogFolder(path);
        else
          run.Log.Add(kind, path);
      },
      [&run, &view](int32_t filesCopied) { ShowCopyProgress(run, view, filesCopied); },
      [&run](const std::string& what, uint32_t systemError) { run.Fail(what, systemError); },
      [&run](const std::string& dest) { return run.WhatIsFound(dest); });
  copier.SetDoneFunction([&run](const std::string& what, const std::string& path) { run.Note(what + ": " + path); });
  return copier;
}

void ShowCopyProgress(RunState& run, SetupView& view, int32_t filesCopied) {
  // The status bar is redrawn a few times a second, not per file: a redraw costs more than a
  // small file's copy.
  constexpr uint32_t kProgressInterval = 100;  // ms
  int32_t done = filesCopied - run.FilesCopiedBefore;
  uint32_t now = GetTickCount();  // the unsigned difference stays right across its wrap
  if (done == 1 || done >= run.FilesToCopy || now - run.ProgressShownAt >= kProgressInterval) {
    run.ProgressShownAt = now;
    view.SetStatusText("Copying files... " + std::to_string(done) + " of " +
                        std::to_string(std::max(done, run.FilesToCopy)));
  }
  view.KeepResponsive();
}

void TInstallation::AddFinishLine(const std::string& text) {
  if (finishLine_) finishLine_(text);
}

void TInstallation::Install() {
  // The page's heading first: what the removal of the previous installation says comes below it.
  AddFinishLine("Installing " + places_.productTitle);
  view_.SetStatusText("Removing previous version...");
  removal_.DeleteObsolete();
  removal_.RemoveInstallation();
  run_.StartInstallation();
  copier_.StartRun();

  view_.SetStatusText("Copying files...");
  // Counted first, so the status bar can say how far the copy is: one walk of the folders,
  // small beside the copy.
  run_.FilesToCopy = 0;
  for (const CategoryInfo& info : kCategories)
    if (CategoryTaken(info.category)) run_.FilesToCopy += CountFilesToCopy(places_.setupDir + info.sourceFolder);
  run_.FilesCopiedBefore = copier_.FilesCopied();
  const size_t refusedBefore = copier_.RefusedNames().size();
  const size_t keptBefore = copier_.KeptFiles().size();
  const size_t linkedBefore = copier_.LinkedPaths().size();
  const size_t recycledBefore = copier_.RecycledFiles().size();
  const size_t unreplacedBefore = copier_.UnreplacedFiles().size();
  run_.ProgressShownAt = 0;
  bool copied = true;     // a failed copy ends the copying, as it always has
  bool complete = true;   // a category skipped alone leaves the others to be copied
  for (const CategoryInfo& info : kCategories) {
    Category category = info.category;
    if (!CategoryTaken(category)) continue;
    std::string text = choices_.of(category).folder;
    std::string target = ExpandedTarget(category);
    if (HasUnresolvedMacro(target)) {
      // A folder nobody can resolve would be created below the current directory.
      AddFinishLine("The folder " + text + " cannot be resolved; nothing was copied there !!");
      run_.Fail("The folder " + text + " cannot be resolved", 0);
      complete = false;
      continue;
    }
    CreateTargetDir(target);
    const std::vector<std::string> platforms = PlatformFolders(category, places_.setupDir + info.sourceFolder);
    if (!platforms.empty()) {
      CopyPlatforms(category, text, target, platforms, copied);
      view_.KeepResponsive();
      continue;
    }
    if (category == Category::Unit) AddSearchPath(text);
    if (category == Category::Source) AddBrowsePath(text);
    // The C++ include path from 2009 on; without platform folders the files serve Win32.
    if (category == Category::Header && ide_.Release) AddIdePath(LibraryPath::Include, text);
    if (category == Category::Help) WriteSetupValue("InstalledHelpPath", target);
    if (category == Category::Doc) WriteSetupValue("InstalledDocPath", target);
    if (copied)
      copied = copier_.CopyTree(places_.setupDir + info.sourceFolder, target,
                                category == Category::Package ? places_.packages : PackageFolders{});
    view_.KeepResponsive();
  }
  MarkIdePathsChanged();
  AddPackageFoldersToIdePath();
  // Names the medium holds but the copy could not keep: each one is named, and the copy failed.
  for (size_t i = refusedBefore; i < copier_.RefusedNames().size(); ++i) {
    AddFinishLine("File not copied (its name cannot be kept): " + copier_.RefusedNames()[i]);
    run_.Fail("File not copied (its name cannot be kept): " + copier_.RefusedNames()[i], 0);
    complete = false;
  }
  for (size_t i = linkedBefore; i < copier_.LinkedPaths().size(); ++i) {
    const std::string line = "Not copied (a junction or symbolic link is in the way): " + copier_.LinkedPaths()[i];
    AddFinishLine(line);
    run_.Fail(line, 0);
    complete = false;
  }
  // Files of the user's or another product's that stood where a file goes: each one is named.
  for (size_t i = recycledBefore; i < copier_.RecycledFiles().size(); ++i)
    AddFinishLine("A file that was there before was moved to the recycle bin: " + copier_.RecycledFiles()[i]);
  for (size_t i = unreplacedBefore; i < copier_.UnreplacedFiles().size(); ++i) {
    AddFinishLine("A file that was there before was kept in place and not replaced (no recycle bin could take it): " +
                  copier_.UnreplacedFiles()[i]);
    complete = false;
  }
  // An edited file that its removal had to keep stays the user's: not replaced, not an installed
  // file (its KeptFile item records it), and no failure of the copy.
  const std::vector<std::string> keptByCopy(copier_.KeptFiles().begin() + keptBefore, copier_.KeptFiles().end());
  if (copied && complete && !keptByCopy.empty())
    AddFinishLine(std::to_string(keptByCopy.size()) +
                  (keptByCopy.size() == 1 ? " edited file was kept in place; " : " edited files were kept in place; ") +
                  (run_.Log.Count(LogRecord::File) ? "all other files copied successfully" : "no other files copied"));
  else if (copied && complete)
    AddFinishLine(run_.Log.Count(LogRecord::File) ? "All files copied successfully" : "No files copied");
  else
    AddFinishLine(run_.Log.Count(LogRecord::File) ? "Not all files copied !!" : "No files copied !!");

  view_.SetStatusText("Registering packages and components...");
  RegisterComponents();

  // A packed download may be deleted: the Add/Remove Programs entry names a copy kept for it.
  const std::string keptProgram = KeepRemovalProgram();

  run_.Log.WriteCounts();
  run_.Log.NoteSourceDir(places_.setupDir);

  settings_.SetSection(places_.choicesSection);
  // The releases from 2009 on have no page to remember: their packages place their components.
  settings_.WriteValue("SetupPalette", Variant::String(Palette(ide_).Written() ? choices_.paletteText : std::string()));
  for (const CategoryInfo& info : kCategories) {
    settings_.WriteValue(info.savedFlag, Variant::Boolean(choices_.of(info.category).checked));
    settings_.WriteValue(info.savedPath, Variant::String(choices_.of(info.category).folder));
  }

  // Quoted, so that a folder with blanks in its name cannot start another program.
  const std::string removeCommand =
      "\"" + (!keptProgram.empty() ? keptProgram : !places_.packedFrom.empty() ? places_.packedFrom : places_.programPath) +
      "\" /Remove";
  bool uninstallEntry = settings_.RegisterUninstall(places_.productTitle, removeCommand, "");

  for (const char* key : {"Message", "Message1", "Message2", "Message3"}) AddFinishLine(config_.Value(key));
  if (uninstallEntry) {
    AddFinishLine("NOTE:\r\nYou can uninstall the components via 'Add/Remove Programs' in the Control Panel");
  } else {
    run_.Fail("The Add/Remove Programs entry could not be written", 0, FailureKind::Registration);
    AddFinishLine("NOTE:\r\nThe components could not be entered in 'Add/Remove Programs'. To uninstall them, run " +
                  removeCommand);
  }
  if (run_.RecycledCount > 0) AddFinishLine("Some old files that might have been modified are copied to your recycle bin");
  for (const std::string& file : run_.KeptEditedFiles) {
    const bool notReplaced = NamesSamePath(keptByCopy, file);
    AddFinishLine(std::string("An edited file that no recycle bin could take was ") +
                  (notReplaced ? "kept in place, not replaced by the new copy: " : "left in place: ") + file);
  }

  view_.SetStatusText("Done");
  view_.ShowPage(SetupPage::Finish);
}
