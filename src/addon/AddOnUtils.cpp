#include "AddOnUtils.h"

#include "FileSystem.h"

#include <windows.h>

#include <vector>

namespace {

std::string ModulePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::string();
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);  // truncated: the path is longer than the buffer
  }
}

}  // namespace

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
