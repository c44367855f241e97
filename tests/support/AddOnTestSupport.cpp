/*
 * Turns a local calendar time into the two forms the add-on tests compare against: a file's
 * last-write time set on disk, after converting local time to UTC, and the packed DOS date-time
 * value.
 */
#include "AddOnTestSupport.h"

#include <windows.h>

#include "UniqueHandle.h"

namespace {
SYSTEMTIME LocalTime(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  return time;
}
}  // namespace

bool SetLocalWriteTime(const std::string& path, int year, int month, int day, int hour, int minute,
                       int second) {
  SYSTEMTIME time = LocalTime(year, month, day, hour, minute, second);
  FILETIME local;
  FILETIME utc;
  // Either conversion fails on a field out of range, such as month 13, and then the file is not
  // opened or changed.
  if (!SystemTimeToFileTime(&time, &local) || !LocalFileTimeToFileTime(&local, &utc)) return false;
  // FILE_FLAG_BACKUP_SEMANTICS lets the handle open a folder as well as a file, and
  // FILE_WRITE_ATTRIBUTES is all that SetFileTime needs.
  UniqueFile file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file && SetFileTime(file.get(), nullptr, nullptr, &utc);
}

int32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
  uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  // Seconds are stored halved, so 47 and 46 pack alike, for example 10:30:47 gives
  // (10<<11)|(30<<5)|23.
  uint32_t time = static_cast<uint32_t>((hour << 11) | (minute << 5) | (second / 2));
  return static_cast<int32_t>((date << 16) | time);
}
