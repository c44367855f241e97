#include "RemovalFiles.h"

#include "AnsiText.h"
#include "FileCopy.h"
#include "PathList.h"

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

bool DeleteOrRecycle(const std::string& path, const std::string& setupDir,
                     const std::string& loggedSetupDir, int32_t& recycledCount) {
  FileRemoval result = RemoveInstalledFile(path, setupDir, loggedSetupDir, recycledCount);
  return result != FileRemoval::Kept && result != FileRemoval::Failed;
}
