#pragma once
// The IDE's library paths: search and browsing, and from 2009 on the C++ include path, read and
// written whole in the IDE's own form; from XE2 on each platform has its own.

#include <functional>
#include <string>
#include <vector>

#include "InstallLog.h"
#include "LibraryInstall.h"

// What adding an entry did.
enum class LibraryPathChange {
  Unreadable,  // the path could not be read whole: nothing was written
  Present,     // an entry named the folder already
  Added,
  NoKey,       // the IDE has no key for this path (the include path's C++\Paths): nothing written
};

class LibraryPaths {
 public:
  explicit LibraryPaths(TComponentInstall& ide) : ide_(ide) {}

  // The entry logged (for its path and platform) just before the IDE's value is written.
  LibraryPathChange Apply(InstallLog& log, LibraryPath which, const std::string& dir,
                          const std::string& platform = std::string());
  // Undoes the entries logged for one path and platform; true when one was taken out.
  bool Undo(LibraryPath which, const std::vector<std::string>& entries, const std::string& platform = std::string()) {
    return Remove(which, entries, platform);
  }

  // The Read forms tell a path that cannot be read whole from an empty one; callers that change
  // a path and write it back hold the write then. An empty platform is the IDE's default one
  // (Win32).
  std::string SearchPathValueName() const;  // "SearchPath" for Delphi 3, else "Search Path"
  std::string GetSearchPath() const;
  RegText ReadSearchPath(const std::string& platform = std::string()) const;
  void SetSearchPath(const std::string& path, const std::string& platform = std::string());
  std::string GetBrowsingPath() const;  // empty up to version 3, which has none
  RegText ReadBrowsingPath(const std::string& platform = std::string()) const;
  void SetBrowsingPath(const std::string& path, const std::string& platform = std::string());
  RegText Read(LibraryPath which, const std::string& platform = std::string()) const;
  void Set(LibraryPath which, const std::string& path, const std::string& platform = std::string());
  // Adds dir (a trailing "\" dropped) to the path unless an entry names it already, ignoring
  // case. beforeWrite gets the entry just before the IDE's value is written. A path that cannot
  // be read is left alone. The value is changed as UTF-16 text and keeps its kind: the IDE's
  // other entries stay as they are, but trimmed, and empty entries go.
  LibraryPathChange Add(LibraryPath which, const std::string& dir,
                        const std::function<void(const std::string&)>& beforeWrite,
                        const std::string& platform = std::string());
  // Takes every entry that equals one of entries, ignoring case, out of the path, as UTF-16
  // text and keeping the value's kind. The value is written only when an entry was taken out
  // (the result): empty entries name nothing, and a path that cannot be read whole is never
  // written back.
  bool Remove(LibraryPath which, const std::vector<std::string>& entries, const std::string& platform = std::string());
  // The folders where removal looks for library files: the search path as stored (whatever
  // the IDE's version calls it) and the IDE's include and lib folders. Unexpanded.
  std::vector<std::string> FileFolders() const;
  // The same, expanded, for the releases from 2009 on: each platform's search path with its
  // own $(Platform), then the include and lib folders. Items that do not resolve stay as they
  // are (with "$(" in them).
  std::vector<std::string> PlatformFileFolders() const;
  // Whether the C++ include path key of the platform exists: C++\Paths\<platform> from XE2 on,
  // C++\Paths (Win32 only) from 2009 to XE. Never for the IDEs up to 2007.
  bool HasIncludePath(const std::string& platform = std::string()) const;

 private:
  TComponentInstall& ide_;
};
