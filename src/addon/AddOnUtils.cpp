/*
 * Finds the running program's folder, computed once per process, and the Windows directory,
 * growing the buffer until the whole path fits.
 */
#include "AddOnUtils.h"

#include <windows.h>

#include <vector>

std::string GetSetupDir() {
  static const std::string dir = ExtractFilePath(ModulePath());
  return dir;
}

std::string GetWindowsDir() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    UINT length = GetWindowsDirectoryA(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length == 0) return std::string();
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(length + 1);  // the answer is the size needed
  }
}
