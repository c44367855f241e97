#pragma once
// The file work of removing an installation: deleting or recycling installed files.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Disk.h"

// What became of one installed file.
enum class FileRemoval {
  Deleted,
  Protected,  // below a setup folder: never touched
  Recycled,
  Kept,       // an edited source file that no recycle bin took: it stays, never deleted for good
  Failed,     // it could not be deleted; GetLastError says why
};

// Removes one installed file from disk. Files below setupDir or
// loggedSetupDir (each empty or ending in "\") are never touched. A file a user edits (sources
// ".pas", ".dfm", ".inc", ".dpr", ".cpp", ".c", ".h", ".hpp"; projects ".dpk", ".dproj",
// ".cbproj", ".bpr", ".bpk"; texts ".txt") whose time of day is no longer midnight was saved
// since the installation: it goes to the recycle bin and recycledCount grows by one, or, when no
// bin takes it, it is kept. Anything else is deleted.
FileRemoval RemoveInstalledFile(const std::string& path, const std::string& setupDir,
                                const std::string& loggedSetupDir, int32_t& recycledCount, Disk& disk);

