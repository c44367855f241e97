#include "RemovalFiles.h"

#include <shellapi.h>

#include "AnsiText.h"
#include "FileCopy.h"
#include "PathList.h"
#include "UniqueHandle.h"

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

// Lines as a text-file reader splits them: CR LF, a lone CR and a lone LF end a line; a line
// break at the very end opens no further line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  size_t at = 0;
  while (at < text.size()) {
    char c = text[at];
    if (c == '\r' || c == '\n') {
      lines.push_back(text.substr(start, at - start));
      if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
      start = at + 1;
    }
    ++at;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool ReadWholeFile(const std::string& path, std::string* text) {
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7fffffff) return false;
  text->resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  if (!text->empty() &&
      (!ReadFile(file.get(), &(*text)[0], static_cast<DWORD>(text->size()), &read, nullptr) ||
       read != text->size()))
    return false;
  return true;
}

// Truncates in place, so the file keeps its attributes (a hidden or system file included).
bool RewriteFile(const std::string& path, const std::string& text) {
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0,
                              nullptr));
  if (!file) return false;
  DWORD written = 0;
  return text.empty() || (WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()),
                                    &written, nullptr) &&
                          written == text.size());
}

char FoldCase(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// "*" and "?" against the whole name, ignoring the case of a to z.
bool WildcardMatch(const char* name, const char* mask) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*mask == '*') {
      star = mask++;
      resume = name;
    } else if (*mask == '?' || (*mask && FoldCase(*mask) == FoldCase(*name))) {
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

}  // namespace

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

bool DeleteOrRecycle(const std::string& path, const std::string& setupDir,
                     const std::string& loggedSetupDir, int32_t& recycledCount) {
  if (IsBelow(path, setupDir) || IsBelow(path, loggedSetupDir)) return true;
  if (IsInstalledSourceFile(path) && LastWriteTimeOfDay(path) != 0 && SendToRecycleBin(path)) {
    ++recycledCount;
    return true;
  }
  return DeleteFileA(path.c_str()) != 0;
}

bool RemoveClassFromList(std::string& list, const std::string& className) {
  const std::string wanted = UpperAscii(className);
  std::vector<std::string> items = SplitPathList(list);
  bool removed = false;
  for (std::string& item : items) {
    std::string compared = UpperAscii(item);
    size_t dot = compared.find('.');
    if (dot != std::string::npos) compared = compared.substr(dot + 1);
    if (compared == wanted) {
      item.clear();
      removed = true;
    }
  }
  if (removed) list = JoinPathList(items);
  return removed;
}

bool RemoveHelpLines(const std::string& configFile, const std::string& helpFile) {
  if (helpFile.empty()) return false;
  std::string text;
  if (!ReadWholeFile(configFile, &text)) return false;
  std::vector<std::string> lines = SplitLines(text);
  bool removed = false;
  for (size_t i = lines.size(); i-- > 0;) {
    if (ContainsAscii(lines[i], helpFile)) {
      lines.erase(lines.begin() + static_cast<ptrdiff_t>(i));
      removed = true;
    }
  }
  if (!removed) return false;
  std::string result;
  for (const std::string& line : lines) result += line + "\r\n";
  return RewriteFile(configFile, result);
}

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
