#pragma once
// The file system as an installation and a removal change it: the folders they make and remove,
// the files they copy, edit, delete or recycle, and the reads that must see those changes. The
// runs go through a Disk, so that a preview can lay its changes over the real disk in memory
// (PreviewDisk) while the same code runs; SystemDisk is the real one. The medium is only read,
// and is read directly.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ByteStream.h"

class Disk {
 public:
  virtual ~Disk() = default;

  // The entry's attributes; INVALID_FILE_ATTRIBUTES when nothing is there.
  virtual DWORD Attributes(const std::string& path) = 0;
  bool IsFile(const std::string& path);
  bool IsDirectory(const std::string& path);
  // Whether any entry below folder on the way to path, path included, is a junction, symbolic link
  // or other reparse point, which would take what is written or deleted where it points; folder itself is
  // the caller's. Both in full form, path below folder; the walk stops at the first entry that is
  // not there. Wine shows a Unix symbolic link to a folder as a reparse point, one to a file not.
  virtual bool IsLinkBelow(const std::string& folder, const std::string& path);
  // LastWriteTimeOfDay of the file as it is now.
  virtual uint16_t TimeOfDay(const std::string& path) = 0;
  // The whole file; false when it cannot be read.
  virtual bool ReadText(const std::string& path, std::string* content) = 0;
  // FindLibraryFiles in the folder as it is now.
  virtual std::vector<std::string> FindFiles(const std::string& dir, const std::string& mask) = 0;
  // Every entry of dir with the wide names the file system keeps ("." and ".." left out), in the
  // order it lists them; empty when dir cannot be listed. The real folder: the medium is read as
  // it lies.
  struct FolderEntry {
    std::wstring name;
    DWORD attributes = 0;
  };
  virtual std::vector<FolderEntry> ListFolder(const std::string& dir);

  // One folder whose parent exists; false with the system's error (GetLastError) otherwise.
  virtual bool MakeFolder(const std::string& path) = 0;
  // The folder and every missing parent; true when it exists afterwards.
  bool MakeFolders(const std::string& path);
  // An empty folder; false with the system's error otherwise.
  virtual bool RemoveFolder(const std::string& path) = 0;
  // CopyInstalledFile: ERROR_SUCCESS, or the system's error where the copy failed.
  virtual DWORD CopyFileIn(const std::string& source, const std::string& dest, DWORD sourceAttributes,
                           const FILETIME& sourceWriteTime) = 0;
  // Deletes a file; with clearAttributes, a read-only one too. False with the system's error.
  virtual bool RemoveFile(const std::string& path, bool clearAttributes = false) = 0;
  // RecycleOrKeep: true when the file went to the recycle bin.
  virtual bool Recycle(const std::string& path) = 0;
  // Replaces an existing file's content through WriteFileSafely.
  virtual bool WriteText(const std::string& path, const std::string& content) = 0;
  // A new file holding what content gives, with the attributes (read-only, hidden, system,
  // archive) and last-write time given; never one that is there (ERROR_FILE_EXISTS). A partial
  // file is deleted. ERROR_SUCCESS, ERROR_READ_FAULT when content failed, or the system's error.
  // A disk that cannot take a file from a stream (one that only records) answers
  // ERROR_NOT_SUPPORTED.
  virtual DWORD CreateFileFrom(const std::string& path, ByteSource& content, DWORD attributes,
                               const FILETIME& writeTime);
};

