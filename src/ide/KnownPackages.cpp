// The IDE's Known Packages: the value name is the package file, its data the description.

#include "LibraryInstall.h"

#include "AnsiText.h"
#include "PathList.h"
#include "TrustedPaths.h"

namespace {

const char kKnownPackagesKey[] = "\\Known Packages";

}  // namespace

bool TComponentInstall::RegisterPackage(const std::string& path, const std::string& description) {
  if (path.empty()) return true;
  return WriteRegString(RegRoot::CurrentUser, kKnownPackagesKey, path, description);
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
