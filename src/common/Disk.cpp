#include "Disk.h"

#include <shellapi.h>
#include <wchar.h>

#include <functional>
#include <optional>

#include "AnsiText.h"
#include "FileSystem.h"
#include "PathList.h"
#include "TextFile.h"
#include "UniqueHandle.h"

bool Disk::IsFile(const std::string& path) {
  DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Disk::IsDirectory(const std::string& path) {
  DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<Disk::FolderEntry> Disk::ListFolder(const std::string& dir) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAW entry;
  UniqueFind find(FindFirstFileW((AnsiToWide(AddBackslash(dir)) + L"*").c_str(), &entry));
  if (!find) return entries;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") entries.push_back({name, entry.dwFileAttributes});
  } while (FindNextFileW(find.get(), &entry));
  return entries;
}

bool Disk::IsLinkBelow(const std::string& folder, const std::string& path) {
  const std::string base = AddBackslash(folder);
  if (!StartsWithAscii(path, base)) return false;
  std::string walked = base;
  for (size_t start = base.size(); start < path.size();) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    walked += path.substr(start, end - start);
    const DWORD attributes = Attributes(walked);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
    walked += '\\';
    start = end + 1;
  }
  return false;
}

bool Disk::MakeFolders(const std::string& dir) {
  std::string path = dir;
  while (path.size() > 1 && path.back() == '\\') path.pop_back();
  if (path.empty()) return false;
  if (IsDirectory(path)) return true;
  std::string parent = ExtractFilePath(path);
  // Stop at a drive ("C:\") or a share root; those cannot be created.
  if (!parent.empty() && parent.size() < path.size() && parent.size() > 3) MakeFolders(parent);
  return MakeFolder(path) || IsDirectory(path);
}

DWORD Disk::CreateFileFrom(const std::string&, ByteSource&, DWORD, const FILETIME&) {
  return ERROR_NOT_SUPPORTED;
}

DWORD SystemDisk::Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

uint16_t SystemDisk::TimeOfDay(const std::string& path) { return LastWriteTimeOfDay(path); }

bool SystemDisk::ReadText(const std::string& path, std::string* content) {
  return ReadWholeFile(path, content, nullptr);
}

std::vector<std::string> SystemDisk::FindFiles(const std::string& dir, const std::string& mask) {
  return FindLibraryFiles(dir, mask);
}

bool SystemDisk::MakeFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

bool SystemDisk::RemoveFolder(const std::string& path) { return RemoveDirectoryA(path.c_str()) != 0; }

DWORD SystemDisk::CopyFileIn(const std::string& source, const std::string& dest, DWORD sourceAttributes,
                             const FILETIME& sourceWriteTime) {
  return CopyInstalledFile(source, dest, sourceAttributes, sourceWriteTime, buffer_);
}

bool SystemDisk::RemoveFile(const std::string& path, bool clearAttributes) {
  if (clearAttributes) SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileA(path.c_str()) != 0;
}

bool SystemDisk::Recycle(const std::string& path) { return RecycleOrKeep(path); }

bool SystemDisk::WriteText(const std::string& path, const std::string& content) {
  return WriteFileSafely(path, content);
}

DWORD SystemDisk::CreateFileFrom(const std::string& path, ByteSource& content, DWORD attributes,
                                 const FILETIME& writeTime) {
  return WriteNewFile(path, content, attributes, writeTime, buffer_);
}

bool SystemDisk::IsLinkBelow(const std::string& folder, const std::string& path) {
  return Disk::IsLinkBelow(folder, path) || ResolvesElsewhere(folder, path);
}

namespace {

// Large enough that most library files are read in one call.
constexpr size_t kCopyBufferSize = 1 << 20;

bool MidnightOfDosDate(WORD date, FILETIME* utc) {
  FILETIME localTime;
  SYSTEMTIME local;
  SYSTEMTIME universal;
  return DosDateTimeToFileTime(date, 0, &localTime) && FileTimeToSystemTime(&localTime, &local) &&
         TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) && SystemTimeToFileTime(&universal, utc);
}

