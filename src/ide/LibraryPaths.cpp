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
const char kCppPathsKey[] = "\\C++\\Paths";
const char kIncludePath[] = "IncludePath";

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
  std::string name = which == LibraryPath::Search     ? "SearchPath"
                     : which == LibraryPath::Browsing ? "BrowsePath"
                                                      : "IncludePath";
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

namespace {

// The key of a platform's C++ paths: C++\Paths\<platform> from XE2 on, C++\Paths (Win32's)
// before; empty where there is none.
std::string CppPathsKey(const TComponentInstall& ide, const std::string& platform) {
  if (!ide.Release) return std::string();
  const std::string name = platform.empty() ? std::string("Win32") : PlatformKeyName(platform);
  if (name.empty()) return std::string();
  if (ide.LibraryPerPlatform()) return std::string(kCppPathsKey) + "\\" + name;
  return name == "Win32" ? std::string(kCppPathsKey) : std::string();
}

}  // namespace

bool TComponentInstall::HasIncludePath(const std::string& platform) const {
  const std::string key = CppPathsKey(*this, platform);
  return !key.empty() && KeyExists(RegRoot::CurrentUser, FullKey(key));
}

RegText TComponentInstall::ReadLibraryPath(LibraryPath which, const std::string& platform) const {
  if (which == LibraryPath::Include) {
    const std::string key = CppPathsKey(*this, platform);
    return key.empty() ? RegText() : TryReadRegString(RegRoot::CurrentUser, key, kIncludePath);
  }
  return which == LibraryPath::Search ? ReadSearchPath(platform) : ReadBrowsingPath(platform);
}

void TComponentInstall::SetLibraryPath(LibraryPath which, const std::string& path, const std::string& platform) {
  if (which == LibraryPath::Include) {
    const std::string key = CppPathsKey(*this, platform);
    if (!key.empty()) WriteRegString(RegRoot::CurrentUser, key, kIncludePath, path);
  } else if (which == LibraryPath::Search) {
    SetSearchPath(path, platform);
  } else {
    SetBrowsingPath(path, platform);
  }
}

LibraryPathChange TComponentInstall::AddToLibraryPath(LibraryPath which, const std::string& dirText,
                                                      const std::function<void(const std::string&)>& beforeWrite,
                                                      const std::string& platform) {
  std::string dir = dirText;
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  // The C++ paths key is the IDE's: an IDE without it (no C++ personality) gets none.
  if (which == LibraryPath::Include && !HasIncludePath(platform)) return LibraryPathChange::NoKey;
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

bool TComponentInstall::RemoveFromLibraryPath(LibraryPath which, const std::vector<std::string>& entries,
                                              const std::string& platform) {
  if (entries.empty()) return false;
  RegText current = ReadLibraryPath(which, platform);
  if (!current.readable()) return false;  // never write back a list that lost the IDE's own entries
  if (which == LibraryPath::Include && current.status == RegReadStatus::Missing) return false;
  std::vector<std::string> items = SplitPathList(current.text);
  bool removed = false;
  for (std::string& entry : items)
    for (const std::string& mine : entries)
      if (!mine.empty() && !entry.empty() && SameTextAscii(entry, mine)) {
        entry.clear();
        removed = true;
      }
  SetLibraryPath(which, JoinPathList(items), platform);
  return removed;
}

std::vector<std::string> TComponentInstall::LibraryFileFolders() const {
  std::string searchPath = ReadRegString(RegRoot::CurrentUser, LibraryKey(), "Search Path");
  if (searchPath.empty()) searchPath = ReadRegString(RegRoot::CurrentUser, LibraryKey(), "SearchPath");
  std::vector<std::string> dirs = SplitPathList(searchPath);
  if (!RootDir.empty())
    for (const char* sub : {"include", "include\\vcl", "lib", "lib\\obj"}) dirs.push_back(AddBackslash(RootDir) + sub);
  return dirs;
}

std::vector<std::string> TComponentInstall::PlatformLibraryFileFolders() const {
  std::vector<std::string> dirs;
  std::vector<std::string> platforms = {"Win32"};
  if (LibraryPerPlatform())
    for (const std::string& platform : PlatformNames())
      if (platform != "Win32" && HasPlatform(platform)) platforms.push_back(platform);
  for (const std::string& platform : platforms)
    for (const std::string& item : SplitPathList(ReadSearchPath(platform).text))
      dirs.push_back(ExpandPlatformPath(item, platform));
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
