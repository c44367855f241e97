// The IDE's Known Packages: the value name is the package file, its data the description.

#include "LibraryInstall.h"

#include <windows.h>

#include "AnsiText.h"
#include "PathList.h"
#include "TrustedPaths.h"

namespace {

const char kKnownPackagesKey[] = "\\Known Packages";

}  // namespace

namespace {

// The Windows error code of a registry status; the memory registry gives none of its own.
uint32_t SystemErrorOf(RegStatus status) {
  if (status.systemError()) return status.systemError();
  switch (status.kind()) {
    case RegStatus::Ok: return 0;
    case RegStatus::NotFound: return ERROR_FILE_NOT_FOUND;
    case RegStatus::AccessDenied: return ERROR_ACCESS_DENIED;
    case RegStatus::Failed: break;
  }
  return ERROR_GEN_FAILURE;
}

}  // namespace

IdeChange TComponentInstall::RegisterPackage(const std::string& path, const std::string& description) {
  if (path.empty()) return {};
  // The key is never created: an IDE without Known Packages would not read the entry.
  RegStatus status;
  std::unique_ptr<RegKey> key = registry_.OpenKey(RegRoot::CurrentUser, FullKey(kKnownPackagesKey), RegAccess::Write, &status);
  if (key)
    status = key->SetValue(path, MakeAnsiString(description));
  else if (status == RegStatus::Ok)
    status = RegStatus::Failed;
  if (status != RegStatus::Ok) return IdeChange::Failure(SystemErrorOf(status));
  return {};
}

void TComponentInstall::RemoveKnownPackages(const std::string& text) {
  if (text.empty()) return;
  for (const std::string& name : ReadValueNames(RegRoot::CurrentUser, kKnownPackagesKey))
    if (ContainsAscii(name, text)) DeleteRegValue(RegRoot::CurrentUser, kKnownPackagesKey, name);
}

void TComponentInstall::RemoveObsoletePackages(const std::string& text) {
  if (text.empty() || text == "." || text == "\\") return;
  std::string ideBin = AddBackslash(RootDir) + "Bin";
  for (const std::string& name : ReadValueNames(RegRoot::CurrentUser, kKnownPackagesKey)) {
    if (!ContainsAscii(name, text)) continue;
    if (IsBelowFolder(ExpandPath(name), ideBin)) continue;
    DeleteRegValue(RegRoot::CurrentUser, kKnownPackagesKey, name);
  }
}
