#pragma once
// The file work of removing an installation: deleting or recycling installed files, the
// recycle bin and the mask search of the [DELETE] section's FILE entries.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Moves one file to the recycle bin without any dialog, progress window or error box; true
// when the shell reported success.
bool SendToRecycleBin(const std::string& path, HWND owner = nullptr);

// Moves one file to the recycle bin only when a bin takes it: the drive must have a bin, and
// the file must arrive there (the shell deletes outright on drives without one, or over the
// bin's size). A file that did not arrive is put back in place from a link made beforehand.
// True when the file is in the bin.
bool RecycleOrKeep(const std::string& path);

// What became of one installed file.
enum class FileRemoval {
  Deleted,
  Protected,  // below a setup folder: never touched
  Recycled,
  Kept,       // an edited source file that no recycle bin took: it stays, never deleted for good
  Failed,     // it could not be deleted; GetLastError says why
};

// Removes one installed file. Files below setupDir or loggedSetupDir (each empty or ending in
// "\") are never touched. A source file (".pas", ".dfm", ".inc", ".dpr") whose time of day is
// no longer midnight was saved since the installation: it goes to the recycle bin and
// recycledCount grows by one, or, when no bin takes it, it is kept. Anything else is deleted.
FileRemoval RemoveInstalledFile(const std::string& path, const std::string& setupDir,
                                const std::string& loggedSetupDir, int32_t& recycledCount);

// RemoveInstalledFile as a yes or no: true when the file is gone, protected or recycled.
bool DeleteOrRecycle(const std::string& path, const std::string& setupDir,
                     const std::string& loggedSetupDir, int32_t& recycledCount);

// The full paths (dir with "\" + name) of the ordinary files matching dir + mask: no folders,
// no hidden or system files, no names beginning with ".". An empty dir names no folder and
// finds nothing. A name matches by itself, never through its generated short name.
std::vector<std::string> FindLibraryFiles(const std::string& dir, const std::string& mask);

// Whether mask ("*" and "?" wildcards) matches the whole name, ignoring the case of a to z;
// "*.*" and "Name.*" also match names without an extension.
bool MaskMatchesLongName(const std::string& name, const std::string& mask);
