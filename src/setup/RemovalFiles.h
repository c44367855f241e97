#pragma once
// The file work of removing an installation: deleting or recycling installed files, the
// recycle bin, palette class lists, help configuration lines and the mask search of the
// [DELETE] section's FILE entries.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Moves one file to the recycle bin without any dialog, progress window or error box; true
// when the shell reported success.
bool SendToRecycleBin(const std::string& path, HWND owner = nullptr);

// Removes one installed file. Files below setupDir or loggedSetupDir (each empty or ending in
// "\") are never touched and count as done. A source file (".pas", ".dfm", ".inc", ".dpr")
// whose time of day is no longer midnight was saved since the installation: it goes to the
// recycle bin and recycledCount grows by one. Anything else is deleted. True when the file is
// gone, protected or recycled.
bool DeleteOrRecycle(const std::string& path, const std::string& setupDir,
                     const std::string& loggedSetupDir, int32_t& recycledCount);

// Takes every entry naming className (with or without a "Unit." prefix, ignoring case) out of
// a ";"-separated class list, which is then rewritten without empty entries. True when an
// entry was removed; list is left as it was otherwise.
bool RemoveClassFromList(std::string& list, const std::string& className);

// Deletes every line of a help configuration file that contains helpFile ignoring case, and
// saves the file (lines ended by CR LF) only when a line went. True when it was rewritten.
// An empty helpFile matches nothing.
bool RemoveHelpLines(const std::string& configFile, const std::string& helpFile);

// The full paths (dir with "\" + name) of the ordinary files matching dir + mask: no folders,
// no hidden or system files, no names beginning with ".". An empty dir names no folder and
// finds nothing. A name matches by itself, never through its generated short name.
std::vector<std::string> FindLibraryFiles(const std::string& dir, const std::string& mask);

// Whether mask ("*" and "?" wildcards) matches the whole name, ignoring the case of a to z;
// "*.*" and "Name.*" also match names without an extension.
bool MaskMatchesLongName(const std::string& name, const std::string& mask);
