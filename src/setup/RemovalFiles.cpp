#include "RemovalFiles.h"

#include <shellapi.h>

#include "AnsiText.h"
#include "FileCopy.h"
#include "PathList.h"
#include "UniqueHandle.h"

namespace {

bool IsInstalledSourceFile(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t slash = path.find_last_of("\\/:");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string extension = LowerAscii(path.substr(dot));
  return extension == ".pas" || extension == ".dfm" || extension == ".inc" || extension == ".dpr";
}

bool IsBelow(const std::string& path, const std::string& folder) {
  return !folder.empty() && UpperAscii(path).compare(0, folder.size(), UpperAscii(folder)) == 0;
}

// "*" and "?" against the whole name, ignoring the case of a to z.
bool WildcardMatch(const char* name, const char* mask) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*mask == '*') {
      star = mask++;
      resume = name;
    } else if (*mask == '?' || (*mask && UpperAsciiChar(*mask) == UpperAsciiChar(*name))) {
      ++mask;
      ++name;
    } else if (star) {
      mask = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*mask == '*') ++mask;
  return *mask == '\0';
}

}  // namespace

bool MaskMatchesLongName(const std::string& name, const std::string& mask) {
  if (WildcardMatch(name.c_str(), mask.c_str())) return true;
  // "*.*" and "Name.*" also take names without an extension, as the system's search does.
  return EndsWithAscii(mask, ".*") && name.find('.') == std::string::npos &&
         WildcardMatch((name + ".").c_str(), mask.c_str());
}

bool SendToRecycleBin(const std::string& path, HWND owner) {
  std::string from = path;
  from.push_back('\0');  // the list ends with a second NUL after the name's own
  SHFILEOPSTRUCTA operation = {};
  operation.hwnd = owner;
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  return SHFileOperationA(&operation) == 0;
}

bool DeleteOrRecycle(const std::string& path, const std::string& setupDir,
                     const std::string& loggedSetupDir, int32_t& recycledCount) {
  if (IsBelow(path, setupDir) || IsBelow(path, loggedSetupDir)) return true;
  if (IsInstalledSourceFile(path) && LastWriteTimeOfDay(path) != 0 && SendToRecycleBin(path)) {
    ++recycledCount;
    return true;
  }
  return DeleteFileA(path.c_str()) != 0;
}

std::vector<std::string> FindLibraryFiles(const std::string& dir, const std::string& mask) {
  std::vector<std::string> found;
  if (dir.empty() || mask.empty()) return found;
  const std::string folder = AddBackslash(dir);
  WIN32_FIND_DATAA entry;
  UniqueFind find(FindFirstFileExA((folder + mask).c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0));
  if (!find) return found;
  const DWORD excluded = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    std::string name = entry.cFileName;
    if (name.empty() || name[0] == '.' || (entry.dwFileAttributes & excluded)) continue;
    // The search also matches generated short names: "*.dcu" finds "Grid.dcuold" through
    // "GRID~1.DCU". Only the name itself may match.
    if (!MaskMatchesLongName(name, mask)) continue;
    found.push_back(folder + name);
  } while (FindNextFileA(find.get(), &entry));
  return found;
}
