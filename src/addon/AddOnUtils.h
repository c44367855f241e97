#pragma once
// Small file-system helpers of the add-on installer: the setup's own folder, path parts,
// folder creation, file ages as DOS date-times and the Windows directory.

#include <cstdint>
#include <string>

// The folder of the running program, with a trailing "\". Computed once per process.
std::string GetSetupDir();

// The directory part of path up to and including its last "\" or ":"; empty when it has none.
std::string ExtractFilePath(const std::string& path);
// The part of path after its last "\" or ":".
std::string ExtractFileName(const std::string& path);
// The extension of the file-name part from its last ".", with the dot; empty when it has none.
std::string ExtractFileExt(const std::string& path);

bool IsFile(const std::string& path);
bool IsDirectory(const std::string& path);
// Creates dir with every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::string& dir);

// The last-write time in local time packed as a DOS date-time (date in the high 16 bits), so
// that a later time is a larger number; -1 for a missing file or a directory.
int32_t FileAge(const std::string& path);

// The Windows directory, read whole whatever its length.
std::string GetWindowsDir();
