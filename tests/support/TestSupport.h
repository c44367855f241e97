#pragma once
// Scratch places for tests: a registry key and a folder of their own, removed afterwards.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Disk.h"
#include "FileSystem.h"
#include "Registry.h"

// The real disk, for the code under test that changes files.
Disk& RealDisk();

// Bytes as hex digits, two per byte.
std::string HexBytes(const std::vector<uint8_t>& bytes);
// A registry value in a test's failure message: its kind and its bytes.
void PrintTo(const RegValue& value, std::ostream* os);

// A unique key below HKEY_CURRENT_USER\Software\SetupTests, deleted with everything below it.
class ScratchKey {
 public:
  explicit ScratchKey(Registry& registry);
  ~ScratchKey();
  ScratchKey(const ScratchKey&) = delete;
  ScratchKey& operator=(const ScratchKey&) = delete;

  // The key's path below HKEY_CURRENT_USER, without a leading "\".
  const std::string& path() const { return path_; }

 private:
  Registry& registry_;
  std::string path_;
};

// A unique folder below the system's temporary folder, deleted with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's full path, without a trailing "\".
  const std::string& path() const { return path_; }
  // path() + "\" + relative.
  std::string operator/(const std::string& relative) const { return path_ + "\\" + relative; }

 private:
  std::string path_;
};

// Wine puts recycled files into the XDG trash of $HOME, which the test session makes private,
// and names that home in WINEHOMEDIR. The trash folder, or empty when not under Wine.
std::string TrashFolder();

// Makes the recycle bin refuse files while it lives, as a bin over its size or a drive without
// one does: the trash's "info" or "files" folder is set aside and a plain file takes its name.
// The shell then deletes outright and still reports success.
class RecycleBinRefusal {
 public:
  explicit RecycleBinRefusal(const std::string& part);
  ~RecycleBinRefusal();
  RecycleBinRefusal(const RecycleBinRefusal&) = delete;
  RecycleBinRefusal& operator=(const RecycleBinRefusal&) = delete;
  bool active() const { return !folder_.empty(); }

 private:
  std::string folder_;
};

// Writes a file, creating its folder; returns whether it worked.
bool WriteTextFile(const std::string& path, const std::string& content);
// The file's content; empty when it cannot be read.
std::string ReadTextFile(const std::string& path);
// The tests' words for the program's own checks.
inline bool FileExists(const std::string& path) { return IsFile(path); }
inline bool DirectoryExists(const std::string& path) { return IsDirectory(path); }
// The names in the folder in the order the file system lists them, "." and ".." left out.
std::vector<std::string> FolderNames(const std::string& folder);
// Deletes path with everything below it; folder links are removed, never followed.
void RemoveTree(const std::string& path);
// Copies a folder with everything below it; false when anything could not be copied.
bool CopyFolderTree(const std::string& from, const std::string& to);
// Every folder ("<path>\") and file below dir, each folder's entries in name order; a file with
// its text ("<path>=<text>") when withContents. Files whose name skipFile takes are left out.
std::vector<std::string> TreeLines(const std::string& dir, bool withContents,
                                   const std::function<bool(const std::string& name)>& skipFile = {});

// A symbolic link at link to the folder target (a relative target counts from link's folder),
// made with the host's "ln -s" under Wine, whose own CreateSymbolicLink does nothing; removed
// again when the object goes. made() is false where no link could be made.
class FolderLink {
 public:
  FolderLink(const std::string& link, const std::string& target);
  ~FolderLink();
  FolderLink(const FolderLink&) = delete;
  FolderLink& operator=(const FolderLink&) = delete;
  bool made() const { return made_; }

 private:
  std::string link_;
  bool made_ = false;
};
bool RemoveFolderLink(const std::string& link);
// A symbolic link at link to the file target, made with the host's "ln -s" under Wine, which
// shows it as the file it names; false where none could be made. Deleting link removes the link.
bool MakeFileLink(const std::string& link, const std::string& target);

// A moment of local time as the file system keeps it (UTC).
FILETIME LocalFileTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second);
// Sets the last-write time of a file or folder; true when it worked.
bool SetLastWriteTime(const std::string& path, const FILETIME& time);
// The same for a local time.
bool SetLocalWriteTime(const std::string& path, int year, int month, int day, int hour, int minute, int second);
// The DOS date-time of a local time (date in the high 16 bits), as FileAge gives it.
int32_t DosDateTime(int year, int month, int day, int hour, int minute, int second);
