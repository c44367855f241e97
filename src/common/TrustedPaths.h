#pragma once
// Checks on paths and names that the program reads back from places it does not control (its
// own install log, a settings file's [DELETE] section) before it deletes anything they name.

#include <string>
#include <vector>

// A reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$), with or without
// an extension, ignoring case: opening such a name reaches a device, not a file.
bool IsDeviceName(const std::string& part);

// Whether path lies strictly below folder, both local paths ("C:\...") compared in their full
// form (GetFullPathNameA), ignoring the case of a to z. A drive root is never a folder that something lies below.
bool IsBelowFolder(const std::string& path, const std::string& folder);

// A local path ("C:\...", not the drive root) that the system takes as it stands: no wildcards,
// stream suffixes, device names, "." or ".." parts, trailing dots or blanks. A trailing "\" and
// a doubled "\" are allowed.
bool IsOwnFullForm(std::string path);

// A file that removal may delete: a local path in full ("C:\..."), written in its own full form
// (no "." or ".." parts, no trailing dots or blanks; a doubled "\\" is one), without wildcards, stream suffixes or
// device names, lying below one of folders. Folders count only when written in their own full
// form too: a logged "C:\Comps\..\Windows" names no folder.
bool IsRemovableLoggedFile(const std::string& path, const std::vector<std::string>& folders);

// The same check with the folders prepared once, for the thousands of items of one removal:
// RemovalFolders keeps the folders that count, in full form with a trailing "".
std::vector<std::string> RemovalFolders(const std::vector<std::string>& folders);
bool IsRemovableBelow(const std::string& path, const std::vector<std::string>& removalFolders);

// Whether two paths name the same file: their full forms (GetFullPathNameA, which also makes a
// doubled "\" one) are equal ignoring the case of a to z. False when either has no full form.
bool IsSamePath(const std::string& a, const std::string& b);

// A bare file mask whose name part holds a literal character: "NvGrid*.dcu" names a product's
// files, "*.dcu" or "?.dcu" would name everyone's.
bool IsSpecificFileMask(const std::string& mask);

// A bare help file name with a name part and an extension, without wildcards: "Pelmora.hlp".
bool IsHelpFileName(const std::string& name);
