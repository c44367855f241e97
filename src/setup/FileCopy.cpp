#include "FileCopy.h"

#include <algorithm>

#include "AnsiText.h"
#include "FileSystem.h"
#include "MediumNames.h"
#include "PathList.h"
#include "UniqueHandle.h"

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

// The full form of a folder path without trailing separators, for comparing two spellings of
// one folder; empty when the system cannot make one.
std::string FullFolderPath(const std::string& path) {
  if (path.empty()) return {};
  char buffer[MAX_PATH * 2];
  DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  if (length == 0 || length >= sizeof buffer) return {};
  std::string full(buffer, length);
  while (full.size() > 3 && full.back() == '\\') full.pop_back();
  return full;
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
// hidden or system one is replaced (CREATE_ALWAYS would refuse it on Windows).
UniqueFile OpenDestination(const std::string& dest, bool* existed) {
  UniqueFile out(CreateFileA(dest.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  *existed = out && GetLastError() == ERROR_ALREADY_EXISTS;
  if (!out || !*existed) return out;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(out.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
    out.reset();
    SetLastError(ERROR_ACCESS_DENIED);
  }
  return out;
}

// Lists a folder with the wide functions: the ANSI ones would turn a name the code page lacks
// into a look-alike that may hold "\" or "/".
UniqueFind FindFirstEntry(const std::string& folder, WIN32_FIND_DATAW* entry) {
  return UniqueFind(FindFirstFileExW(AnsiToWide(AddBackslash(folder) + "*.*").c_str(),
                                     FindExInfoBasic, entry, FindExSearchNameMatch, nullptr, 0));
}

}  // namespace

uint16_t FileTimeOfDay(const std::string& path, bool reset) {
  if (!IsFile(path)) return 0;
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  if (!file) return 0;
  // Windows refuses to open a read-only file for writing; Wine lets an administrator do it.
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY))
    return 0;
  FILETIME written;
  WORD date = 0;
  WORD time = 0;
  if (!GetFileTime(file.get(), nullptr, nullptr, &written) ||
      !LocalDosDateTime(written, &date, &time))
    return 0;
  FILETIME midnight;
  if (reset && MidnightOfDosDate(date, &midnight))
    SetFileTime(file.get(), nullptr, nullptr, &midnight);
  return time;
}

uint16_t LastWriteTimeOfDay(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return 0;
  WORD date = 0;
  WORD time = 0;
  if (!LocalDosDateTime(data.ftLastWriteTime, &date, &time)) return 0;
  return time;
}

bool InstalledFileTime(const FILETIME& sourceTime, FILETIME* installedTime) {
  WORD date = 0;
  WORD time = 0;
  return LocalDosDateTime(sourceTime, &date, &time) && MidnightOfDosDate(date, installedTime);
}

int32_t CountFilesToCopy(const std::string& sourceDir) {
  const std::string source = AddBackslash(sourceDir);
  WIN32_FIND_DATAW entry;
  UniqueFind find = FindFirstEntry(source, &entry);
  if (!find) return 0;
  int32_t count = 0;
  do {
    if (entry.cFileName[0] == L'.' || entry.cFileName[0] == L'\0') continue;
    std::optional<std::string> name = ExactAnsiName(entry.cFileName);
    if (!name) continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!IsLinkedFolder(entry.dwFileAttributes)) count += CountFilesToCopy(source + *name);
    } else {
      ++count;
    }
  } while (FindNextFileW(find.get(), &entry));
  return count;
}

FileCopier::FileCopier(LogFunction log, ProgressFunction progress, FailFunction fail, KeepFunction keep)
    : log_(std::move(log)), progress_(std::move(progress)), fail_(std::move(fail)), keep_(std::move(keep)) {}

std::string PackageFolders::TargetDirFor(const std::string& dir, const std::string& fileName) const {
  size_t dot = fileName.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : LowerAscii(fileName.substr(dot));
  if ((extension == ".bpl" || extension == ".dpl") && !dplDir.empty()) return dplDir;
  if ((extension == ".dcp" || extension == ".bpi" || extension == ".lib") && !dcpDir.empty())
    return dcpDir;
  return dir;
}

bool FileCopier::CopyTree(const std::string& sourceDir, const std::string& targetDir,
                          const PackageFolders& packages, const std::vector<std::string>& skipFolders) {
  if (UpperAscii(sourceDir) == UpperAscii(targetDir)) return true;
  std::string fullSource = FullFolderPath(sourceDir);
  std::string fullTarget = FullFolderPath(targetDir);
  // Two spellings of one folder ("C:\Lib" and "c:\lib\") would copy every file onto itself.
  if (!fullSource.empty() && SameTextAscii(fullSource, fullTarget)) return true;
  treeTarget_ = targetDir;
  treeSource_ = sourceDir;
  skipFolders_ = skipFolders;
  packages_ = packages;
  bool result = CopyFolder(sourceDir, targetDir, fullTarget);
  treeTarget_.clear();
  treeSource_.clear();
  skipFolders_.clear();
  packages_ = {};
  return result;
}

