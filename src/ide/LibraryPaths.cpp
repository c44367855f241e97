// The IDE's library search and browsing paths, read and written whole in the IDE's own form,
// and the folders named in the IDE's library settings.

#include "LibraryInstall.h"

#include "AnsiText.h"
#include "FileSystem.h"
#include "PathList.h"

namespace {

const char kLibraryKey[] = "\\Library";
const char kBrowsingPath[] = "Browsing Path";

// The folder named by the first of the two values that is set, expanded; empty when it names
// nothing usable. A folder named through a macro nobody knows is a relative path: it counts
// as missing.
std::string ExistingFolder(const TComponentInstall& ide, const char* newName, const char* oldName) {
  std::string dir = ide.ReadRegString(RegRoot::CurrentUser, kLibraryKey, newName);
  if (dir.empty()) dir = ide.ReadRegString(RegRoot::CurrentUser, kLibraryKey, oldName);
  dir = ide.ExpandPath(dir);
  if (HasUnresolvedMacro(dir) || !IsDirectory(dir)) dir.clear();
  return dir;
}

}  // namespace

const char* LibraryPathLogName(LibraryPath which) {
  return which == LibraryPath::Search ? "SearchPath" : "BrowsePath";
}

std::string TComponentInstall::SearchPathValueName() const {
  return IsDelphi && IdeVersion == 3 ? "SearchPath" : "Search Path";
}

std::string TComponentInstall::GetSearchPath() const { return ReadSearchPath().text; }

RegText TComponentInstall::ReadSearchPath() const {
  return TryReadRegString(RegRoot::CurrentUser, kLibraryKey, SearchPathValueName());
}

void TComponentInstall::SetSearchPath(const std::string& path) {
  WriteRegString(RegRoot::CurrentUser, kLibraryKey, SearchPathValueName(), path);
}

// Delphi 3, BCB 3 and earlier have no browsing path; a BDS counts by its year.
std::string TComponentInstall::GetBrowsingPath() const { return ReadBrowsingPath().text; }

RegText TComponentInstall::ReadBrowsingPath() const {
  if (IdeVersion <= 3) return RegText();
  return TryReadRegString(RegRoot::CurrentUser, kLibraryKey, kBrowsingPath);
}

void TComponentInstall::SetBrowsingPath(const std::string& path) {
  if (IdeVersion > 3) WriteRegString(RegRoot::CurrentUser, kLibraryKey, kBrowsingPath, path);
}

RegText TComponentInstall::ReadLibraryPath(LibraryPath which) const {
  return which == LibraryPath::Search ? ReadSearchPath() : ReadBrowsingPath();
}

void TComponentInstall::SetLibraryPath(LibraryPath which, const std::string& path) {
  if (which == LibraryPath::Search)
    SetSearchPath(path);
  else
    SetBrowsingPath(path);
}

LibraryPathChange TComponentInstall::AddToLibraryPath(LibraryPath which, const std::string& dirText,
                                                      const std::function<void(const std::string&)>& beforeWrite) {
  std::string dir = dirText;
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  RegText current = ReadLibraryPath(which);
  // Writing back what could not be read would drop the IDE's own entries.
  if (!current.readable()) return LibraryPathChange::Unreadable;
  std::vector<std::string> items = SplitPathList(current.text);
  for (const std::string& item : items)
    if (SameTextAscii(item, dir)) return LibraryPathChange::Present;
  items.push_back(dir);
  if (beforeWrite) beforeWrite(dir);
  SetLibraryPath(which, JoinPathList(items));
  return LibraryPathChange::Added;
}

void TComponentInstall::RemoveFromLibraryPath(LibraryPath which, const std::vector<std::string>& entries) {
  if (entries.empty()) return;
  RegText current = ReadLibraryPath(which);
  if (!current.readable()) return;  // never write back a list that lost the IDE's own entries
  std::vector<std::string> items = SplitPathList(current.text);
  for (std::string& entry : items)
    for (const std::string& mine : entries)
      if (!mine.empty() && SameTextAscii(entry, mine)) entry.clear();
  SetLibraryPath(which, JoinPathList(items));
}

std::vector<std::string> TComponentInstall::LibraryFileFolders() const {
  std::string searchPath = ReadRegString(RegRoot::CurrentUser, kLibraryKey, "Search Path");
  if (searchPath.empty()) searchPath = ReadRegString(RegRoot::CurrentUser, kLibraryKey, "SearchPath");
  std::vector<std::string> dirs = SplitPathList(searchPath);
  if (!RootDir.empty())
    for (const char* sub : {"include", "include\\vcl", "lib", "lib\\obj"}) dirs.push_back(AddBackslash(RootDir) + sub);
  return dirs;
}

std::string TComponentInstall::PackageDplFolder() const {
  return ExistingFolder(*this, "PackageDPLOutputDir", "Package DPL Output");
}

std::string TComponentInstall::PackageDcpFolder() const {
  return ExistingFolder(*this, "PackageDLLOutputDir", "Package DCP Output");
}
