/*
 * Thin wrappers over the Windows ANSI file calls: path parts cut at the last "\" or ":", existence
 * checks through attributes, folder creation handed to a SystemDisk, file ages as local DOS
 * date-times, and the program path, temporary folder and error texts read into buffers sized to
 * the answer. The functions keep no state and may be called in any order.
 */
#include "FileSystem.h"

#include <windows.h>

#include "AnsiText.h"
#include "Disk.h"
#include "PathList.h"
#include "UniqueHandle.h"

#include <vector>

namespace {
// ":" counts as a delimiter, so a drive-relative "C:a.pas" splits into "C:" and "a.pas"; "/" is
// not a delimiter here.
size_t LastDelimiter(const std::string& path) { return path.find_last_of("\\:"); }
}  // namespace

std::string ExtractFilePath(const std::string& path) {
  size_t at = LastDelimiter(path);
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string ExtractFileName(const std::string& path) {
  size_t at = LastDelimiter(path);
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string ExtractFileExt(const std::string& path) {
  std::string name = ExtractFileName(path);
  // Searched in the name part only: "C:\v1.2\readme" has no extension, while ".gitignore" is all
  // extension.
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool IsFile(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsBareFileName(const std::string& name) {
  // Any "..", even inside "a..b", refuses the name.
  return !name.empty() && name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
}

bool IsAbsoluteFolder(const std::string& path) {
  // "C:\" is the shortest drive form; "C:x" is relative to that drive's current folder and fails
  // both tests.
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return true;
  return path.size() > 2 && path[0] == '\\' && path[1] == '\\';
}

bool IsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const std::string& dir) {
  SystemDisk disk;
  return disk.MakeFolders(dir);
}

// Local time by the rule of the time's own date: FileTimeToLocalFileTime would take today's
// offset, and a time taken in winter would read an hour off in summer.
bool LocalDosDateTime(const FILETIME& utc, uint16_t* date, uint16_t* time) {
  SYSTEMTIME universal;
  SYSTEMTIME local;
  FILETIME localTime;
  // Each step can fail and ends the chain with false; the last one fails for a local time outside
  // the DOS range.
  return FileTimeToSystemTime(&utc, &universal) && SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local) &&
         SystemTimeToFileTime(&local, &localTime) && FileTimeToDosDateTime(&localTime, date, time);
}

int32_t FileAge(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  uint16_t date = 0;
  uint16_t time = 0;
  if (!LocalDosDateTime(data.ftLastWriteTime, &date, &time)) return -1;
  // The date word decides the order first, and the time word only breaks ties within one day.
  return static_cast<int32_t>((static_cast<uint32_t>(date) << 16) | time);
}

std::string SystemErrorText(unsigned long error) {
  char* buffer = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its pointer
  // through the address passed as the buffer argument, hence the cast; LocalFree below releases
  // it.
  DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  // When the system has no text, error 1234 reads "Error 1234.".
  std::string text = length ? Trim(std::string(buffer, length)) : "Error " + std::to_string(error) + ".";
  LocalFree(buffer);
  return text;
}

std::string ModulePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    DWORD length = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::string();
    // A length equal to the buffer size means the path was cut; only a shorter one is whole. The
    // buffer grows 260, 520, 1040 until the path fits.
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);  // truncated: the path is longer than the buffer
  }
}

std::string UserTempFolder() {
  char buffer[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(MAX_PATH + 1, buffer);
  // GetTempPathA answers the size it needs when the buffer is too small, so a length above
  // MAX_PATH means nothing usable was copied.
  return length && length <= MAX_PATH ? AddBackslash(std::string(buffer, length)) : std::string();
}