void FileCopier::Fail(const std::string& what, DWORD error) {
  if (fail_) fail_(what, error);
}

void FileCopier::Refuse(const std::string& sourceDir, const std::wstring& name) {
  refusedNames_.push_back(AddBackslash(sourceDir) + DisplayAnsiName(name));
}

// skipFolder: the full path of the whole copy's target. When it lies inside the source, the
// walk must not descend into it, or it would copy its own output for ever.
bool FileCopier::CopyFolder(const std::string& sourceDir, const std::string& targetDir,
                            const std::string& skipFolder) {
  const std::string source = AddBackslash(sourceDir);
  const std::string target = AddBackslash(targetDir);
  WIN32_FIND_DATAW entry;
  UniqueFind find = FindFirstEntry(source, &entry);
  if (!find) return true;
  std::string fullSource;
  bool result = true;
  do {
    if (entry.cFileName[0] == L'.' || entry.cFileName[0] == L'\0') continue;
    const std::optional<std::string> exactName = ExactAnsiName(entry.cFileName);
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (IsLinkedFolder(entry.dwFileAttributes)) continue;
      if (!exactName) {
        Refuse(sourceDir, entry.cFileName);
        continue;
      }
      const std::string& name = *exactName;
      if (sourceDir == treeSource_ && std::any_of(skipFolders_.begin(), skipFolders_.end(), [&](const std::string& skip) {
            return SameTextAscii(skip, name);
          }))
        continue;
      if (!skipFolder.empty()) {
        if (fullSource.empty()) fullSource = AddBackslash(FullFolderPath(sourceDir));
        if (SameTextAscii(fullSource + name, skipFolder)) continue;
      }
      const std::string subTarget = target + name;
      if (!LiesBelow(subTarget, treeTarget_)) {
        Refuse(sourceDir, entry.cFileName);
        continue;
      }
      // A folder that is there already is not the installation's: not logged, never removed.
      if (log_ && !IsDirectory(subTarget)) log_("Dir", subTarget);
      // The copy goes on regardless: the files below then fail, each one reported.
      if (CreateDirectoryA(subTarget.c_str(), nullptr)) {
        if (done_) done_("Folder created", subTarget);
      } else {
        DWORD error = GetLastError();
        if (!IsDirectory(subTarget)) Fail("The folder " + subTarget + " could not be created", error);
      }
      result = CopyFolder(source + name, subTarget, skipFolder);
    } else {
      if (!exactName) {
        Refuse(sourceDir, entry.cFileName);
        continue;
      }
      const std::string& name = *exactName;
      const std::string dest = AddBackslash(packages_.TargetDirFor(targetDir, name)) + name;
      if (!LiesBelow(dest, packages_.TargetDirFor(treeTarget_, name))) {
        Refuse(sourceDir, entry.cFileName);
        continue;
      }
      if (keep_ && keep_(dest) && IsFile(dest)) {
        keptFiles_.push_back(dest);
        if (done_) done_("Edited file kept in place, not replaced", dest);
        continue;
      }
      if (log_) log_("File", dest);
      DWORD error = CopyOneFile(source + name, dest, entry.dwFileAttributes, entry.ftLastWriteTime);
      result = error == ERROR_SUCCESS;
      if (result) {
        ++filesCopied_;
        if (done_) done_("File copied", dest);
        if (progress_) progress_(filesCopied_);
      } else {
        Fail("The file " + dest + " could not be copied", error);
      }
    }
  } while (result && FindNextFileW(find.get(), &entry));
  return result;
}

// One pass through two handles: the data, then the attributes and the installed-file time set
// on the handle that wrote it. Reopening the copy to set its time costs far more under Wine.
DWORD FileCopier::CopyOneFile(const std::string& source, const std::string& dest,
                              DWORD sourceAttributes, const FILETIME& sourceWriteTime) {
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
  if (buffer_.empty()) buffer_.resize(kCopyBufferSize);
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(in.get(), buffer_.data(), static_cast<DWORD>(buffer_.size()), &read, nullptr) ||
        (read > 0 && !WriteAll(out.get(), buffer_.data(), read)))
      return discard(GetLastError());
    if (read == 0) break;
  }
  // What is left of a longer file that was replaced.
  if (existed && !SetEndOfFile(out.get())) return discard(GetLastError());
  FILETIME installed;
  const FILETIME& time = InstalledFileTime(sourceWriteTime, &installed) ? installed : sourceWriteTime;
  DWORD attributes = sourceAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  // As after a plain copy, a failure to set the time or the attributes leaves the copy valid.
  if (!SetTimeAndAttributes(out.get(), time, attributes ? attributes : FILE_ATTRIBUTE_NORMAL)) {
    SetFileTime(out.get(), nullptr, nullptr, &time);
    out.reset();
    SetFileAttributesA(dest.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
  }
  return ERROR_SUCCESS;
}
