#include "RemovalFiles.h"

#include "AnsiText.h"
#include "FileCopy.h"
#include "PathList.h"

namespace {

// The kinds of file a user edits: sources (Delphi and C++), project files and texts.
bool IsInstalledSourceFile(const std::string& path) {
  static const char* const kEditable[] = {".pas", ".dfm",  ".inc",  ".dpr",    ".cpp", ".c",   ".h",
                                          ".hpp", ".dpk",  ".dproj", ".cbproj", ".bpr", ".bpk", ".txt"};
  size_t dot = path.rfind('.');
  size_t slash = path.find_last_of("\\/:");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  const std::string extension = LowerAscii(path.substr(dot));
  for (const char* editable : kEditable)
    if (extension == editable) return true;
  return false;
}

bool IsBelow(const std::string& path, const std::string& folder) {
  return !folder.empty() && UpperAscii(path).compare(0, folder.size(), UpperAscii(folder)) == 0;
}

}  // namespace

FileRemoval RemoveInstalledFile(const std::string& path, const std::string& setupDir,
                                const std::string& loggedSetupDir, int32_t& recycledCount, Disk& disk) {
  if (IsBelow(path, setupDir) || IsBelow(path, loggedSetupDir)) return FileRemoval::Protected;
  if (IsInstalledSourceFile(path) && disk.TimeOfDay(path) != 0) {
    // Saved since the installation: the user's work goes to the bin or stays, never lost.
    if (disk.Recycle(path)) {
      ++recycledCount;
      return FileRemoval::Recycled;
    }
    if (disk.Attributes(path) != INVALID_FILE_ATTRIBUTES) return FileRemoval::Kept;
  }
  return disk.RemoveFile(path) ? FileRemoval::Deleted : FileRemoval::Failed;
}

