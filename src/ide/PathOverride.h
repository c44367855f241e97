#pragma once
// The user's PATH override of a release from 2009 on (Environment Variables, PATH), through
// which the IDE finds runtime packages outside its own package folder.

#include <functional>
#include <string>
#include <vector>

#include "InstallLog.h"
#include "LibraryInstall.h"

// What a change to the PATH override did.
enum class PathOverrideChange {
  NoKey,       // the IDE has no Environment Variables key: nothing written
  Unreadable,  // PATH could not be read whole: nothing written
  Present,     // an entry named the folder already
  Added,       // put in front of the value there
  Created,     // the value was made as "<folder>;$(PATH)"
};

class PathOverride {
 public:
  explicit PathOverride(TComponentInstall& ide) : ide_(ide) {}

  // The entry logged, with whether the value is made for it, just before it is written.
  PathOverrideChange Apply(InstallLog& log, const std::string& dir);
  // Undoes the logged entries (the log keeps them as one record).
  void Undo(const std::vector<std::string>& entries, bool valueMade) { Remove(entries, valueMade); }

  // Puts dir in front of PATH, making the value "<dir>;$(PATH)" when there is none. beforeWrite
  // gets whether the value is to be made, just before it is written. Never creates the
  // Environment Variables key.
  PathOverrideChange Add(const std::string& dir, const std::function<void(bool created)>& beforeWrite);
  // Takes the entries out of PATH; deletes the value when it is then exactly "$(PATH)" and
  // created says this program made it. A value that cannot be read whole, or that loses no
  // entry, is left alone. Like the library paths, PATH is changed as UTF-16 text and keeps its
  // kind.
  void Remove(const std::vector<std::string>& entries, bool created);

 private:
  TComponentInstall& ide_;
};
