#include "TrustedPaths.h"

#include <windows.h>

#include "AnsiText.h"
#include "FileSystem.h"
#include "PathList.h"

namespace {

// The full form of path, or empty when the system cannot make one.
std::string FullPath(const std::string& path) {
  char buffer[MAX_PATH * 2];
  DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  if (length == 0 || length >= sizeof buffer) return "";
  return std::string(buffer, length);
}

// "C:\..." with a letter a to z: a local path, or a mapped drive.
bool IsDriveRooted(const std::string& path) {
  char drive = UpperAsciiChar(path.empty() ? '\0' : path[0]);
  return path.size() >= 3 && drive >= 'A' && drive <= 'Z' && path[1] == ':' && path[2] == '\\';
}

}  // namespace

bool IsDeviceName(const std::string& part) {
  std::string name = UpperAscii(part.substr(0, part.find('.')));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name == "CON" || name == "PRN" || name == "AUX" || name == "NUL" || name == "CONIN$" || name == "CONOUT$")
    return true;
  return name.size() == 4 && (name.compare(0, 3, "COM") == 0 || name.compare(0, 3, "LPT") == 0) && name[3] >= '1' &&
         name[3] <= '9';
}

bool IsSamePath(const std::string& a, const std::string& b) {
  const std::string fullA = FullPath(a);
  return !fullA.empty() && SameTextAscii(fullA, FullPath(b));
}

bool IsBelowFolder(const std::string& path, const std::string& folder) {
  if (!IsDriveRooted(folder) || !IsDriveRooted(path) || folder.find_first_of("*?") != std::string::npos) return false;
  std::string fullFolder = FullPath(folder);
  std::string fullPath = FullPath(path);
  if (!IsDriveRooted(fullFolder) || !IsDriveRooted(fullPath)) return false;
  fullFolder = AddBackslash(fullFolder);
  if (fullFolder.size() <= 3) return false;  // "C:\": the whole drive
  return fullPath.size() > fullFolder.size() && StartsWithAscii(fullPath, fullFolder);
}

bool IsOwnFullForm(std::string path) {
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  if (!IsDriveRooted(path) || path.size() == 3) return false;
  // Wildcards, stream suffixes and forms the system would rewrite.
  if (path.find_first_of("*?\"<>|/", 0) != std::string::npos || path.find(':', 2) != std::string::npos) return false;
  for (size_t start = 3; start <= path.size();) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "." || part == ".." || IsDeviceName(part)) return false;
    start = end + 1;
  }
  // Whatever the system would make of it must be the path itself (trailing dots and blanks);
  // a doubled "\" (a root stored with its "\" and joined with another) is one.
  std::string single;
  for (char c : path)
    if (c != '\\' || single.empty() || single.back() != '\\') single += c;
  return SameTextAscii(FullPath(path), single);
}

std::vector<std::string> RemovalFolders(const std::vector<std::string>& folders) {
  std::vector<std::string> prepared;
  for (const std::string& folder : folders) {
    if (!IsOwnFullForm(folder)) continue;
    std::string full = FullPath(folder);
    if (!IsDriveRooted(full)) continue;
    full = AddBackslash(full);
    if (full.size() > 3) prepared.push_back(full);  // "C:\": the whole drive names no folder
  }
  return prepared;
}

bool IsRemovableBelow(const std::string& path, const std::vector<std::string>& removalFolders) {
  if (path.empty() || path.back() == '\\' || !IsOwnFullForm(path)) return false;
  const std::string full = FullPath(path);
  if (!IsDriveRooted(full)) return false;
  for (const std::string& folder : removalFolders)
    if (full.size() > folder.size() && StartsWithAscii(full, folder)) return true;
  return false;
}

bool IsRemovableLoggedFile(const std::string& path, const std::vector<std::string>& folders) {
  return IsRemovableBelow(path, RemovalFolders(folders));
}

bool IsSpecificFileMask(const std::string& mask) {
  if (!IsBareFileName(mask)) return false;
  size_t dot = mask.rfind('.');
  std::string name = mask.substr(0, dot);
  return name.find_first_not_of("*?") != std::string::npos;
}

bool IsHelpFileName(const std::string& name) {
  if (!IsBareFileName(name) || name.find_first_of("*?") != std::string::npos) return false;
  size_t dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}
