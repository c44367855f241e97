#pragma once
// Checks on paths and names that the program reads back from places it does not control (its
// own install log, a settings file's [DELETE] section) before it deletes anything they name.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$, CONOUT$), with or without
// an extension, ignoring case: opening such a name reaches a device, not a file.
bool IsDeviceName(const std::string& part);

// The length of the root that a path in full form begins with: 3 for "C:\", up to and including
// the "\" after the share for "\\server\share\"; 0 for anything else, "\\?\" and "\\.\" (devices)
// among them.
size_t PathRootLength(const std::string& path);

// The full form of path (GetFullPathNameA); empty when the system cannot make one.
std::string FullPathName(const std::string& path);

// Whether path lies strictly below folder, both full paths ("C:\..." or "\\server\share\...")
// compared in their full form (GetFullPathNameA), ignoring the case of a to z. A drive or share
// root is never a folder that something lies below.
bool IsBelowFolder(const std::string& path, const std::string& folder);

// A path in full ("C:\..." or "\\server\share\..."), written in its own full form (no "." or ".."
// parts, no trailing dots or blanks; a doubled "\" is one), without wildcards, stream suffixes or
// device names; a trailing "\" is allowed. A root alone is none.
bool IsOwnFullPath(std::string path);

// A file that removal may delete: a path in full ("C:\..." or "\\server\share\..."), written in its own full form
// (no "." or ".." parts, no trailing dots or blanks; a doubled "\\" is one), without wildcards, stream suffixes or
// device names, lying below one of folders. Folders count only when written in their own full
// form too: a logged "C:\Comps\..\Windows" names no folder.
bool IsRemovableLoggedFile(const std::string& path, const std::vector<std::string>& folders);

// The same check with the folders prepared once, for the thousands of items of one removal:
// RemovalFolders keeps the folders that count, in full form with a trailing "".
std::vector<std::string> RemovalFolders(const std::vector<std::string>& folders);
bool IsRemovableBelow(const std::string& path, const std::vector<std::string>& removalFolders);
// The outermost of removalFolders that path lies in or is (with its trailing "\"); empty when none.
std::string RecordedFolderOf(const std::string& path, const std::vector<std::string>& removalFolders);

// The folders that no removal deletes, recycles or removes anything in, whatever its log says.
struct ProtectedFolders {
  std::vector<std::string> system;      // nothing in them or below: the Windows and system folders
  std::vector<std::string> shared;      // Program Files, ProgramData: nothing but below an IDE folder
  std::vector<std::string> ideFolders;  // the IDE's RootDir and common folders
  std::string profiles;                 // the profiles folder: neither it nor a profile's root itself
};
// Whether path is a drive or share root, the profiles folder or a profile's root, or is or lies
// below a protected folder; a file directly in a root, in the profiles folder or in a profile's
// root is protected too (a folder there, made by an installation, is not). A path without a full
// form is protected.
bool IsProtectedPath(const std::string& path, const ProtectedFolders& floor, bool isFolder = false);
// The protected folders of this system, with the IDE's folders given.
ProtectedFolders SystemProtectedFolders(std::vector<std::string> ideFolders);

// The protected folders, found when they are first asked for: finding the system's loads the
// shell's libraries, which an installation with nothing to remove never needs.
class ProtectedFloor {
 public:
  explicit ProtectedFloor(ProtectedFolders folders) : folders_(std::move(folders)) {}
  explicit ProtectedFloor(std::function<ProtectedFolders()> find) : find_(std::move(find)) {}
  const ProtectedFolders& folders() {
    if (!folders_) folders_ = find_();
    return *folders_;
  }

 private:
  std::function<ProtectedFolders()> find_;
  std::optional<ProtectedFolders> folders_;
};

// Whether two paths name the same file: their full forms (GetFullPathNameA, which also makes a
// doubled "\" one) are equal ignoring the case of a to z. False when either has no full form.
bool IsSamePath(const std::string& a, const std::string& b);
// Whether one of paths names the same file as path (IsSamePath).
bool NamesSamePath(const std::vector<std::string>& paths, const std::string& path);

// The full form of path as a page or log shows it (one "\" where it was doubled), or path itself
// when the system cannot make one.
std::string FullFormOf(const std::string& path);

// A bare file mask whose name part holds a literal character: "NvGrid*.dcu" names a product's
// files, "*.dcu" or "?.dcu" would name everyone's.
bool IsSpecificFileMask(const std::string& mask);

// A bare help file name with a name part and an extension, without wildcards: "Pelmora.hlp".
bool IsHelpFileName(const std::string& name);
