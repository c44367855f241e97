/*
 * Implements the test helpers the header declares: scratch registry keys and temporary folders
 * tied to object lifetimes, folder and file utilities, links and recycle-bin refusal under Wine,
 * and file-time arithmetic. Unique names for keys and folders all come from UniqueName. Under
 * Wine, links are made and removed by starting the host's ln or rm with paths translated by Wine's
 * wine_get_unix_file_name export. The started process cannot be waited for, so each caller polls
 * file attributes until the effect shows or ten seconds pass. Where that export is missing, the
 * link helpers make nothing and report false.
 */
#include "TestSupport.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <fstream>

#include "FileSystem.h"
#include "TextFile.h"
#include "UniqueHandle.h"

Disk& RealDisk() {
  // One SystemDisk, made on first use and shared by every caller.
  static SystemDisk disk;
  return disk;
}

namespace {

// The process id separates parallel test processes, the tick count separates runs, and the atomic
// counter separates names made within one tick, e.g. "1234-987654-0" then "1234-987654-1".
std::string UniqueName() {
  static std::atomic<unsigned> counter{0};
  return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()) + "-" +
         std::to_string(counter++);
}

// The host's path of a Windows path under Wine; empty elsewhere.
std::string HostPath(const std::string& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  // Looked up at run time: the name is found only where kernel32 exports it, as Wine's does;
  // elsewhere toUnix is null and the result is empty.
  auto toUnix = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return {};
  // Room for every byte plus the terminator; with -1 as the length, MultiByteToWideChar counts the
  // terminating zero, so the resized string still ends in one.
  std::wstring wide(path.size() + 1, L'\0');
  wide.resize(static_cast<size_t>(
      MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), static_cast<int>(wide.size()))));
  char* name = toUnix(wide.c_str());
  if (!name) return {};
  // Copied before the returned buffer is freed.
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Starts a host program under Wine (Wine starts ELF programs as they are); its handle cannot be
// waited for, so the caller polls for the program's effect.
bool StartHostProgram(std::string commandLine) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // commandLine is a by-value copy so that data() can hand CreateProcessA the writable buffer it
  // takes.
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return false;
  // Both handles are closed at once, as nothing waits on the process.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// Waits up to ten seconds for a path's attributes to pass a check.
template <typename Check>
bool WaitForAttributes(const std::string& path, Check check) {
  // 200 tries 50 ms apart make the ten seconds; the check runs before the first sleep, so an
  // effect already present returns at once.
  for (int i = 0; i < 200; ++i) {
    if (check(GetFileAttributesA(path.c_str()))) return true;
    Sleep(50);
  }
  return false;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::string HexBytes(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t byte : bytes) {
    // High nibble first: 0xA5 gives "a5".
    hex += digits[byte >> 4];
    hex += digits[byte & 15];
  }
  return hex;
}

void PrintTo(const RegValue& value, std::ostream* os) { *os << "type " << value.type << ", " << HexBytes(value.data); }

FolderLink::FolderLink(const std::string& link, const std::string& target) : link_(link) {
  std::string hostLink = HostPath(link);
  // Not under Wine: made_ stays false and the destructor removes nothing.
  if (hostLink.empty()) return;
  std::string hostTarget = target;
  for (char& c : hostTarget)
    if (c == '\\') c = '/';
  // A drive-letter target such as "C:\x" becomes its host path; a relative one only has its
  // slashes turned, so ln resolves it from the link's folder.
  if (target.size() > 1 && target[1] == ':') hostTarget = HostPath(target);
  if (!StartHostProgram("/bin/ln -s " + Quoted(hostTarget) + " " + Quoted(hostLink))) return;
  // Success only once the path shows as a reparse point, not merely as any existing entry.
  made_ = WaitForAttributes(link, [](DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  });
}

bool MakeFileLink(const std::string& link, const std::string& target) {
  std::string hostLink = HostPath(link), hostTarget = HostPath(target);
  if (hostLink.empty() || hostTarget.empty()) return false;
  if (!StartHostProgram("/bin/ln -s " + Quoted(hostTarget) + " " + Quoted(hostLink))) return false;
  return WaitForAttributes(link, [](DWORD attributes) { return attributes != INVALID_FILE_ATTRIBUTES; });
}

FolderLink::~FolderLink() {
  // Only a link this object made is removed.
  if (made_) RemoveFolderLink(link_);
}

bool RemoveFolderLink(const std::string& link) {
  std::string hostLink = HostPath(link);
  if (hostLink.empty()) return false;
  if (!StartHostProgram("/bin/rm -f " + Quoted(hostLink))) return false;
  // Done once the path no longer exists at all.
  return WaitForAttributes(link, [](DWORD attributes) { return attributes == INVALID_FILE_ATTRIBUTES; });
}

ScratchKey::ScratchKey(Registry& registry)
    : registry_(registry), path_("Software\\SetupTests\\" + UniqueName()) {
  registry_.CreateKey(RegRoot::CurrentUser, path_, RegAccess::All);
}

ScratchKey::~ScratchKey() { registry_.DeleteTree(RegRoot::CurrentUser, path_); }

TempDir::TempDir() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  // GetTempPathA's path ends in a backslash, so the name is appended directly.
  path_ = std::string(base) + "setup-test-" + UniqueName();
  ForceDirectories(path_);
}

TempDir::~TempDir() { RemoveTree(path_); }