// The copy's write time and attributes in one call on the handle that wrote it, where Windows
// has that call (Vista on); false where it has not, and the caller sets them the older way.
bool SetTimeAndAttributes(HANDLE file, const FILETIME& writeTime, DWORD attributes) {
  using SetInfo = BOOL(WINAPI*)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
  static const SetInfo setInfo = reinterpret_cast<SetInfo>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetFileInformationByHandle")));
  if (!setInfo) return false;
  FILE_BASIC_INFO info = {};
  info.LastWriteTime.LowPart = writeTime.dwLowDateTime;
  info.LastWriteTime.HighPart = static_cast<LONG>(writeTime.dwHighDateTime);
  info.FileAttributes = attributes;
  setInfo(file, FileBasicInfo, &info, sizeof info);
  return true;
}

bool WriteAll(HANDLE file, const char* data, DWORD size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(file, data, size, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

// Opened without truncating, so that the file's own attributes can be checked first: a
// read-only destination refuses the copy (Wine lets an administrator write it regardless), a
// hidden or system one is replaced (CREATE_ALWAYS would refuse it on Windows). A link is opened
// as itself, not followed, and refuses the copy: it would write wherever it points.
UniqueFile OpenDestination(const std::string& dest, bool* existed) {
  UniqueFile out(CreateFileA(dest.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  *existed = out && GetLastError() == ERROR_ALREADY_EXISTS;
  if (!out || !*existed) return out;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(out.get(), &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
    out.reset();
    SetLastError(ERROR_ACCESS_DENIED);
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    out.reset();
    SetLastError(ERROR_CANT_ACCESS_FILE);
  }
  return out;
}

}  // namespace

uint16_t LastWriteTimeOfDay(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return 0;
  return InstalledTimeOfDay(data.ftLastWriteTime);
}

namespace {

// Whether utc falls on a local midnight (to the two-second grain of a DOS time) when local time
// is UTC less bias minutes.
bool IsMidnightAtBias(const FILETIME& utc, LONG bias) {
  constexpr int64_t kTicksPerMinute = 60LL * 10000000;
  constexpr int64_t kTicksPerDay = 24LL * 60 * kTicksPerMinute;
  constexpr int64_t kDosGrain = 2LL * 10000000;
  const int64_t ticks = static_cast<int64_t>((uint64_t(utc.dwHighDateTime) << 32) | utc.dwLowDateTime);
  const int64_t local = ticks - int64_t(bias) * kTicksPerMinute;
  return local >= 0 && local % kTicksPerDay < kDosGrain;
}

}  // namespace

uint16_t InstalledTimeOfDay(const FILETIME& writeTime) {
  WORD date = 0;
  WORD time = 0;
  if (!LocalDosDateTime(writeTime, &date, &time)) return 0;
  if (time == 0) return 0;
  // Installers that took the offset in force when they ran (earlier builds of this one too)
  // stamped the dates of the other half of the year an hour off: midnight under the zone's
  // standard or daylight offset is the installed mark as well.
  TIME_ZONE_INFORMATION zone = {};
  if (GetTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID &&
      (IsMidnightAtBias(writeTime, zone.Bias + zone.StandardBias) ||
       (zone.DaylightDate.wMonth != 0 && IsMidnightAtBias(writeTime, zone.Bias + zone.DaylightBias))))
    return 0;
  return time;
}

bool InstalledFileTime(const FILETIME& sourceTime, FILETIME* installedTime) {
  WORD date = 0;
  WORD time = 0;
  return LocalDosDateTime(sourceTime, &date, &time) && MidnightOfDosDate(date, installedTime);
}

InstalledStamp InstalledStampOf(DWORD sourceAttributes, const FILETIME& sourceWriteTime) {
  InstalledStamp stamp;
  stamp.attributes = sourceAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (!stamp.attributes) stamp.attributes = FILE_ATTRIBUTE_NORMAL;
  if (!InstalledFileTime(sourceWriteTime, &stamp.writeTime)) stamp.writeTime = sourceWriteTime;
  return stamp;
}

// One pass through two handles: the data, then the attributes and the installed-file time set
// on the handle that wrote it. Reopening the copy to set its time costs far more under Wine.
DWORD CopyInstalledFile(const std::string& source, const std::string& dest, DWORD sourceAttributes,
                        const FILETIME& sourceWriteTime, std::vector<char>& buffer) {
  UniqueFile in(CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!in) return GetLastError();
  bool existed = false;
  UniqueFile out = OpenDestination(dest, &existed);
  if (!out) return GetLastError();
  // A partial copy is no installed file; the error is taken before the clean-up changes it.
  auto discard = [&](DWORD error) {
    out.reset();
    DeleteFileA(dest.c_str());
    return error;
  };
  if (buffer.empty()) buffer.resize(kCopyBufferSize);
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) ||
        (read > 0 && !WriteAll(out.get(), buffer.data(), read)))
      return discard(GetLastError());
    if (read == 0) break;
  }
  // What is left of a longer file that was replaced.
  if (existed && !SetEndOfFile(out.get())) return discard(GetLastError());
  const InstalledStamp stamp = InstalledStampOf(sourceAttributes, sourceWriteTime);
  // As after a plain copy, a failure to set the time or the attributes leaves the copy valid.
  if (!SetTimeAndAttributes(out.get(), stamp.writeTime, stamp.attributes)) {
    SetFileTime(out.get(), nullptr, nullptr, &stamp.writeTime);
    out.reset();
    SetFileAttributesA(dest.c_str(), stamp.attributes);
  }
  return ERROR_SUCCESS;
}

