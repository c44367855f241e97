#include "RunLog.h"

#include <windows.h>

#include <cstdio>

#include "AnsiText.h"
#include "FileSystem.h"

std::string AnsiToUtf8(const std::string& text) {
  std::wstring wide = AnsiToWide(text);
  if (wide.empty()) return std::string();
  int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::string LogTimeStamp() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  return stamp;
}

bool RunLog::Open(const std::string& path, std::string* error) {
  // Shared for reading and deleting, so that a script can follow the log while the run writes.
  file_.reset(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file_.valid()) {
    *error = "Cannot open log file \"" + path + "\". " + SystemErrorText(GetLastError());
    return false;
  }
  return true;
}

namespace {

// "<name> (n).<ext>" for "<folder>\<name>.<ext>"; n = 1 is the path itself.
std::string NumberedName(const std::string& path, int n) {
  if (n == 1) return path;
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < path.rfind('\\')) dot = path.size();
  return path.substr(0, dot) + " (" + std::to_string(n) + ")" + path.substr(dot);
}

}  // namespace

bool RunLog::OpenNew(const std::string& path, std::string* opened, std::string* error) {
  DWORD failure = ERROR_FILE_EXISTS;
  for (int n = 1; n <= 100 && failure == ERROR_FILE_EXISTS; ++n) {
    *opened = NumberedName(path, n);
    // CREATE_NEW fails on any name that is taken; a link in the place is opened as itself, so
    // never followed to a file elsewhere.
    file_.reset(CreateFileA(opened->c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (file_.valid()) return true;
    failure = GetLastError();
    // A folder of that name answers "access denied": try the next name as well.
    if (failure == ERROR_ACCESS_DENIED && GetFileAttributesA(opened->c_str()) != INVALID_FILE_ATTRIBUTES)
      failure = ERROR_FILE_EXISTS;
  }
  *error = "Cannot open log file \"" + *opened + "\". " + SystemErrorText(failure);
  return false;
}

bool RunLog::AttachParentConsole() {
  // Looked up when it runs, as the program's other late functions are.
  using AttachConsoleFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  auto attach = kernel ? reinterpret_cast<AttachConsoleFn>(
                             reinterpret_cast<void*>(GetProcAddress(kernel, "AttachConsole")))
                       : nullptr;
  if (!attach || !attach(ATTACH_PARENT_PROCESS)) return false;
  UniqueFile console(CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
  if (!console.valid()) return false;
  MirrorTo(std::move(console));
  return true;
}

void RunLog::MirrorTo(UniqueFile handle) { mirror_ = std::move(handle); }

void RunLog::WriteMirror(const std::wstring& line) {
  DWORD written = 0;
  // WriteConsoleW shows every character whatever the console's code page; a handle that is no
  // console (redirected output) gets the UTF-8 bytes instead.
  if (WriteConsoleW(mirror_.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr)) return;
  int length = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), utf8.data(), length, nullptr, nullptr);
  WriteFile(mirror_.get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

void RunLog::Line(const std::string& text) {
  if (!file_.valid() && !mirror_.valid()) return;
  const std::string stamp = LogTimeStamp();
  std::string lines;
  std::string plainLines;
  size_t start = 0;
  // Each line of a multi-line text (a finish-page paragraph) gets its own stamp.
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines += stamp + text.substr(start, end - start) + "\r\n";
    plainLines += text.substr(start, end - start) + "\r\n";
    if (end == text.size()) break;
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    if (start == text.size()) break;
  }
  // One WriteFile per call and no buffer of ours: what was written is in the file even if the
  // process is killed right after.
  if (file_.valid()) {
    std::string utf8 = AnsiToUtf8(lines);
    DWORD written = 0;
    if (!WriteFile(file_.get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) ||
        written != utf8.size())
      writeFailed_ = true;
  }
  if (mirror_.valid()) WriteMirror(AnsiToWide(stampMirror_ ? lines : plainLines));
}