std::string TrashFolder() {
  char home[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableA("WINEHOMEDIR", home, sizeof home);
  // Zero means unset; a length of at least the buffer size means the value did not fit.
  if (length == 0 || length >= sizeof home) return {};
  std::string path = home;
  if (path.compare(0, 4, "\\??\\") == 0) path.erase(0, 4);
  return path + "\\.local\\share\\Trash";
}

RecycleBinRefusal::RecycleBinRefusal(const std::string& part) {
  const std::string trash = TrashFolder();
  if (trash.empty()) return;
  const std::string folder = trash + "\\" + part;
  // Created first so the move has something to set aside even when the trash had no such folder
  // yet.
  ForceDirectories(folder);
  // If the move fails, folder_ stays empty, active() is false and the destructor restores nothing.
  if (!MoveFileA(folder.c_str(), (folder + ".aside").c_str())) return;
  folder_ = folder;
  WriteTextFile(folder_, "not a folder");
}

RecycleBinRefusal::~RecycleBinRefusal() {
  if (folder_.empty()) return;
  // The placeholder file must go before the folder can move back under its name.
  DeleteFileA(folder_.c_str());
  MoveFileA((folder_ + ".aside").c_str(), folder_.c_str());
}

bool WriteTextFile(const std::string& path, const std::string& content) {
  size_t slash = path.find_last_of('\\');
  // A name without a backslash creates no folder and is opened as it stands.
  if (slash != std::string::npos) ForceDirectories(path.substr(0, slash));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // False when opening or writing failed.
  return static_cast<bool>(out);
}

std::string ReadTextFile(const std::string& path) {
  std::string text;
  // Partial content is dropped, so an unreadable file and an empty one both give "".
  if (!ReadWholeFile(path, &text, nullptr)) text.clear();
  return text;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  UniqueFind find(FindFirstFileA((folder + "\\*").c_str(), &entry));
  // A missing folder gives an empty list.
  if (!find) return names;
  do {
    std::string name = entry.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find.get(), &entry));
  return names;
}

bool CopyFolderTree(const std::string& from, const std::string& to) {
  if (!ForceDirectories(to)) return false;
  for (const std::string& name : FolderNames(from)) {
    const std::string source = from + "\\" + name;
    const std::string dest = to + "\\" + name;
    // Stops at the first failure and leaves what was copied; FALSE lets CopyFileA overwrite
    // existing files.
    if (DirectoryExists(source) ? !CopyFolderTree(source, dest) : !CopyFileA(source.c_str(), dest.c_str(), FALSE))
      return false;
  }
  return true;
}

std::vector<std::string> TreeLines(const std::string& dir, bool withContents,
                                   const std::function<bool(const std::string& name)>& skipFile) {
  std::vector<std::string> lines;
  std::vector<std::string> names = FolderNames(dir);
  // Byte order, so case matters: "B" sorts before "a".
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = dir + "\\" + name;
    if (DirectoryExists(path)) {
      // Folders are always listed, before their contents; skipFile applies to files only.
      lines.push_back(path + "\\");
      for (std::string& line : TreeLines(path, withContents, skipFile)) lines.push_back(std::move(line));
    } else if (!skipFile || !skipFile(name)) {
      lines.push_back(withContents ? path + "=" + ReadTextFile(path) : path);
    }
  }
  return lines;
}

void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      std::string child = path + "\\" + name;
      // A link, also one whose target is gone already: removed itself, never followed.
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // A folder link goes with RemoveDirectoryA, a file link with DeleteFileA; if both fail,
        // the host's rm is tried.
        if (!RemoveDirectoryA(child.c_str()) && !DeleteFileA(child.c_str())) RemoveFolderLink(child);
        continue;
      }
      // Clears read-only so the following delete can succeed.
      SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(child);
      else
        DeleteFileA(child.c_str());
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  // The folder itself goes last, after its entries; failures anywhere are ignored.
  RemoveDirectoryA(path.c_str());
}

FILETIME LocalFileTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME local = {};
  local.wYear = year;
  local.wMonth = month;
  local.wDay = day;
  local.wHour = hour;
  local.wMinute = minute;
  local.wSecond = second;
  // By the rule of the date itself (daylight saving time or not), as the program reads times.
  SYSTEMTIME universal = {};
  FILETIME utc = {};
  // A null zone means the current one, applied with that date's own rule: a summer date gets the
  // summer offset even when the test runs in winter.
  TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal);
  SystemTimeToFileTime(&universal, &utc);
  return utc;
}

bool SetLastWriteTime(const std::string& path, const FILETIME& time) {
  UniqueFile file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file && SetFileTime(file.get(), nullptr, nullptr, &time);
}

bool SetLocalWriteTime(const std::string& path, int year, int month, int day, int hour, int minute, int second) {
  return SetLastWriteTime(path, LocalFileTime(static_cast<WORD>(year), static_cast<WORD>(month), static_cast<WORD>(day),
                                              static_cast<WORD>(hour), static_cast<WORD>(minute),
                                              static_cast<WORD>(second)));
}

int32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
  // Year since 1980 in bits 9-15, month in 5-8, day in 0-4; seconds are halved into 5 bits.
  // 2001-02-03 04:05:06 gives date 0x2A43, time 0x20A3, result 0x2A4320A3.
  uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  uint32_t time = static_cast<uint32_t>((hour << 11) | (minute << 5) | (second / 2));
  // Years from 2044 on set the top bit, so those results come out negative.
  return static_cast<int32_t>((date << 16) | time);
}