DWORD WriteNewFile(const std::string& path, ByteSource& content, DWORD attributes, const FILETIME& writeTime,
                   std::vector<char>& buffer) {
  const DWORD kept = attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                   FILE_ATTRIBUTE_ARCHIVE);
  // The handle that creates a read-only file may still write it.
  UniqueFile out(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return GetLastError();
  auto discard = [&](DWORD error) {
    out.reset();
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    return error;
  };
  if (buffer.empty()) buffer.resize(kCopyBufferSize);
  for (;;) {
    size_t got = 0;
    if (!content.Read(buffer.data(), buffer.size(), &got)) return discard(ERROR_READ_FAULT);
    if (got == 0) break;
    if (!WriteAll(out.get(), buffer.data(), static_cast<DWORD>(got))) return discard(GetLastError());
  }
  if (!SetFileTime(out.get(), nullptr, nullptr, &writeTime)) return discard(GetLastError());
  return ERROR_SUCCESS;
}

namespace {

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

namespace {

// Where the file or folder really is, every link on the way resolved ("\\\\?\\C:\\..."); empty when it
// is not there or Windows cannot say (GetFinalPathNameByHandleW came with Vista).
std::wstring FinalPathOf(const std::string& path) {
  using FinalPath = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
  static const FinalPath finalPath = reinterpret_cast<FinalPath>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleW")));
  if (!finalPath) return {};
  // No access asked for: only the name is read. Folders open only with backup semantics.
  UniqueFile entry(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!entry) return {};
  std::wstring buffer(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = finalPath(entry.get(), &buffer[0], static_cast<DWORD>(buffer.size()), 0);
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length + 1);
  }
  return {};
}

}  // namespace

bool ResolvesElsewhere(const std::string& folder, const std::string& path) {
  const std::string base = AddBackslash(folder);
  if (path.size() <= base.size() || !StartsWithAscii(path, base)) return false;
  const std::wstring finalPath = FinalPathOf(path);
  if (finalPath.empty()) return false;
  std::wstring expected = FinalPathOf(folder);
  if (expected.empty()) return false;
  if (expected.back() != L'\\') expected += L'\\';
  expected += AnsiToWide(path.substr(base.size()));
  while (expected.size() > 1 && expected.back() == L'\\') expected.pop_back();
  return _wcsicmp(finalPath.c_str(), expected.c_str()) != 0;
}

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

bool HasRecycleBin(const std::string& path) { return RecycleBinItems(path).has_value(); }

bool RecycleOrKeep(const std::string& path) {
  return RecycleOrKeep(path, [](const std::string& file) { SendToRecycleBin(file); });
}

bool RecycleOrKeep(const std::string& path, const std::function<void(const std::string&)>& sendToBin) {
  std::optional<int64_t> before = RecycleBinItems(path);
  if (!before) return false;  // a drive without a bin: the shell would delete outright
  const std::string spare = RecycleSpareName(path);
  if (!KeepSecondName(path, spare)) return false;
  sendToBin(path);
  const DWORD attributes = GetFileAttributesA(path.c_str());
  bool gone = attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY);
  // The bin must hold one more item: otherwise the shell deleted the file outright.
  std::optional<int64_t> after = RecycleBinItems(path);
  bool arrived = gone && after && *after > *before;
  // Deleted outright and not put back (something took its name): the second name is all that
  // is left of the file, and it stays.
  if (gone && !arrived && !MoveFileA(spare.c_str(), path.c_str())) return false;
  if (!gone || arrived) {
    SetFileAttributesA(spare.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(spare.c_str());
  }
  return arrived;
}

std::string RecycleSpareName(const std::string& path) { return path + ".setup-keep"; }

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
