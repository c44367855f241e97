// Removal of an installation: the [DELETE] section of the settings file and the install log,
// undone in reverse order, going on past every single failure.

#include <windows.h>

#include "AnsiText.h"
#include "FileSystem.h"
#include "MainUnit.h"
#include "PathList.h"
#include "RemovalFiles.h"

void TSetupForm::DeleteObsolete() {
  // First of every removal: pages that a reordering cut short left only in its backup.
  Ide->RestorePalettePages();
  WalkSection(*Config, "[DELETE]", [&](const SectionEntry& entry) {
    // An empty text would match every package and every help line; a name with a folder in it
    // could reach outside the IDE's folders.
    if (entry.value.empty()) return;
    if (entry.keyword == "FILE") {
      if (IsBareFileName(entry.value)) DeleteLibraryFiles(entry.value);
    } else if (entry.keyword == "COMPONENT") {
      RemoveFromPalette(entry.value);
    } else if (entry.keyword == "HELP") {
      if (IsBareFileName(entry.value)) UninstallHelp(entry.value);
    } else if (entry.keyword == "PACKAGE") {
      RemoveKnownPackages(entry.value);
    }
  });
}

void TSetupForm::RemoveInstallation() {
  ComponentRegistry.SetSection(LogSection());
  auto count = [&](const char* name) {
    Variant value = ComponentRegistry.ReadValue(name, Variant::Integer(0));
    return value.basicType() == varInteger ? static_cast<int32_t>(value.integer) : 0;
  };
  auto item = [&](const std::string& prefix, int32_t n) { return ReadText(prefix + std::to_string(n), ""); };

  // A file that another program holds open stays; it is logged again below, with the folders
  // that it keeps, so that the next removal takes it (those of an earlier removal come first).
  Run.KeptFiles.clear();
  Run.KeptDirs.clear();
  auto removeFile = [&](const std::string& file) {
    if (!file.empty() && !DeleteOrRecycle(file)) {
      DWORD error = GetLastError();
      if (IsFile(file)) {
        Run.KeptFiles.push_back(file);
        Run.Fail("The file " + file + " could not be removed", error);
      }
    }
    view_.KeepResponsive();  // thousands of files: the window repaints and moves meanwhile
  };
  for (int32_t i = count("KeptFileCount"); i >= 1; --i) removeFile(item("KeptFile", i));
  for (int32_t i = count("FileCount"); i >= 1; --i) removeFile(item("File", i));
  auto removeDir = [&](const std::string& dir) {
    if (dir.empty() || RemoveDirectoryA(dir.c_str()) || !IsDirectory(dir)) return;
    for (const std::string& file : Run.KeptFiles)
      if (StartsWithAscii(file, AddBackslash(dir))) {
        Run.KeptDirs.push_back(dir);
        return;
      }
  };
  for (int32_t i = count("DirCount"); i >= 1; --i) removeDir(item("Dir", i));
  for (int32_t i = count("KeptDirCount"); i >= 1; --i) removeDir(item("KeptDir", i));
  for (int32_t i = count("HelpCount"); i >= 1; --i) {
    std::string help = item("Help", i);
    if (!help.empty()) UninstallHelp(help);
  }
  for (int32_t i = count("ComponentCount"); i >= 1; --i) {
    std::string component = item("Component", i);
    if (!component.empty()) RemoveFromPalette(component);
  }
  for (int32_t i = count("PackageCount"); i >= 1; --i) {
    std::string package = item("Package", i);
    if (!package.empty()) RemoveKnownPackages(package);
  }
  for (LibraryPath which : {LibraryPath::Search, LibraryPath::Browsing})
    Ide->RemoveFromLibraryPath(which, SplitPathList(ReadText(LibraryPathLogName(which), "")));

  ComponentRegistry.ClearSection(LogSection());
  int32_t keptFileCount = 0;
  for (const std::string& file : Run.KeptFiles) LogItem("KeptFile", keptFileCount, file);
  int32_t keptDirCount = 0;
  for (auto dir = Run.KeptDirs.rbegin(); dir != Run.KeptDirs.rend(); ++dir) LogItem("KeptDir", keptDirCount, *dir);
  WriteSetupValue("InstalledDocPath", "");
  WriteSetupValue("InstalledHelpPath", "");
  ComponentRegistry.UnregisterUninstall(ProductTitle);
}

bool TSetupForm::DeleteOrRecycle(const std::string& path) {
  return ::DeleteOrRecycle(path, SetupDir, LoggedSetupDir, RecycledCount);
}

void TSetupForm::RemoveFromPalette(const std::string& className) { Ide->RemoveFromPalette(className); }

void TSetupForm::DeleteLibraryFiles(const std::string& mask) {
  std::vector<std::string> dirs = Ide->LibraryFileFolders();
  dirs.push_back(DplDir);
  dirs.push_back(DcpDir);
  for (const std::string& dir : dirs) {
    if (dir.empty()) continue;
    std::string expanded = Ide->ExpandPath(dir);
    // Only folders that are named in full: an empty item, an unknown macro or a relative path
    // would point at the current directory.
    if (HasUnresolvedMacro(expanded) || !IsAbsoluteFolder(expanded)) continue;
    for (const std::string& file : FindLibraryFiles(AddBackslash(expanded), mask)) DeleteOrRecycle(file);
  }
}

void TSetupForm::UninstallHelp(const std::string& helpFile) {
  Ide->UninstallHelp(helpFile, [this](const std::string& file) { return DeleteOrRecycle(file); });
}

void TSetupForm::RemoveKnownPackages(const std::string& text) { Ide->RemoveKnownPackages(text); }
