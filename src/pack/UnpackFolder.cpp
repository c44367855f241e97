#include "UnpackFolder.h"

#include <ntsecapi.h>

#include <set>
#include <utility>

#include "AnsiText.h"
#include "PathList.h"
#include "UniqueHandle.h"

namespace {

constexpr int kAttempts = 16;

// A file with these attributes deleted, a read-only one made writable first.
void DeleteFileWithAttributes(const std::wstring& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  DeleteFileW(path.c_str());
}

// Everything below folder (with its trailing "\"), then the folder. Read-only files are made
// writable first; a folder that is a junction or link is removed itself, never entered.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  UniqueFind find(FindFirstFileW((folder + L"*").c_str(), &found));
  if (find) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + name;
      const DWORD attributes = found.dwFileAttributes;
      if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileWithAttributes(path, attributes);
        continue;
      }
      if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
      if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        RemoveDirectoryW(path.c_str());
      else
        RemoveTree(path + L"\\");
    } while (FindNextFileW(find.get(), &found));
  }
  find.reset();
  RemoveDirectoryW(folder.c_str());
}

// The entries named beforehand, those in a folder before the folder, files with the attributes
// they were made with. Only what lies in folders that are there as plain folders (no link) and
// are named too is taken: anything else (a file whose attributes changed among it) stays for
// RemoveTree, which removes a link without entering it.
void RemoveNamed(const std::wstring& root, const std::vector<UnpackFolder::Entry>& entries) {
  std::set<std::wstring> plainFolders;
  for (const UnpackFolder::Entry& entry : entries) {
    if (!entry.IsFolder()) continue;
    const std::wstring path = AnsiToWide(entry.path);
    const DWORD attributes = GetFileAttributesW((root + path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      plainFolders.insert(path);
  }
  auto inPlainFolders = [&plainFolders](const std::wstring& path) {
    for (size_t slash = path.find(L'\\'); slash != std::wstring::npos; slash = path.find(L'\\', slash + 1))
      if (!plainFolders.count(path.substr(0, slash))) return false;
    return true;
  };
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    const std::wstring path = AnsiToWide(entry->path);
    if (!inPlainFolders(path)) continue;
    const std::wstring full = root + path;
    if (!entry->IsFolder())
      DeleteFileWithAttributes(full, entry->attributes);
    else if (plainFolders.count(path))
      RemoveDirectoryW(full.c_str());
  }
}

}  // namespace

std::string UnpackFolder::RandomName() {
  unsigned char bytes[16] = {};
  if (!RtlGenRandom(bytes, sizeof bytes)) return std::string();
  static const char kDigits[] = "0123456789abcdef";
  std::string name = "Setup-";
  for (unsigned char byte : bytes) {
    name += kDigits[byte >> 4];
    name += kDigits[byte & 15];
  }
  return name;
}

UnpackFolder::UnpackFolder(UnpackFolder&& other) noexcept
    : path_(std::exchange(other.path_, std::string())), held_(std::move(other.held_)) {}

UnpackFolder& UnpackFolder::operator=(UnpackFolder&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::exchange(other.path_, std::string());
    held_ = std::move(other.held_);
  }
  return *this;
}

UnpackFolder::~UnpackFolder() { Remove(); }

DWORD UnpackFolder::Make(const std::string& parent, const NameSource& names) {
  Remove();
  DWORD error = ERROR_ALREADY_EXISTS;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string name = names();
    if (name.empty()) return ERROR_GEN_FAILURE;  // no random source: no name we could trust
    const std::string path = AddBackslash(parent) + name;
    if (CreateDirectoryA(path.c_str(), nullptr)) {
      path_ = path + "\\";
      return ERROR_SUCCESS;
    }
    error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS) return error;
  }
  return error;
}

void UnpackFolder::Remove() {
  if (path_.empty()) return;
  const std::wstring root = AnsiToWide(path_);
  RemoveNamed(root, held_);
  // Whatever else is left, a run's own files or a link put there, goes the long way.
  if (!RemoveDirectoryW(root.c_str())) RemoveTree(root);
  path_.clear();
  held_.clear();
}
