// Sets the flag that makes a release from 2009 on rebuild its copy of the library paths.

#include "PathsFlag.h"

#include <windows.h>

namespace {

const char kGlobalsKey[] = "\\Globals";
const char kForceUpdate[] = "ForceEnvOptionsUpdate";

}  // namespace

IdeChange PathsFlag::Apply(InstallLog& log) {
  // Logged first, as every change: the removal knows the installation set it.
  log.NotePathsChanged();
  return Set();
}

IdeChange PathsFlag::Set() {
  if (!ide_.Release || !ide_.KeyExists(RegRoot::CurrentUser, ide_.BaseKey)) return {IdeChange::LeftAlone};
  RegStatus status;
  std::unique_ptr<RegKey> key = ide_.registry().CreateKey(RegRoot::CurrentUser, ide_.FullKey(kGlobalsKey), RegAccess::Write, &status);
  if (key) status = key->SetValue(kForceUpdate, MakeAnsiString("1"));
  if (status != RegStatus::Ok || !key) return IdeChange::Failure(status.systemError() ? status.systemError() : ERROR_GEN_FAILURE);
  return {};
}
