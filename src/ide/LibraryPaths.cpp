// The IDE's library search and browsing paths, read and written whole in the IDE's own form.

#include "LibraryInstall.h"

namespace {

const char kLibraryKey[] = "\\Library";
const char kBrowsingPath[] = "Browsing Path";

}  // namespace

std::string TComponentInstall::SearchPathValueName() const {
  return IsDelphi && IdeVersion == 3 ? "SearchPath" : "Search Path";
}

std::string TComponentInstall::GetSearchPath() const { return ReadSearchPath().text; }

RegText TComponentInstall::ReadSearchPath() const {
  return TryReadRegString(RegRoot::CurrentUser, kLibraryKey, SearchPathValueName());
}

void TComponentInstall::SetSearchPath(const std::string& path) {
  WriteRegString(RegRoot::CurrentUser, kLibraryKey, SearchPathValueName(), path);
}

// Delphi 3, BCB 3 and earlier have no browsing path; a BDS counts by its year.
std::string TComponentInstall::GetBrowsingPath() const { return ReadBrowsingPath().text; }

RegText TComponentInstall::ReadBrowsingPath() const {
  if (IdeVersion <= 3) return RegText();
  return TryReadRegString(RegRoot::CurrentUser, kLibraryKey, kBrowsingPath);
}

void TComponentInstall::SetBrowsingPath(const std::string& path) {
  if (IdeVersion > 3) WriteRegString(RegRoot::CurrentUser, kLibraryKey, kBrowsingPath, path);
}
