/*
 * Decides which paths read back from logs and settings may be deleted, by comparing their text
 * with the full form that GetFullPathNameA gives. PathRootLength recognizes the two accepted
 * roots, a drive and a UNC share, and every check here treats a path it rejects as not full.
 * IsOwnFullPath requires a path to be written as its own full form. RemovalFolders and
 * IsRemovableBelow apply that rule to a removal's folders and files. IsProtectedPath vetoes
 * system, shared and profile folders whatever a log says, and SystemProtectedFolders fills that
 * veto list from the shell, the environment and the Windows folder calls.
 */
#include "TrustedPaths.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>

#include "AnsiText.h"
#include "FileSystem.h"
#include "PathList.h"

namespace {

// The full form of path, or empty when the system cannot make one.
std::string FullPath(const std::string& path) {
  // The buffer is twice MAX_PATH. A result that would not fit comes back as the needed size, at
  // least the buffer's, and counts as no full form.
  char buffer[MAX_PATH * 2];
  DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  if (length == 0 || length >= sizeof buffer) return "";
  return std::string(buffer, length);
}

}  // namespace

size_t PathRootLength(const std::string& path) {
  // Only A to Z count as drive letters. An empty path fails both tests and gives 0.
  char drive = UpperAsciiChar(path.empty() ? '\0' : path[0]);
  if (path.size() >= 3 && drive >= 'A' && drive <= 'Z' && path[1] == ':' && path[2] == '\\') return 3;
  if (path.compare(0, 2, "\\\\") != 0) return 0;
  // "\\server\share\": both names present; "\\?\" and "\\.\" reach devices, not shares.
  const size_t serverEnd = path.find('\\', 2);
  // serverEnd == 2 rejects an empty server name, as in three leading backslashes.
  if (serverEnd == std::string::npos || serverEnd == 2) return 0;
  const std::string server = path.substr(2, serverEnd - 2);
  if (server == "?" || server == ".") return 0;
  const size_t shareEnd = path.find('\\', serverEnd + 1);
  // A missing or empty share name gives 0, so a share without its final "\" is no root. For
  // "\\srv\tools\x" the result is 12.
  if (shareEnd == std::string::npos || shareEnd == serverEnd + 1) return 0;
  return shareEnd + 1;
}

std::string FullPathName(const std::string& path) { return path.empty() ? std::string() : FullPath(path); }

bool IsDeviceName(const std::string& part) {
  // Only the part before the first dot counts, with trailing blanks dropped, so "NUL .txt" is NUL.
  // COM and LPT take exactly one digit from 1 to 9.
  std::string name = UpperAscii(part.substr(0, part.find('.')));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" || name == "CONOUT$")
    return true;
  return name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) && name[3] >= '1' &&
         name[3] <= '9';
}

bool IsSamePath(const std::string& a, const std::string& b) {
  const std::string fullA = FullPath(a);
  // A path without a full form is never the same as anything, so two empty strings compare false.
  return !fullA.empty() && SameTextAscii(fullA, FullPath(b));
}

bool NamesSamePath(const std::vector<std::string>& paths, const std::string& path) {
  return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return IsSamePath(p, path); });
}

std::string FullFormOf(const std::string& path) {
  const std::string full = FullPathName(path);
  return full.empty() ? path : full;
}

bool IsBelowFolder(const std::string& path, const std::string& folder) {
  // Both paths must start with a full root, and the folder may hold no wildcards, before
  // GetFullPathNameA resolves ".." and doubled backslashes.
  if (!PathRootLength(folder) || !PathRootLength(path) || folder.find_first_of("*?") != std::string::npos) return false;
  std::string fullFolder = FullPath(folder);
  std::string fullPath = FullPath(path);
  // Checked again on the resolved forms, since FullPath returns empty when the system cannot make
  // one.
  if (!PathRootLength(fullFolder) || !PathRootLength(fullPath)) return false;
  // The added "\" keeps "C:\IDE\Binaries" from matching the folder "C:\IDE\Bin".
  fullFolder = AddBackslash(fullFolder);
  if (fullFolder.size() <= PathRootLength(fullFolder)) return false;  // "C:\": the whole drive
  // The path must be strictly longer, so the folder does not lie below itself.
  return fullPath.size() > fullFolder.size() && StartsWithAscii(fullPath, fullFolder);
}

