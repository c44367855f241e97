#include "FileCopy.h"

#include <algorithm>

#include "AnsiText.h"
#include "FileSystem.h"
#include "MediumNames.h"
#include "PathList.h"
#include "UniqueHandle.h"

namespace {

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

// One key per spelling of a path: its full form, upper case.
std::string PathKey(const std::string& path) {
  const std::string full = FullFolderPath(path);
  return UpperAscii(full.empty() ? path : full);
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
  if (reset && InstalledFileTime(written, &midnight))
    SetFileTime(file.get(), nullptr, nullptr, &midnight);
  return InstalledTimeOfDay(written);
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

FileCopier::FileCopier(Disk& disk, LogFunction log, ProgressFunction progress, FailFunction fail, FoundFunction found)
    : log_(std::move(log)),
      progress_(std::move(progress)),
      fail_(std::move(fail)),
      found_(std::move(found)),
      disk_(&disk) {}

void FileCopier::StartRun() {
  foldersMade_.clear();
  copiedHere_.clear();
}

void FileCopier::FolderMade(const std::string& dir) { foldersMade_.insert(PathKey(dir)); }

bool FileCopier::IsFolderMade(const std::string& dir) const { return foldersMade_.count(PathKey(dir)) > 0; }

bool FileCopier::MakeWayFor(const std::string& dest, bool folderMade) {
  if (!found_ || folderMade) return true;
  const DWORD attributes = disk_->Attributes(dest);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  const std::string key = PathKey(dest);
  if (copiedHere_.count(key)) return true;
  switch (found_(dest)) {
    case FoundFile::Previous:
      return true;
    case FoundFile::EditedAndKept:
      keptFiles_.push_back(dest);
      if (done_) done_("Edited file kept in place, not replaced", dest);
      return false;
    case FoundFile::TheirOwn:
      break;
  }
  // A read-only file says it is not to be replaced: the copy is refused, as it always was.
  if (attributes & FILE_ATTRIBUTE_READONLY) return true;
  if (disk_->Recycle(dest)) {
    recycledFiles_.push_back(dest);
    return true;
  }
  unreplacedFiles_.push_back(dest);
  if (done_) done_("File that was there before kept in place, not replaced", dest);
  Fail("The file " + dest + " was there before and was not replaced: no recycle bin took it", 0);
  return false;
}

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
  const bool targetMade = IsFolderMade(targetDir);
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
      // A link planted where the copy goes would take the files wherever it points.
      if (disk_->IsLinkBelow(targetDir, subTarget)) {
        linkedPaths_.push_back(subTarget);
        continue;
      }
      // Logged whether it is there already or not: the log's side tells the two apart.
      if (log_) log_(LogRecord::Folder, subTarget);
      // The copy goes on regardless: the files below then fail, each one reported.
      if (disk_->MakeFolder(subTarget)) {
        FolderMade(subTarget);
      } else {
        DWORD error = GetLastError();
        if (!disk_->IsDirectory(subTarget)) Fail("The folder " + subTarget + " could not be created", error);
      }
      result = CopyFolder(source + name, subTarget, skipFolder);
    } else {
      if (!exactName) {
        Refuse(sourceDir, entry.cFileName);
        continue;
      }
      const std::string& name = *exactName;
      const std::string destDir = packages_.TargetDirFor(targetDir, name);
      const std::string dest = AddBackslash(destDir) + name;
      if (!LiesBelow(dest, packages_.TargetDirFor(treeTarget_, name))) {
        Refuse(sourceDir, entry.cFileName);
        continue;
      }
      // A folder this run made was empty: nothing can stand in a file's place there.
      const bool destDirMade = destDir == targetDir ? targetMade : IsFolderMade(destDir);
      if (!destDirMade && disk_->IsLinkBelow(destDir, dest)) {
        linkedPaths_.push_back(dest);
        continue;
      }
      if (!MakeWayFor(dest, destDirMade)) continue;
      if (found_ && !destDirMade) copiedHere_.insert(PathKey(dest));
      if (log_) log_(LogRecord::File, dest);
      DWORD error = disk_->CopyFileIn(source + name, dest, entry.dwFileAttributes, entry.ftLastWriteTime);
      result = error == ERROR_SUCCESS;
      if (result) {
        ++filesCopied_;
        if (progress_) progress_(filesCopied_);
      } else {
        Fail("The file " + dest + " could not be copied", error);
      }
    }
  } while (result && FindNextFileW(find.get(), &entry));
  return result;
}

