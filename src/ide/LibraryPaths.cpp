// The IDE's library search and browsing paths and its C++ include path, read and written whole in
// the IDE's own form. From XE2 on each platform has its own library key, Library\<Platform>; the
// default platform, Win32, stands where the releases before kept the one Library key.

#include "LibraryPaths.h"

#include "AnsiText.h"
#include "FileSystem.h"
#include "IdeReleases.h"
#include "PathList.h"

namespace {

const char kBrowsingPath[] = "Browsing Path";
const char kCppPathsKey[] = "\\C++\\Paths";
const char kIncludePath[] = "IncludePath";

std::string SearchValueName(const TComponentInstall& ide) {
  return ide.IsDelphi && ide.IdeVersion == 3 ? "SearchPath" : "Search Path";
}

// The key of a platform's C++ paths: C++\Paths\<platform> from XE2 on, C++\Paths (Win32's)
// before; empty where there is none.
std::string CppPathsKey(const TComponentInstall& ide, const std::string& platform) {
  if (!ide.Release) return std::string();
  const std::string name = platform.empty() ? std::string("Win32") : PlatformKeyName(platform);
  if (name.empty()) return std::string();
  if (ide.LibraryPerPlatform()) return std::string(kCppPathsKey) + "\\" + name;
  return name == "Win32" ? std::string(kCppPathsKey) : std::string();
}

// Where one of the IDE's paths is kept: its key (as FullKey takes it) and value name; no name
// where the IDE has no such path (no browsing path up to version 3, no C++ paths key).
struct PathPlace {
  std::string key;
  std::string name;
};

PathPlace PlaceOf(const TComponentInstall& ide, LibraryPath which, const std::string& platform) {
  if (which == LibraryPath::Search) return {ide.LibraryKey(platform), SearchValueName(ide)};
  // Delphi 3, BCB 3 and earlier have no browsing path; a BDS counts by its year.
  if (which == LibraryPath::Browsing)
    return ide.IdeVersion <= 3 ? PathPlace() : PathPlace{ide.LibraryKey(platform), kBrowsingPath};
  const std::string key = CppPathsKey(ide, platform);
  return key.empty() ? PathPlace() : PathPlace{key, kIncludePath};
}

}  // namespace

std::string LibraryPaths::SearchPathValueName() const { return SearchValueName(ide_); }

std::string LibraryPaths::GetSearchPath() const { return ReadSearchPath().text; }

RegText LibraryPaths::ReadSearchPath(const std::string& platform) const {
  return Read(LibraryPath::Search, platform);
}

void LibraryPaths::SetSearchPath(const std::string& path, const std::string& platform) {
  Set(LibraryPath::Search, path, platform);
}

std::string LibraryPaths::GetBrowsingPath() const { return ReadBrowsingPath().text; }

RegText LibraryPaths::ReadBrowsingPath(const std::string& platform) const {
  return Read(LibraryPath::Browsing, platform);
}

void LibraryPaths::SetBrowsingPath(const std::string& path, const std::string& platform) {
  Set(LibraryPath::Browsing, path, platform);
}

bool LibraryPaths::HasIncludePath(const std::string& platform) const {
  const std::string key = CppPathsKey(ide_, platform);
  return !key.empty() && ide_.KeyExists(RegRoot::CurrentUser, ide_.FullKey(key));
}

RegText LibraryPaths::Read(LibraryPath which, const std::string& platform) const {
  const PathPlace place = PlaceOf(ide_, which, platform);
  return place.name.empty() ? RegText() : ide_.TryReadRegString(RegRoot::CurrentUser, place.key, place.name);
}

void LibraryPaths::Set(LibraryPath which, const std::string& path, const std::string& platform) {
  const PathPlace place = PlaceOf(ide_, which, platform);
  if (!place.name.empty()) ide_.WriteRegString(RegRoot::CurrentUser, place.key, place.name, path);
}