bool IsOwnFullPath(std::string path) {
  const size_t root = PathRootLength(path);
  // One trailing "\" is dropped before the checks, but a root keeps its own.
  if (path.size() > root && path.back() == '\\') path.pop_back();
  if (!root || path.size() <= root) return false;
  // Wildcards, stream suffixes and forms the system would rewrite; a share has no drive colon.
  if (path.find_first_of("*?\"<>|/", 0) != std::string::npos || path.find(':', root == 3 ? 2 : 0) != std::string::npos)
    return false;
  // Walks each part between backslashes from the root to the end. An empty part from a doubled "\"
  // passes here and is handled by the comparison below.
  for (size_t start = root; start <= path.size();) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "." || part == ".." || IsDeviceName(part)) return false;
    start = end + 1;
  }
  // Whatever the system would make of it must be the path itself (trailing dots and blanks);
  // a doubled "\" (a root stored with its "\" and joined with another) is one.
  std::string single = path.substr(0, root);
  // Collapses each run of backslashes after the root into one, so "C:\A\\B" becomes "C:\A\B". That
  // form must equal the full form, so a trailing dot or blank, which the full form drops, fails.
  for (char c : path.substr(root))
    if (c != '\\' || single.back() != '\\') single += c;
  return SameTextAscii(FullPath(path), single);
}

std::vector<std::string> RemovalFolders(const std::vector<std::string>& folders) {
  std::vector<std::string> prepared;
  for (const std::string& folder : folders) {
    // A folder not written in its own full form is dropped, so a logged
    // "C:\Comps\Demos\..\..\Windows" cannot widen the removal.
    if (!IsOwnFullPath(folder)) continue;
    std::string full = FullPath(folder);
    if (!PathRootLength(full)) continue;
    // The trailing "\" makes the prefix test in IsRemovableBelow stop at a part boundary.
    full = AddBackslash(full);
    // "C:\" or "\\server\share\": the whole drive names no folder
    if (full.size() > PathRootLength(full)) prepared.push_back(full);
  }
  return prepared;
}

bool IsRemovableBelow(const std::string& path, const std::vector<std::string>& removalFolders) {
  // A trailing "\" names a folder, not a file, and is refused here because IsOwnFullPath would
  // accept it.
  if (path.empty() || path.back() == '\\' || !IsOwnFullPath(path)) return false;
  const std::string full = FullPath(path);
  if (!PathRootLength(full)) return false;
  for (const std::string& folder : removalFolders)
    if (full.size() > folder.size() && StartsWithAscii(full, folder)) return true;
  return false;
}

std::string RecordedFolderOf(const std::string& path, const std::vector<std::string>& removalFolders) {
  // The added "\" lets a path that is itself a recorded folder match that folder, as well as paths
  // below it.
  const std::string full = AddBackslash(FullPathName(path));
  std::string outermost;
  for (const std::string& folder : removalFolders)
    if (StartsWithAscii(full, folder) && (outermost.empty() || folder.size() < outermost.size())) outermost = folder;
  return outermost;
}

bool IsRemovableLoggedFile(const std::string& path, const std::vector<std::string>& folders) {
  return IsRemovableBelow(path, RemovalFolders(folders));
}

bool IsSpecificFileMask(const std::string& mask) {
  if (!IsBareFileName(mask)) return false;
  size_t dot = mask.rfind('.');
  // rfind returning npos makes the whole mask the name, so a mask without an extension counts. A
  // name that is empty or made only of "*" and "?", as in "*.dcu" or ".dcu", is refused.
  std::string name = mask.substr(0, dot);
  return name.find_first_not_of("*?") != std::string::npos;
}

