#pragma once
// The flag that makes a release from 2009 on rebuild its own copy of the library paths
// (EnvOptions.proj) from the registry at its next start: Globals\ForceEnvOptionsUpdate "1".
//
// The flag is set rather than EnvOptions.proj edited: that file is the IDE's own MSBuild file,
// which this program cannot parse and rewrite safely.

#include "InstallLog.h"
#include "LibraryInstall.h"

class PathsFlag {
 public:
  explicit PathsFlag(TComponentInstall& ide) : ide_(ide) {}

  // Logged, then set.
  IdeChange Apply(InstallLog& log);
  // After a removal took entries out of the paths: the IDE's copy still names them, so the flag
  // is set again, never cleared (whether the IDE read it since cannot be known).
  IdeChange Undo() { return Set(); }

  // Sets the flag below the user's key (the Globals key is made when missing); LeftAlone up to
  // 2007 and for an IDE without the user's key.
  IdeChange Set();

 private:
  TComponentInstall& ide_;
};
