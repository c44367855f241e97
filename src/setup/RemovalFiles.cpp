#include "RemovalFiles.h"

#include <shellapi.h>

#include <optional>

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

namespace {

// The items in the recycle bin of the drive that holds path; nothing when that drive has none.
std::optional<int64_t> RecycleBinItems(const std::string& path) {
  std::string root = path.substr(0, 3);  // "C:\"
  if (root.size() != 3 || root[1] != ':' || root[2] != '\\') return std::nullopt;
  SHQUERYRBINFO info = {};
  info.cbSize = sizeof info;
  if (FAILED(SHQueryRecycleBinA(root.c_str(), &info))) return std::nullopt;
  return static_cast<int64_t>(info.i64NumItems);
}

// A second name for the file's data beside it, so that it can be put back if the shell deletes
// it outright: a hard link, or a copy where the drive has none.
bool KeepSecondName(const std::string& path, const std::string& spare) {
  // A file of that name is never replaced: without a second name the file simply stays.
  if (GetFileAttributesA(spare.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  if (CreateHardLinkA(spare.c_str(), path.c_str(), nullptr)) return true;
  return CopyFileA(path.c_str(), spare.c_str(), TRUE) != 0;
}

}  // namespace

bool RecycleOrKeep(const std::string& path) {
  std::optional<int64_t> before = RecycleBinItems(path);
  if (!before) return false;  // a drive without a bin: the shell would delete outright
  const std::string spare = path + ".setup-keep";
  if (!KeepSecondName(path, spare)) return false;
  SendToRecycleBin(path);
  bool gone = GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
  // The bin must hold one more item: otherwise the shell deleted the file outright.
  std::optional<int64_t> after = RecycleBinItems(path);
  bool arrived = gone && after && *after > *before;
  if (!(gone && !arrived && MoveFileA(spare.c_str(), path.c_str()))) {
    SetFileAttributesA(spare.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(spare.c_str());
  }
  return arrived;
}

FileRemoval RemoveInstalledFile(const std::string& path, const std::string& setupDir,
                                const std::string& loggedSetupDir, int32_t& recycledCount) {
  if (IsBelow(path, setupDir) || IsBelow(path, loggedSetupDir)) return FileRemoval::Protected;
  if (IsInstalledSourceFile(path) && LastWriteTimeOfDay(path) != 0) {
    // Saved since the installation: the user's work goes to the bin or stays, never lost.
    if (RecycleOrKeep(path)) {
      ++recycledCount;
      return FileRemoval::Recycled;
    }
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return FileRemoval::Kept;
  }
  return DeleteFileA(path.c_str()) ? FileRemoval::Deleted : FileRemoval::Failed;
}

bool DeleteOrRecycle(const std::string& path, const std::string& setupDir,
                     const std::string& loggedSetupDir, int32_t& recycledCount) {
  FileRemoval result = RemoveInstalledFile(path, setupDir, loggedSetupDir, recycledCount);
  return result != FileRemoval::Kept && result != FileRemoval::Failed;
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
