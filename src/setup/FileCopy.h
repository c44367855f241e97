#pragma once
// Copying a category folder into its target: the recursive copy with its folder and file log
// records, the package redirection, and the installed-file time mark (midnight of the source's
// local date), by which removal later tells files that were saved again since.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Disk.h"
#include "InstallLog.h"

// The time-of-day half of the file's last-write time as a DOS date-time in local time (hours in
// bits 11-15, minutes in bits 5-10, seconds / 2 in bits 0-4), read as InstalledTimeOfDay does:
// midnight under either offset of the zone reads as 0. With reset, the last-write time becomes
// 00:00:00 of the same local date. 0 for a missing file or one that cannot be opened for reading
// and writing; never fails otherwise.
uint16_t FileTimeOfDay(const std::string& path, bool reset);


// The number of files that CopyTree would copy from sourceDir (names that begin with "." and
// everything below such folders, refused names and linked folders left out); 0 for a missing
// folder. One walk of the folders.
int32_t CountFilesToCopy(const std::string& sourceDir);

// Where a package's own files go: the IDE's package folder (".bpl", ".dpl") and DCP folder
// (".dcp", ".bpi", ".lib"), as read from the IDE; an empty folder leaves the file where it is.
struct PackageFolders {
  std::string dplDir;
  std::string dcpDir;

  // The folder this file belongs in: dir, or the output folder for its extension (compared
  // ignoring case).
  std::string TargetDirFor(const std::string& dir, const std::string& fileName) const;
};

// What a file found where the copy puts a file is.
enum class FoundFile {
  TheirOwn,       // the user's own or another product's: to the recycle bin before it is replaced
  EditedAndKept,  // an installed file the user edited, which its removal kept: left as it is
  Previous,       // the previous installation's, which its removal could not take: replaced
};

class FileCopier {
 public:
  // A Folder or File record; called with the full path before the folder is created or the
  // file is copied, so a copy that fails is logged too. A folder that exists already is logged.
  using LogFunction = std::function<void(LogRecord kind, const std::string& path)>;
  // The number of files this copier has copied so far, after each one.
  using ProgressFunction = std::function<void(int32_t filesCopied)>;
  // A file that could not be copied or a folder that could not be created, with the system's
  // error code at the point of failure.
  using FailFunction = std::function<void(const std::string& what, uint32_t systemError)>;

  // What a file found at a destination is, one that this run has not copied. Without a
  // FoundFunction every file found is replaced and nothing is looked for.
  using FoundFunction = std::function<FoundFile(const std::string& dest)>;
  // Told of each file found that the copy leaves in place ("Edited file kept in place, not
  // replaced"); what the copy changes, the disk reports.
  using DoneFunction = std::function<void(const std::string& what, const std::string& path)>;

  // disk: where the copy makes its folders and files.
  FileCopier(Disk& disk, LogFunction log, ProgressFunction progress = nullptr, FailFunction fail = nullptr,
                      FoundFunction found = nullptr);
  void SetDoneFunction(DoneFunction done) { done_ = std::move(done); }

  // A new run: it has made no folder and copied no file yet.
  void StartRun();
  // A folder this run made (the copy tells itself of those it makes): it was empty, so no file
  // copied into it is looked for first.
  void FolderMade(const std::string& dir);

  // Copies everything below sourceDir into targetDir, depth first, skipping names that begin
  // with "."; true when every attempted file copy succeeded. A package category's copy names
  // its packages' output folders; their files go there instead. The first failed copy ends the
  // whole tree. Installed files lose the read-only bit and carry the installed-file time.
  // Folders that are junctions or symbolic links are not entered. A name the ANSI code page
  // cannot hold exactly, or whose destination would not lie below targetDir (or the package
  // folder it is redirected to), is neither copied nor logged but added to RefusedNames; the
  // copy goes on without it. A destination folder or file that is a junction or symbolic link
  // is neither entered nor written, but added to LinkedPaths; the copy goes on. A file found at
  // a destination in a folder this run did not make (one attribute query each) is what the
  // FoundFunction says: an edited file to keep stays as it is, is neither copied nor logged, and
  // is added to KeptFiles; the previous installation's is replaced; anyone else's goes to the
  // recycle bin first (RecycledFiles) or, where no bin takes it, stays as it is, neither copied
  // nor logged (UnreplacedFiles, a failure). Either way the copy goes on. A read-only file found
  // is not recycled: it refuses the copy.
  // The folders directly below sourceDir that skipFolders names (ignoring case) are left out:
  // the caller copies them elsewhere.
  bool CopyTree(const std::string& sourceDir, const std::string& targetDir, const PackageFolders& packages = {},
                const std::vector<std::string>& skipFolders = {});

  int32_t FilesCopied() const { return filesCopied_; }
  // The source paths of the names refused so far, characters the code page lacks shown as "?".
  const std::vector<std::string>& RefusedNames() const { return refusedNames_; }
  // The destinations kept so far instead of being replaced.
  const std::vector<std::string>& KeptFiles() const { return keptFiles_; }
  // The destinations left alone so far because they are links.
  const std::vector<std::string>& LinkedPaths() const { return linkedPaths_; }
  // Files found that were anyone else's, moved to the recycle bin before the copy replaced them.
  const std::vector<std::string>& RecycledFiles() const { return recycledFiles_; }
  // Files found that were anyone else's and that no recycle bin took: left as they are.
  const std::vector<std::string>& UnreplacedFiles() const { return unreplacedFiles_; }

 private:
  bool CopyFolder(const std::string& sourceDir, const std::string& targetDir,
                  const std::string& skipFolder);
  // Whether the copy may write dest: false when a file found there stays as it is.
  bool MakeWayFor(const std::string& dest, bool folderMade);
  bool IsFolderMade(const std::string& dir) const;
  void Refuse(const std::string& sourceDir, const std::wstring& name);
  void Fail(const std::string& what, DWORD error);

  LogFunction log_;
  ProgressFunction progress_;
  FailFunction fail_;
  FoundFunction found_;
  DoneFunction done_;
  int32_t filesCopied_ = 0;
  std::string treeTarget_;
  std::string treeSource_;                // of the tree being copied, as given
  std::vector<std::string> skipFolders_;  // directly below treeSource_
  PackageFolders packages_;  // of the tree being copied
  std::vector<std::string> refusedNames_;
  std::vector<std::string> keptFiles_;
  std::vector<std::string> linkedPaths_;
  std::vector<std::string> recycledFiles_;
  std::vector<std::string> unreplacedFiles_;
  // This run's: folders it made, and files it copied into folders it did not make (by PathKey).
  std::unordered_set<std::string> foldersMade_;
  std::unordered_set<std::string> copiedHere_;
  Disk* disk_;
};
