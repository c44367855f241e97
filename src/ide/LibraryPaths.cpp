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

// Where one of the IDE's paths is kept: its key (as FullKey takes it) and value name; no name
// where the IDE has no such path (no browsing path up to version 3, no C++ paths key).
struct PathPlace {
  std::string key;
  std::string name;
};

PathPlace PlaceOf(const TComponentInstall& ide, LibraryPath which, const std::string& platform) {
  if (which == LibraryPath::Search) return {ide.LibraryKey(platform), ide.SearchPathValueName()};
  // Delphi 3, BCB 3 and earlier have no browsing path; a BDS counts by its year.
  if (which == LibraryPath::Browsing)
    return ide.IdeVersion <= 3 ? PathPlace() : PathPlace{ide.LibraryKey(platform), kBrowsingPath};
  const std::string key = CppPathsKey(ide, platform);
  return key.empty() ? PathPlace() : PathPlace{key, kIncludePath};
}

}  // namespace

std::string TComponentInstall::GetSearchPath() const { return ReadSearchPath().text; }

RegText TComponentInstall::ReadSearchPath(const std::string& platform) const {
  return ReadLibraryPath(LibraryPath::Search, platform);
}

void TComponentInstall::SetSearchPath(const std::string& path, const std::string& platform) {
  SetLibraryPath(LibraryPath::Search, path, platform);
}

std::string TComponentInstall::GetBrowsingPath() const { return ReadBrowsingPath().text; }

RegText TComponentInstall::ReadBrowsingPath(const std::string& platform) const {
  return ReadLibraryPath(LibraryPath::Browsing, platform);
}

void TComponentInstall::SetBrowsingPath(const std::string& path, const std::string& platform) {
  SetLibraryPath(LibraryPath::Browsing, path, platform);
}

bool TComponentInstall::HasIncludePath(const std::string& platform) const {
  const std::string key = CppPathsKey(*this, platform);
  return !key.empty() && KeyExists(RegRoot::CurrentUser, FullKey(key));
}

RegText TComponentInstall::ReadLibraryPath(LibraryPath which, const std::string& platform) const {
  const PathPlace place = PlaceOf(*this, which, platform);
  return place.name.empty() ? RegText() : TryReadRegString(RegRoot::CurrentUser, place.key, place.name);
}

void TComponentInstall::SetLibraryPath(LibraryPath which, const std::string& path, const std::string& platform) {
  const PathPlace place = PlaceOf(*this, which, platform);
  if (!place.name.empty()) WriteRegString(RegRoot::CurrentUser, place.key, place.name, path);
}

LibraryPathChange TComponentInstall::AddToLibraryPath(LibraryPath which, const std::string& dirText,
                                                      const std::function<void(const std::string&)>& beforeWrite,
                                                      const std::string& platform) {
  std::string dir = dirText;
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  // The C++ paths key is the IDE's: an IDE without it (no C++ personality) gets none.
  if (which == LibraryPath::Include && !HasIncludePath(platform)) return LibraryPathChange::NoKey;
  const PathPlace place = PlaceOf(*this, which, platform);
  // Wide, with its kind: entries the code page cannot spell stay as the IDE wrote them.
  RegWideText current =
      place.name.empty() ? RegWideText() : TryReadRegWide(RegRoot::CurrentUser, place.key, place.name);
  // Writing back what could not be read would drop the IDE's own entries.
  if (!current.readable()) return LibraryPathChange::Unreadable;
  std::vector<std::wstring> items = SplitWidePathList(current.text);
  const std::wstring entry = AnsiToWide(dir);
  for (const std::wstring& item : items)
    if (SameTextAscii(item, entry)) return LibraryPathChange::Present;
  items.push_back(entry);
  if (beforeWrite) beforeWrite(dir);
  if (!place.name.empty())
    WriteRegWide(RegRoot::CurrentUser, place.key, place.name, JoinWidePathList(items), current.type);
  return LibraryPathChange::Added;
}

bool TComponentInstall::RemoveFromLibraryPath(LibraryPath which, const std::vector<std::string>& entries,
                                              const std::string& platform) {
  std::vector<std::wstring> mine;
  for (const std::string& entry : entries)
    if (!entry.empty()) mine.push_back(AnsiToWide(entry));
  // A log that names no entry leaves the IDE's path as the IDE wrote it.
  if (mine.empty()) return false;
  const PathPlace place = PlaceOf(*this, which, platform);
  if (place.name.empty()) return false;
  RegWideText current = TryReadRegWide(RegRoot::CurrentUser, place.key, place.name);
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
  if (removed) WriteRegWide(RegRoot::CurrentUser, place.key, place.name, JoinWidePathList(items), current.type);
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
