#pragma once
// Small helpers over the Windows file system: path parts, existence, folder creation, file ages
// as DOS date-times, and the system's text for an error.

#include <cstdint>
#include <string>

// The full path of the running program.
std::string ModulePath();
// The user's temporary folder, with its trailing "\"; empty when the system gives none.
std::string UserTempFolder();

// The directory part of path up to and including its last "\" or ":"; empty when it has none.
std::string ExtractFilePath(const std::string& path);
// The part of path after its last "\" or ":".
std::string ExtractFileName(const std::string& path);
// The extension of the file-name part from its last ".", with the dot; empty when it has none.
std::string ExtractFileExt(const std::string& path);

bool IsFile(const std::string& path);
// A bare file name or mask: no folder, drive or parent reference that could point outside the
// folder it is taken in.
bool IsBareFileName(const std::string& name);
// A folder named in full: a drive and a root ("C:\...") or a network share ("\\server\...").
// Anything else would be taken relative to the current directory.
bool IsAbsoluteFolder(const std::string& path);
bool IsDirectory(const std::string& path);
// Creates dir with every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::string& dir);

// A file time (UTC) as a DOS date and time in local time; false before 1980 or past 2107.
bool LocalDosDateTime(const struct _FILETIME& utc, uint16_t* date, uint16_t* time);

// The last-write time in local time packed as a DOS date-time (date in the high 16 bits), so
// that a later time is a larger number; -1 for a missing file or a directory.
int32_t FileAge(const std::string& path);

// The system's text for an error code.
std::string SystemErrorText(unsigned long error);