LibraryPathChange LibraryPaths::Add(LibraryPath which, const std::string& dirText,
                                                      const std::function<void(const std::string&)>& beforeWrite,
                                                      const std::string& platform) {
  std::string dir = dirText;
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  // The C++ paths key is the IDE's: an IDE without it (no C++ personality) gets none.
  if (which == LibraryPath::Include && !HasIncludePath(platform)) return LibraryPathChange::NoKey;
  const PathPlace place = PlaceOf(ide_, which, platform);
  // Wide, with its kind: entries the code page cannot spell stay as the IDE wrote them.
  RegWideText current =
      place.name.empty() ? RegWideText() : ide_.TryReadRegWide(RegRoot::CurrentUser, place.key, place.name);
  // Writing back what could not be read would drop the IDE's own entries.
  if (!current.readable()) return LibraryPathChange::Unreadable;
  std::vector<std::wstring> items = SplitWidePathList(current.text);
  const std::wstring entry = AnsiToWide(dir);
  for (const std::wstring& item : items)
    if (SameTextAscii(item, entry)) return LibraryPathChange::Present;
  items.push_back(entry);
  if (beforeWrite) beforeWrite(dir);
  if (!place.name.empty())
    ide_.WriteRegWide(RegRoot::CurrentUser, place.key, place.name, JoinWidePathList(items), current.type);
  return LibraryPathChange::Added;
}

bool LibraryPaths::Remove(LibraryPath which, const std::vector<std::string>& entries,
                                              const std::string& platform) {
  std::vector<std::wstring> mine;
  for (const std::string& entry : entries)
    if (!entry.empty()) mine.push_back(AnsiToWide(entry));
  // A log that names no entry leaves the IDE's path as the IDE wrote it.
  if (mine.empty()) return false;
  const PathPlace place = PlaceOf(ide_, which, platform);
  if (place.name.empty()) return false;
  RegWideText current = ide_.TryReadRegWide(RegRoot::CurrentUser, place.key, place.name);
  // A value that is not there has nothing to take out; one that cannot be read whole is never
  // written back, which would drop the IDE's own entries.
  if (current.status != RegReadStatus::Ok) return false;
  std::vector<std::wstring> items = SplitWidePathList(current.text);
  bool removed = false;
  for (std::wstring& item : items)
    for (const std::wstring& entry : mine)
      if (!item.empty() && SameTextAscii(item, entry)) {
        item.clear();
        removed = true;
      }
  if (removed) ide_.WriteRegWide(RegRoot::CurrentUser, place.key, place.name, JoinWidePathList(items), current.type);
  return removed;
}

std::vector<std::string> LibraryPaths::FileFolders() const {
  std::string searchPath = ide_.ReadRegString(RegRoot::CurrentUser, ide_.LibraryKey(), "Search Path");
  if (searchPath.empty()) searchPath = ide_.ReadRegString(RegRoot::CurrentUser, ide_.LibraryKey(), "SearchPath");
  std::vector<std::string> dirs = SplitPathList(searchPath);
  if (!ide_.RootDir.empty())
    for (const char* sub : {"include", "include\\vcl", "lib", "lib\\obj"}) dirs.push_back(AddBackslash(ide_.RootDir) + sub);
  return dirs;
}

std::vector<std::string> LibraryPaths::PlatformFileFolders() const {
  std::vector<std::string> dirs;
  std::vector<std::string> platforms = {"Win32"};
  if (ide_.LibraryPerPlatform())
    for (const std::string& platform : PlatformNames())
      if (platform != "Win32" && ide_.HasPlatform(platform)) platforms.push_back(platform);
  for (const std::string& platform : platforms)
    for (const std::string& item : SplitPathList(ReadSearchPath(platform).text))
      dirs.push_back(ide_.ExpandPlatformPath(item, platform));
  if (!ide_.RootDir.empty())
    for (const char* sub : {"include", "include\\vcl", "lib", "lib\\obj"}) dirs.push_back(AddBackslash(ide_.RootDir) + sub);
  return dirs;
}


LibraryPathChange LibraryPaths::Apply(InstallLog& log, LibraryPath which, const std::string& dir,
                                      const std::string& platform) {
  return Add(which, dir, [&](const std::string& entry) { log.AddLibraryPathEntry(which, platform, entry); }, platform);
}
