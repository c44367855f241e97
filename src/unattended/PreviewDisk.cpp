/*
 * Keeps a map of path entries (file, folder or gone), keyed by the cleaned upper-case path, laid
 * over the real disk: every query looks in the map first and falls back to the real disk only when
 * the path has no entry. Each changing call first checks what the real disk would check
 * (existence, parent folder, read-only, non-empty folder) through those layered queries, then
 * records the outcome with Put. Changes compares each entry with the real disk as it is now, so an
 * entry that ends as the disk already is, such as a folder made and removed again, gives no line.
 */
#include "PreviewDisk.h"

#include "AnsiText.h"
#include "FileSystem.h"
#include "PathList.h"
#include "TextFile.h"
#include "UniqueHandle.h"

namespace {

// The path with doubled separators taken out (a share's leading "\\" kept) and no trailing one,
// as the system reads it.
std::string CleanPath(const std::string& path) {
  // The first two characters are taken as they are, so a share's leading "\\" survives; e.g.
  // "C:\Lib\\Sub\" becomes "C:\Lib\Sub", while the size check keeps a root such as "C:\" whole.
  std::string clean = path.substr(0, 2);
  for (size_t i = clean.size(); i < path.size(); ++i)
    if (!(path[i] == '\\' && clean.back() == '\\')) clean += path[i];
  while (clean.size() > 3 && clean.back() == '\\') clean.pop_back();
  return clean;
}

// One spelling per path.
std::string KeyOf(const std::string& path) { return UpperAscii(CleanPath(path)); }

// Empty when the key has no backslash; for "C:\LIB" it gives "C:", which MakeFolder skips by its
// size check.
std::string ParentKeyOf(const std::string& key) {
  size_t slash = key.rfind('\\');
  return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

FILETIME Now() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return now;
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Lets the bool methods report their reason through GetLastError, as the matching system calls do.
bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

}  // namespace

const PreviewDisk::Entry* PreviewDisk::Find(const std::string& path) const {
  auto found = entries_.find(KeyOf(path));
  return found == entries_.end() ? nullptr : &found->second;
}

// Every field is reset except the path as first named and the recycled mark, so a file sent to the
// bin and then copied again still carries its recycled note. The returned reference stays valid,
// since std::map never moves its elements on insertion.
PreviewDisk::Entry& PreviewDisk::Put(const std::string& path, Entry::Kind kind) {
  Entry& entry = entries_[KeyOf(path)];
  std::string firstName = entry.path.empty() ? CleanPath(path) : entry.path;
  bool recycled = entry.recycled;
  entry = Entry();
  entry.kind = kind;
  entry.path = firstName;
  entry.recycled = recycled;
  return entry;
}

// An entry decides alone: a gone path reads as missing even when the real file exists, and a file
// stored with zero attributes reports FILE_ATTRIBUTE_NORMAL.
DWORD PreviewDisk::Attributes(const std::string& path) {
  if (const Entry* entry = Find(path)) {
    if (entry->kind == Entry::Folder) return FILE_ATTRIBUTE_DIRECTORY;
    if (entry->kind == Entry::File) return entry->attributes ? entry->attributes : FILE_ATTRIBUTE_NORMAL;
    return INVALID_FILE_ATTRIBUTES;
  }
  return GetFileAttributesA(path.c_str());
}

uint16_t PreviewDisk::TimeOfDay(const std::string& path) {
  const Entry* entry = Find(path);
  if (!entry) return LastWriteTimeOfDay(path);
  // A path held as a folder or as gone, or a read-only file, answers 0.
  if (entry->kind != Entry::File || (entry->attributes & FILE_ATTRIBUTE_READONLY)) return 0;
  return InstalledTimeOfDay(entry->writeTime);
}

bool PreviewDisk::ReadText(const std::string& path, std::string* content) {
  const Entry* entry = Find(path);
  if (!entry) return ReadWholeFile(path, content, nullptr);
  if (entry->kind != Entry::File) return Fail(ERROR_FILE_NOT_FOUND);
  // A copied file is read from its source at the time of the read, so it shows that file's bytes
  // as they are now.
  if (!entry->source.empty()) return ReadWholeFile(entry->source, content, nullptr);
  *content = entry->content;
  return true;
}

// Real files are kept unless the map holds them as gone or as a folder; then the map's files
// directly inside dir are added, comparing by key so that a real file that was replaced is not
// listed twice.
std::vector<std::string> PreviewDisk::FindFiles(const std::string& dir, const std::string& mask) {
  std::vector<std::string> found;
  for (const std::string& path : FindLibraryFiles(dir, mask)) {
    const Entry* entry = Find(path);
    if (!entry || entry->kind == Entry::File) found.push_back(path);
  }
  // An empty dir or mask returns only what the real listing gave.
  if (dir.empty() || mask.empty()) return found;
  const std::string folderKey = KeyOf(dir);
  for (const auto& [key, entry] : entries_) {
    if (entry.kind != Entry::File || ParentKeyOf(key) != folderKey) continue;
    const std::string name = ExtractFileName(entry.path);
    // Dot names and hidden or system files from the map are skipped.
    if (name.empty() || name[0] == '.' || (entry.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) ||
        !MaskMatchesLongName(name, mask))
      continue;
    const std::string path = AddBackslash(dir) + name;
    bool listed = false;
    for (const std::string& seen : found) listed = listed || KeyOf(seen) == key;
    if (!listed) found.push_back(path);
  }
  return found;
}

bool PreviewDisk::MakeFolder(const std::string& path) {
  // Any existing entry, whether a file or a folder, is refused.
  if (Attributes(path) != INVALID_FILE_ATTRIBUTES) return Fail(ERROR_ALREADY_EXISTS);
  const std::string parent = ParentKeyOf(KeyOf(path));
  // A parent of two characters or fewer, such as a bare drive "C:", is not checked.
  if (parent.size() > 2 && !IsDirectory(parent)) return Fail(ERROR_PATH_NOT_FOUND);
  Put(path, Entry::Folder);
  return true;
}

// A real child counts only while the preview still sees it, so a child marked gone no longer keeps
// the folder full.
bool PreviewDisk::HasEntries(const std::string& folder) {
  WIN32_FIND_DATAA found;
  UniqueFind find(FindFirstFileA((AddBackslash(folder) + "*").c_str(), &found));
  if (find) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      if (Attributes(AddBackslash(folder) + name) != INVALID_FILE_ATTRIBUTES) return true;
    } while (FindNextFileA(find.get(), &found));
  }
  const std::string folderKey = KeyOf(folder);
  for (const auto& [key, entry] : entries_)
    if (entry.kind != Entry::Gone && ParentKeyOf(key) == folderKey) return true;
  return false;
}

