#include "TestSupport.h"

#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace {

std::string UniqueName() {
  static std::atomic<unsigned> counter{0};
  return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()) + "-" +
         std::to_string(counter++);
}

void CreateDirectories(const std::string& path) {
  size_t at = path.find('\\', 3);
  while (at != std::string::npos) {
    CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    at = path.find('\\', at + 1);
  }
  CreateDirectoryA(path.c_str(), nullptr);
}

// The host's path of a Windows path under Wine; empty elsewhere.
std::string HostPath(const std::string& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  auto toUnix = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return {};
  std::wstring wide(path.size() + 1, L'\0');
  wide.resize(static_cast<size_t>(
      MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), static_cast<int>(wide.size()))));
  char* name = toUnix(wide.c_str());
  if (!name) return {};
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
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// Waits up to ten seconds for a path's attributes to pass a check.
template <typename Check>
bool WaitForAttributes(const std::string& path, Check check) {
  for (int i = 0; i < 200; ++i) {
    if (check(GetFileAttributesA(path.c_str()))) return true;
    Sleep(50);
  }
  return false;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

FolderLink::FolderLink(const std::string& link, const std::string& target) : link_(link) {
  std::string hostLink = HostPath(link);
  if (hostLink.empty()) return;
  std::string hostTarget = target;
  for (char& c : hostTarget)
    if (c == '\\') c = '/';
  if (target.size() > 1 && target[1] == ':') hostTarget = HostPath(target);
  if (!StartHostProgram("/bin/ln -s " + Quoted(hostTarget) + " " + Quoted(hostLink))) return;
  made_ = WaitForAttributes(link, [](DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
  });
}

FolderLink::~FolderLink() {
  if (made_) RemoveFolderLink(link_);
}

bool RemoveFolderLink(const std::string& link) {
  std::string hostLink = HostPath(link);
  if (hostLink.empty()) return false;
  if (!StartHostProgram("/bin/rm -f " + Quoted(hostLink))) return false;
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
  path_ = std::string(base) + "setup-test-" + UniqueName();
  CreateDirectories(path_);
}

TempDir::~TempDir() { RemoveTree(path_); }

std::string TrashFolder() {
  char home[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableA("WINEHOMEDIR", home, sizeof home);
  if (length == 0 || length >= sizeof home) return {};
  std::string path = home;
  if (path.compare(0, 4, "\\??\\") == 0) path.erase(0, 4);
  return path + "\\.local\\share\\Trash";
}

RecycleBinRefusal::RecycleBinRefusal(const std::string& part) {
  const std::string trash = TrashFolder();
  if (trash.empty()) return;
  const std::string folder = trash + "\\" + part;
  CreateDirectories(folder);
  if (!MoveFileA(folder.c_str(), (folder + ".aside").c_str())) return;
  folder_ = folder;
  WriteTextFile(folder_, "not a folder");
}

RecycleBinRefusal::~RecycleBinRefusal() {
  if (folder_.empty()) return;
  DeleteFileA(folder_.c_str());
  MoveFileA((folder_ + ".aside").c_str(), folder_.c_str());
}

bool WriteTextFile(const std::string& path, const std::string& content) {
  size_t slash = path.find_last_of('\\');
  if (slash != std::string::npos) CreateDirectories(path.substr(0, slash));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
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
        if (!RemoveDirectoryA(child.c_str()) && !DeleteFileA(child.c_str())) RemoveFolderLink(child);
        continue;
      }
      SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(child);
      else
        DeleteFileA(child.c_str());
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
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
  TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal);
  SystemTimeToFileTime(&universal, &utc);
  return utc;
}

bool SetLastWriteTime(const std::string& path, const FILETIME& time) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool set = SetFileTime(file, nullptr, nullptr, &time);
  CloseHandle(file);
  return set;
}
