// The IDE's library search and browsing paths, read and written whole in the IDE's own form,
// and the folders named in the IDE's library settings. From XE2 on each platform has its own
// library key, Library\<Platform>; the default platform, Win32, stands where the releases
// before kept the one Library key.

#include "LibraryInstall.h"

#include "AnsiText.h"
#include "FileSystem.h"
#include "IdeReleases.h"
#include "PathList.h"

namespace {

const char kLibraryKey[] = "\\Library";
const char kBrowsingPath[] = "Browsing Path";

// The folder named by the first of the two values that is set, expanded; empty when it names
// nothing usable. A folder named through a macro nobody knows is a relative path: it counts
// as missing.
std::string ExistingFolder(const TComponentInstall& ide, const std::string& platform, const char* newName,
                           const char* oldName) {
  const std::string key = ide.LibraryKey(platform);
  std::string dir = ide.ReadRegString(RegRoot::CurrentUser, key, newName);
  if (dir.empty()) dir = ide.ReadRegString(RegRoot::CurrentUser, key, oldName);
  dir = ide.ExpandPlatformPath(dir, platform.empty() ? std::string("Win32") : platform);
  if (HasUnresolvedMacro(dir) || !IsDirectory(dir)) dir.clear();
  return dir;
}

}  // namespace

std::string LibraryPathLogName(LibraryPath which, const std::string& platform) {
  std::string name = which == LibraryPath::Search ? "SearchPath" : "BrowsePath";
  if (!platform.empty() && !SameTextAscii(platform, "Win32")) name += "_" + platform;
  return name;
}

bool TComponentInstall::LibraryPerPlatform() const { return Release && Release->keyNumber >= 9; }

std::string TComponentInstall::LibraryKey(const std::string& platform) const {
  if (!LibraryPerPlatform()) return kLibraryKey;
  return std::string(kLibraryKey) + "\\" + (platform.empty() ? std::string("Win32") : platform);
}

bool TComponentInstall::HasPlatform(const std::string& platform) const {
  if (!Release || PlatformKeyName(platform).empty()) return false;
  if (!LibraryPerPlatform()) return SameTextAscii(platform, "Win32");
  return KeyExists(RegRoot::CurrentUser, FullKey(LibraryKey(PlatformKeyName(platform))));
}

std::string TComponentInstall::ExpandPlatformPath(const std::string& path, const std::string& platform) const {
  std::string text = path;
  if (!Release) return ExpandPath(text);  // the IDEs up to 2007 know no platforms
  const std::string macro = "$(Platform)";
  const std::string value = PlatformMacroValue(platform);
  for (size_t at = FindAscii(text, macro); at != std::string::npos; at = FindAscii(text, macro, at + value.size()))
    text.replace(at, macro.size(), value);
  return ExpandPath(text);
}

std::string TComponentInstall::SearchPathValueName() const {
  return IsDelphi && IdeVersion == 3 ? "SearchPath" : "Search Path";
}

std::string TComponentInstall::GetSearchPath() const { return ReadSearchPath().text; }

RegText TComponentInstall::ReadSearchPath(const std::string& platform) const {
  return TryReadRegString(RegRoot::CurrentUser, LibraryKey(platform), SearchPathValueName());
}

void TComponentInstall::SetSearchPath(const std::string& path, const std::string& platform) {
  WriteRegString(RegRoot::CurrentUser, LibraryKey(platform), SearchPathValueName(), path);
}

// Delphi 3, BCB 3 and earlier have no browsing path; a BDS counts by its year.
std::string TComponentInstall::GetBrowsingPath() const { return ReadBrowsingPath().text; }

RegText TComponentInstall::ReadBrowsingPath(const std::string& platform) const {
  if (IdeVersion <= 3) return RegText();
  return TryReadRegString(RegRoot::CurrentUser, LibraryKey(platform), kBrowsingPath);
}

void TComponentInstall::SetBrowsingPath(const std::string& path, const std::string& platform) {
  if (IdeVersion > 3) WriteRegString(RegRoot::CurrentUser, LibraryKey(platform), kBrowsingPath, path);
}

RegText TComponentInstall::ReadLibraryPath(LibraryPath which, const std::string& platform) const {
  return which == LibraryPath::Search ? ReadSearchPath(platform) : ReadBrowsingPath(platform);
}

void TComponentInstall::SetLibraryPath(LibraryPath which, const std::string& path, const std::string& platform) {
  if (which == LibraryPath::Search)
    SetSearchPath(path, platform);
  else
    SetBrowsingPath(path, platform);
}

LibraryPathChange TComponentInstall::AddToLibraryPath(LibraryPath which, const std::string& dirText,
                                                      const std::function<void(const std::string&)>& beforeWrite,
                                                      const std::string& platform) {
  std::string dir = dirText;
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  RegText current = ReadLibraryPath(which, platform);
  // Writing back what could not be read would drop the IDE's own entries.
  if (!current.readable()) return LibraryPathChange::Unreadable;
  std::vector<std::string> items = SplitPathList(current.text);
  for (const std::string& item : items)
    if (SameTextAscii(item, dir)) return LibraryPathChange::Present;
  items.push_back(dir);
  if (beforeWrite) beforeWrite(dir);
  SetLibraryPath(which, JoinPathList(items), platform);
  return LibraryPathChange::Added;
}

void TComponentInstall::RemoveFromLibraryPath(LibraryPath which, const std::vector<std::string>& entries,
                                              const std::string& platform) {
  if (entries.empty()) return;
  RegText current = ReadLibraryPath(which, platform);
  if (!current.readable()) return;  // never write back a list that lost the IDE's own entries
  std::vector<std::string> items = SplitPathList(current.text);
  for (std::string& entry : items)
    for (const std::string& mine : entries)
      if (!mine.empty() && SameTextAscii(entry, mine)) entry.clear();
  SetLibraryPath(which, JoinPathList(items), platform);
}

std::vector<std::string> TComponentInstall::LibraryFileFolders() const {
  std::string searchPath = ReadRegString(RegRoot::CurrentUser, LibraryKey(), "Search Path");
  if (searchPath.empty()) searchPath = ReadRegString(RegRoot::CurrentUser, LibraryKey(), "SearchPath");
  std::vector<std::string> dirs = SplitPathList(searchPath);
  if (!RootDir.empty())
    for (const char* sub : {"include", "include\\vcl", "lib", "lib\\obj"}) dirs.push_back(AddBackslash(RootDir) + sub);
  return dirs;
}

std::string TComponentInstall::PackageDplFolder(const std::string& platform) const {
  return ExistingFolder(*this, platform, "PackageDPLOutputDir", "Package DPL Output");
}

std::string TComponentInstall::PackageDcpFolder(const std::string& platform) const {
  return ExistingFolder(*this, platform, "PackageDLLOutputDir", "Package DCP Output");
}
