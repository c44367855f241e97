#pragma once
// Names and paths that come from the installation medium, checked before anything is written:
// a name the ANSI code page cannot hold exactly is refused (the ANSI listing functions would
// hand back a look-alike, U+FF0F becoming "/"), a destination must lie below its target folder,
// and a folder that is a junction or symbolic link is not entered.

#include <windows.h>

#include <optional>
#include <string>

// The name in the ANSI code page when it converts exactly (no best-fit look-alike, no default
// character) and holds none of "\", "/" and ":"; nothing otherwise.
std::optional<std::string> ExactAnsiName(const std::wstring& name);

// The name for a message: characters the code page lacks shown as "?".
std::string DisplayAnsiName(const std::wstring& name);

// True when path, fully resolved, lies strictly below folder (fully resolved too). Compared on
// the resolved forms, so "..", "." and doubled separators cannot lead out.
bool LiesBelow(const std::string& path, const std::string& folder);

// A folder entry that is a reparse point (junction or symbolic link): following it could leave
// the medium or come back to the folder itself for ever.
inline bool IsLinkedFolder(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}