bool PreviewDisk::RemoveFolder(const std::string& path) {
  DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return Fail(ERROR_FILE_NOT_FOUND);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return Fail(ERROR_DIRECTORY);
  if (HasEntries(path)) return Fail(ERROR_DIR_NOT_EMPTY);
  Put(path, Entry::Gone);
  return true;
}

DWORD PreviewDisk::CopyFileIn(const std::string& source, const std::string& dest, DWORD sourceAttributes,
                              const FILETIME& sourceWriteTime) {
  // The source has to exist on the real disk; only its path is stored, and both ReadText and
  // Changes read it later.
  if (GetFileAttributesA(source.c_str()) == INVALID_FILE_ATTRIBUTES) return ERROR_FILE_NOT_FOUND;
  const std::string parent = ParentKeyOf(KeyOf(dest));
  if (!IsDirectory(parent)) return ERROR_PATH_NOT_FOUND;
  DWORD existing = Attributes(dest);
  // Copying over a folder or a read-only file is refused, just as the real copy would refuse it.
  if (existing != INVALID_FILE_ATTRIBUTES &&
      (existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
    return ERROR_ACCESS_DENIED;
  const InstalledStamp stamp = InstalledStampOf(sourceAttributes, sourceWriteTime);
  Entry& entry = Put(dest, Entry::File);
  entry.source = source;
  entry.attributes = stamp.attributes;
  entry.writeTime = stamp.writeTime;
  return ERROR_SUCCESS;
}

bool PreviewDisk::RemoveFile(const std::string& path, bool clearAttributes) {
  DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return Fail(ERROR_FILE_NOT_FOUND);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Fail(ERROR_ACCESS_DENIED);
  if ((attributes & FILE_ATTRIBUTE_READONLY) && !clearAttributes) return Fail(ERROR_ACCESS_DENIED);
  Put(path, Entry::Gone);
  return true;
}

bool PreviewDisk::Recycle(const std::string& path) {
  // Fails without setting a last error.
  if (!IsFile(path) || !HasRecycleBin(path)) return false;
  Put(path, Entry::Gone).recycled = true;
  return true;
}

bool PreviewDisk::WriteText(const std::string& path, const std::string& content) {
  DWORD attributes = Attributes(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
    return Fail(ERROR_ACCESS_DENIED);
  // The safe write takes away what an earlier write that was cut short left.
  const std::string unfinished = path + kUnfinishedWriteSuffix;
  // Stale leftovers are marked as gone only when they can be seen, so that a missing one adds no
  // entry.
  if (Attributes(unfinished) != INVALID_FILE_ATTRIBUTES) Put(unfinished, Entry::Gone);
  Entry& entry = Put(path, Entry::File);
  entry.content = content;
  entry.written = true;
  // Existing attributes are kept (they are known to be neither read-only nor a folder); a new file
  // gets FILE_ATTRIBUTE_NORMAL.
  entry.attributes = attributes == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_NORMAL : attributes;
  entry.writeTime = Now();
  return true;
}

DWORD PreviewDisk::CreateFileFrom(const std::string& path, ByteSource& content, DWORD attributes,
                                  const FILETIME& writeTime) {
  if (Attributes(path) != INVALID_FILE_ATTRIBUTES) return ERROR_FILE_EXISTS;
  if (!IsDirectory(ParentKeyOf(KeyOf(path)))) return ERROR_PATH_NOT_FOUND;
  StringSink bytes;
  std::vector<char> buffer(64 * 1024);
  // got starts at 1 so the first Read always happens; the loop ends when Read returns 0 bytes. A
  // failed Read leaves no entry behind.
  for (size_t got = 1; got > 0;) {
    if (!content.Read(buffer.data(), buffer.size(), &got)) return ERROR_READ_FAULT;
    bytes.Write(buffer.data(), got);
  }
  Entry& entry = Put(path, Entry::File);
  entry.content = std::move(bytes.text);
  entry.written = true;
  entry.attributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  entry.writeTime = writeTime;
  return ERROR_SUCCESS;
}

// The map's order makes the result follow upper-case path order, so a folder comes just before its
// contents.
std::vector<Change> PreviewDisk::Changes() const {
  std::vector<Change> changes;
  auto add = [&](ChangeAction action, ChangeSubject subject, const Entry& entry) {
    Change change;
    change.action = action;
    change.subject = subject;
    change.path = entry.path;
    if (entry.recycled)
      change.note = ChangeNote::ToRecycleBin;
    else if (!entry.source.empty())
      change.note = ChangeNote::CopiedIn;
    changes.push_back(change);
  };
  for (const auto& [key, entry] : entries_) {
    WIN32_FILE_ATTRIBUTE_DATA real;
    const bool exists = GetFileAttributesExA(entry.path.c_str(), GetFileExInfoStandard, &real) != 0;
    const bool realFolder = exists && (real.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    switch (entry.kind) {
      case Entry::Gone:
        // Whether a deleted path is reported as a folder or a file depends on what the real disk
        // holds.
        if (exists) add(ChangeAction::Deleted, realFolder ? ChangeSubject::Folder : ChangeSubject::File, entry);
        break;
      case Entry::Folder:
        if (!exists) add(ChangeAction::Made, ChangeSubject::Folder, entry);
        break;
      case Entry::File: {
        if (!exists) {
          // Not there now: whatever went to the bin on the way is no part of the change.
          Entry made = entry;
          made.recycled = false;
          add(ChangeAction::Made, ChangeSubject::File, made);
          break;
        }
        bool same = false;
        // Only copied files are compared, and only when the real write time equals the planned
        // stamp; only then are both sets of bytes read. A written file, or a file entry over a
        // real folder, always counts as changed.
        if (!entry.written && !realFolder && SameTime(real.ftLastWriteTime, entry.writeTime)) {
          std::string now, planned;
          same = ReadWholeFile(entry.path, &now, nullptr) && ReadWholeFile(entry.source, &planned, nullptr) &&
                 now == planned;
        }
        if (!same) add(ChangeAction::Changed, ChangeSubject::File, entry);
        break;
      }
    }
  }
  return changes;
}