// The real disk.
class SystemDisk : public Disk {
 public:
  DWORD Attributes(const std::string& path) override;
  uint16_t TimeOfDay(const std::string& path) override;
  bool ReadText(const std::string& path, std::string* content) override;
  std::vector<std::string> FindFiles(const std::string& dir, const std::string& mask) override;
  bool MakeFolder(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  DWORD CopyFileIn(const std::string& source, const std::string& dest, DWORD sourceAttributes,
                   const FILETIME& sourceWriteTime) override;
  bool RemoveFile(const std::string& path, bool clearAttributes = false) override;
  bool Recycle(const std::string& path) override;
  bool WriteText(const std::string& path, const std::string& content) override;
  DWORD CreateFileFrom(const std::string& path, ByteSource& content, DWORD attributes,
                       const FILETIME& writeTime) override;
  // Also where path, as the system resolves it, is not folder's own place plus the rest of path:
  // the links that attributes do not show (Wine's links to files) are found so.
  bool IsLinkBelow(const std::string& folder, const std::string& path) override;

 private:
  std::vector<char> buffer_;  // the copy's, kept between files
};

// InstalledTimeOfDay of the file's last-write time, read from the directory entry. A missing
// file, a folder or a read-only file reads as 0.
uint16_t LastWriteTimeOfDay(const std::string& path);

// Writes a new file from content (Disk::CreateFileFrom); buffer is reused between calls.
DWORD WriteNewFile(const std::string& path, ByteSource& content, DWORD attributes, const FILETIME& writeTime,
                   std::vector<char>& buffer);

// The time of day of a last-write time as removal judges an installed file: the DOS time of day
// in local time by the rule of the date itself (hours in bits 11-15, minutes in bits 5-10,
// seconds / 2 in bits 0-4), but 0 (untouched) whenever the time is midnight under either the
// zone's standard or its daylight offset, as installers that used one fixed offset left it.
uint16_t InstalledTimeOfDay(const FILETIME& writeTime);

// The last-write time that an installed copy of a file with this last-write time carries:
// 00:00:00 local time of its local date. False when the time has no DOS date (before 1980).
bool InstalledFileTime(const FILETIME& sourceTime, FILETIME* installedTime);

// What an installed copy of a file carries: the source's attributes with read-only taken off
// (normal when none are left), and the installed-file time, or the source's own time when it has
// no DOS date.
struct InstalledStamp {
  DWORD attributes;
  FILETIME writeTime;
};
InstalledStamp InstalledStampOf(DWORD sourceAttributes, const FILETIME& sourceWriteTime);

// Copies one file as an installed file, through two handles: the data, then the attributes
// (read-only taken off) and the installed-file time set on the handle that wrote it. A read-only
// destination refuses the copy; a partial copy is deleted. ERROR_SUCCESS, or the system's error
// code where it failed. buffer is reused between calls.
DWORD CopyInstalledFile(const std::string& source, const std::string& dest, DWORD sourceAttributes,
                        const FILETIME& sourceWriteTime, std::vector<char>& buffer);

// Whether the entry at path, which lies below folder (both in full form), is elsewhere than
// folder's resolved place plus the rest of path, every link on the way followed as the system
// follows it (GetFinalPathNameByHandle). False when either is not there or the system cannot
// say (before Vista).
bool ResolvesElsewhere(const std::string& folder, const std::string& path);

// Moves one file to the recycle bin without any dialog, progress window or error box; true
// when the shell reported success.
bool SendToRecycleBin(const std::string& path, HWND owner = nullptr);

// Whether the drive that holds path has a recycle bin.
bool HasRecycleBin(const std::string& path);

// Moves one file to the recycle bin only when a bin takes it: the drive must have a bin, and
// the file must arrive there (the shell deletes outright on drives without one, or over the
// bin's size). A file that did not arrive is put back in place from a link made beforehand;
// when it cannot be put back, that second name (RecycleSpareName) stays, holding the file.
// True when the file is in the bin.
bool RecycleOrKeep(const std::string& path);
// The same with the step that hands the file to the shell given (SendToRecycleBin above).
bool RecycleOrKeep(const std::string& path, const std::function<void(const std::string&)>& sendToBin);
// The second name RecycleOrKeep gives a file while the shell has it: beside it, ".setup-keep" added.
std::string RecycleSpareName(const std::string& path);

// The full paths (dir with "\" + name) of the ordinary files matching dir + mask: no folders,
// no hidden or system files, no names beginning with ".". An empty dir names no folder and
// finds nothing. A name matches by itself, never through its generated short name.
std::vector<std::string> FindLibraryFiles(const std::string& dir, const std::string& mask);

// Whether mask ("*" and "?" wildcards) matches the whole name, ignoring the case of a to z;
// "*.*" and "Name.*" also match names without an extension.
bool MaskMatchesLongName(const std::string& name, const std::string& mask);