bool IsHelpFileName(const std::string& name) {
  if (!IsBareFileName(name) || name.find_first_of("*?") != std::string::npos) return false;
  size_t dot = name.rfind('.');
  // The last dot needs characters on both sides, so ".hlp" and "Grid." are refused.
  return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

namespace {

// The folder that holds path, in full form without its trailing "\"; empty for a root.
std::string ParentOf(const std::string& full) {
  const size_t root = PathRootLength(full);
  const size_t slash = full.rfind('\\');
  // Returns empty for a root and for anything directly in a root: in "C:\Comps" the last "\" is at
  // 2, below the root length of 3.
  if (!root || full.size() <= root || slash == std::string::npos || slash < root) return "";
  return full.substr(0, slash < root ? root : slash);
}

// Full form without a trailing "\" (a root keeps its own); empty when there is none.
std::string FullFolder(const std::string& path) {
  std::string full = FullPathName(path);
  if (!PathRootLength(full)) return "";
  while (full.size() > PathRootLength(full) && full.back() == '\\') full.pop_back();
  return full;
}

bool IsAtOrBelow(const std::string& full, const std::string& folder) {
  const std::string fullFolder = FullFolder(folder);
  // The path must equal the folder or start with it plus "\", so "C:\WindowsApps" is not at or
  // below "C:\Windows".
  return !fullFolder.empty() && (SameTextAscii(full, fullFolder) || StartsWithAscii(full, AddBackslash(fullFolder)));
}

bool IsStrictlyBelow(const std::string& full, const std::string& folder) {
  const std::string fullFolder = FullFolder(folder);
  // The IDE folder itself is not strictly below itself, so it stays protected when it lies inside
  // a shared folder.
  return !fullFolder.empty() && full.size() > AddBackslash(fullFolder).size() &&
         StartsWithAscii(full, AddBackslash(fullFolder));
}

bool IsSameFolder(const std::string& full, const std::string& folder) {
  const std::string fullFolder = FullFolder(folder);
  return !fullFolder.empty() && SameTextAscii(full, fullFolder);
}

}  // namespace

bool IsProtectedPath(const std::string& path, const ProtectedFolders& floor, bool isFolder) {
  // Only a path in full names a place; anything else would be taken relative to the current one.
  if (!PathRootLength(path)) return true;
  // Resolves ".." before any comparison, so "C:\Comps\..\Windows\win.ini" is judged as
  // "C:\Windows\win.ini".
  const std::string full = FullFolder(path);
  if (full.empty()) return true;
  const size_t root = PathRootLength(full);
  if (full.size() <= root) return true;  // a drive or share root itself
  const std::string parent = ParentOf(full);
  // The parent is empty for anything directly in a root, and 0 is at most root. A folder there is
  // allowed.
  if (!isFolder && parent.size() <= root) return true;  // a file directly in a root
  for (const std::string& folder : floor.system)
    if (IsAtOrBelow(full, folder)) return true;
  // Each shared folder containing the path protects it, unless the path lies strictly inside one
  // of the IDE folders.
  for (const std::string& folder : floor.shared) {
    if (!IsAtOrBelow(full, folder)) continue;
    bool insideIde = false;
    for (const std::string& ideFolder : floor.ideFolders) insideIde = insideIde || IsStrictlyBelow(full, ideFolder);
    if (!insideIde) return true;
  }
  // Without a known profiles folder, the profile rules are skipped and the path is allowed.
  if (floor.profiles.empty()) return false;
  // The profiles folder and each profile's root stay; so does a file directly in either.
  if (IsSameFolder(full, floor.profiles) || IsSameFolder(parent, floor.profiles)) return true;
  // A file two levels below the profiles folder, directly in a profile's root, is protected; a
  // folder there is not.
  return !isFolder && IsSameFolder(ParentOf(parent), floor.profiles);
}

namespace {

std::string ShellFolder(int csidl) {
  char buffer[MAX_PATH] = {};
  // Gives an empty string on failure, and AddKnown then drops it.
  return SUCCEEDED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer)) ? std::string(buffer)
                                                                                          : std::string();
}

std::string EnvironmentFolder(const char* name) {
  char buffer[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
  // A length at or above the buffer's size is the size needed, not a copy, and gives empty.
  return length && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

template <typename Call>
std::string SystemFolder(Call call) {
  char buffer[MAX_PATH] = {};
  // Serves any Windows folder call taking a buffer and its size. A return of 0, as from
  // GetSystemWow64DirectoryA where there is no such folder, gives empty.
  UINT length = call(buffer, MAX_PATH);
  return length && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

void AddKnown(std::vector<std::string>& folders, const std::string& folder) {
  // Only folders with a rooted full form are kept, so an unset variable or failed call adds
  // nothing. A kept folder is stored as given.
  if (!FullFolder(folder).empty()) folders.push_back(folder);
}

}  // namespace

ProtectedFolders SystemProtectedFolders(std::vector<std::string> ideFolders) {
  ProtectedFolders floor;
  AddKnown(floor.system, SystemFolder(GetWindowsDirectoryA));
  AddKnown(floor.system, SystemFolder(GetSystemDirectoryA));
  AddKnown(floor.system, SystemFolder(GetSystemWow64DirectoryA));
  AddKnown(floor.system, EnvironmentFolder("SystemRoot"));
  // A 32-bit program is shown "Program Files (x86)" under both names; the 64-bit one's is in
  // the environment.
  AddKnown(floor.shared, ShellFolder(CSIDL_PROGRAM_FILES));
  AddKnown(floor.shared, ShellFolder(CSIDL_PROGRAM_FILESX86));
  AddKnown(floor.shared, EnvironmentFolder("ProgramW6432"));
  AddKnown(floor.shared, ShellFolder(CSIDL_COMMON_APPDATA));
  // The profiles folder is the parent of the current user's profile. If the profile cannot be
  // found, ParentOf gives empty and the profile rules are off.
  const std::string profile = FullFolder(ShellFolder(CSIDL_PROFILE));
  floor.profiles = ParentOf(profile);
  floor.ideFolders = std::move(ideFolders);
  return floor;
}
