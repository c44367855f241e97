// The IDE's Known Packages: the value name is the package file, its data the description.

#include "KnownPackages.h"

#include <windows.h>

#include "AnsiText.h"
#include "FileSystem.h"

namespace {

const char kKnownPackagesKey[] = "\\Known Packages";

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

std::string KnownPackagesKey(PackageIde ide) {
  return ide == PackageIde::Ide64 ? "\\Known Packages x64" : kKnownPackagesKey;
}

std::string DisabledPackagesKey(PackageIde ide) {
  return ide == PackageIde::Ide64 ? "\\Disabled Packages x64" : "\\Disabled Packages";
}

// Whether a [DELETE] PACKAGE text names the package of a Known Packages entry: it occurs in the
// entry's file name, ignoring the case of a to z, beginning in the name before its extension.
// Folder names never count ("Bin" or "\" would name the IDE's own packages), nor does an
// extension alone (".bpl" would name them all).
bool PackageFileNameHolds(const std::string& entry, const std::string& text) {
  if (text.empty()) return false;
  const size_t slash = entry.find_last_of("\\/:");
  const std::string fileName = slash == std::string::npos ? entry : entry.substr(slash + 1);
  const size_t dot = fileName.rfind('.');
  const size_t at = FindAscii(fileName, text);
  return at != std::string::npos && (dot == std::string::npos || at < dot);
}

}  // namespace

bool KnownPackages::Has64BitIde() const {
  return ide_.KeyExists(RegRoot::CurrentUser, ide_.FullKey(KnownPackagesKey(PackageIde::Ide64)));
}

IdeChange KnownPackages::Register(const std::string& path, const std::string& description, PackageIde ide) {
  if (path.empty()) return {};
  // The key is never created: an IDE without Known Packages would not read the entry, and the
  // x64 key exists only where the 64-bit IDE is installed.
  RegStatus status;
  std::unique_ptr<RegKey> key =
      ide_.registry().OpenKey(RegRoot::CurrentUser, ide_.FullKey(KnownPackagesKey(ide)), RegAccess::Write, &status);
  if (key)
    status = key->SetValue(path, MakeAnsiString(description));
  else if (status == RegStatus::Ok)
    status = RegStatus::Failed;
  if (status != RegStatus::Ok) return IdeChange::Failure(SystemErrorOf(status));
  if (ide_.Release) {
    // A package the user once disabled would stay unloaded, and a stale cache entry would
    // describe the old build of it.
    // The IDE may have written the same file through one of its macros.
    const std::string disabled = DisabledPackagesKey(ide);
    const std::string expanded = ide_.ExpandPath(path);
    for (const std::string& name : ide_.ReadValueNames(RegRoot::CurrentUser, disabled))
      if (SameTextAscii(name, path) || (!HasUnresolvedMacro(expanded) && SameTextAscii(ide_.ExpandPath(name), expanded)))
        ide_.DeleteRegValue(RegRoot::CurrentUser, disabled, name);
    DeletePackageCache(path);
  }
  return {};
}

void KnownPackages::Unregister(const std::string& path, PackageIde ide) {
  if (path.empty()) return;
  const std::string known = KnownPackagesKey(ide);
  for (const std::string& name : ide_.ReadValueNames(RegRoot::CurrentUser, known))
    if (SameTextAscii(name, path)) ide_.DeleteRegValue(RegRoot::CurrentUser, known, name);
  if (ide_.Release) DeletePackageCache(path);
}

void KnownPackages::DeletePackageCache(const std::string& path) {
  const std::string name = ExtractFileName(path);
  // A name that is not a plain file name could reach another key.
  if (!IsBareFileName(name)) return;
  ide_.registry().DeleteTree(RegRoot::CurrentUser, ide_.FullKey("\\Package Cache\\" + name));
}

void KnownPackages::RemoveMatching(const std::string& text) {
  for (const std::string& name : ide_.ReadValueNames(RegRoot::CurrentUser, kKnownPackagesKey))
    if (PackageFileNameHolds(name, text)) ide_.DeleteRegValue(RegRoot::CurrentUser, kKnownPackagesKey, name);
}

void KnownPackages::RemoveObsolete(const std::string& text) {
  if (text.empty() || text == "." || text == "\\") return;
  std::vector<PackageIde> ides = {PackageIde::Ide32};
  // The 64-bit IDE's list only where it is installed; it is never made here.
  if (ide_.Release && Has64BitIde()) ides.push_back(PackageIde::Ide64);
  for (PackageIde ide : ides) {
    const std::string known = KnownPackagesKey(ide);
    // Wherever the package lies: an older release registered from the IDE's own Bin goes too.
    for (const std::string& name : ide_.ReadValueNames(RegRoot::CurrentUser, known))
      if (PackageFileNameHolds(name, text)) ide_.DeleteRegValue(RegRoot::CurrentUser, known, name);
  }
}

IdeChange KnownPackages::Apply(InstallLog& log, const std::string& path, const std::string& description,
                               PackageIde ide) {
  // Logged before the IDE learns of it, so that a run cut short in between leaves nothing in the
  // IDE that removal does not undo.
  log.Add(ide == PackageIde::Ide64 ? LogRecord::Package64 : LogRecord::Package, path);
  return Register(path, description, ide);
}
