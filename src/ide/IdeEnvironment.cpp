// What a release from 2009 on keeps beside its library paths: the flag that makes it rebuild its
// own copy of them (EnvOptions.proj) from the registry, and the user's PATH override, through
// which it finds runtime packages outside its own package folder.
//
// The flag is set rather than EnvOptions.proj edited: that file is the IDE's own MSBuild file,
// which this program cannot parse and rewrite safely.

#include "LibraryInstall.h"

#include <windows.h>

#include "AnsiText.h"
#include "PathList.h"

namespace {

const char kGlobalsKey[] = "\\Globals";
const char kForceUpdate[] = "ForceEnvOptionsUpdate";
const char kEnvironmentKey[] = "\\Environment Variables";
const char kPathValue[] = "PATH";
const char kPathMacro[] = "$(PATH)";

bool SameFolder(const std::string& a, const std::string& b) {
  std::string x = a, y = b;
  while (!x.empty() && x.back() == '\\') x.pop_back();
  while (!y.empty() && y.back() == '\\') y.pop_back();
  return SameTextAscii(x, y);
}

}  // namespace

IdeChange TComponentInstall::ForceEnvOptionsUpdate() {
  if (!Release || !KeyExists(RegRoot::CurrentUser, BaseKey)) return {IdeChange::LeftAlone};
  RegStatus status;
  std::unique_ptr<RegKey> key = registry_.CreateKey(RegRoot::CurrentUser, FullKey(kGlobalsKey), RegAccess::Write, &status);
  if (key) status = key->SetValue(kForceUpdate, MakeAnsiString("1"));
  if (status != RegStatus::Ok || !key) return IdeChange::Failure(status.systemError() ? status.systemError() : ERROR_GEN_FAILURE);
  return {};
}

std::string TComponentInstall::DefaultPackageDplFolder(const std::string& platform) const {
  if (!Release) return std::string();
  const bool win32 = platform.empty() || SameTextAscii(platform, "Win32");
  return ExpandPlatformPath(win32 ? "$(BDSCOMMONDIR)\\Bpl" : "$(BDSCOMMONDIR)\\Bpl\\$(Platform)",
                            win32 ? std::string("Win32") : platform);
}

PathOverrideChange TComponentInstall::AddToPathOverride(const std::string& dirText,
                                                        const std::function<void(bool created)>& beforeWrite) {
  std::string dir = dirText;
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  if (!Release || dir.empty() || !KeyExists(RegRoot::CurrentUser, FullKey(kEnvironmentKey)))
    return PathOverrideChange::NoKey;
  RegText current = TryReadRegString(RegRoot::CurrentUser, kEnvironmentKey, kPathValue);
  if (!current.readable()) return PathOverrideChange::Unreadable;
  const bool create = current.status == RegReadStatus::Missing;
  std::vector<std::string> items = SplitPathList(create ? std::string(kPathMacro) : current.text);
  for (const std::string& item : items)
    if (SameFolder(item, dir)) return PathOverrideChange::Present;
  // In front: the IDE's own folders and the system's PATH come after ours, as "$(PATH)" last.
  items.insert(items.begin(), dir);
  if (beforeWrite) beforeWrite(create);
  if (!WriteRegString(RegRoot::CurrentUser, kEnvironmentKey, kPathValue, JoinPathList(items)))
    return PathOverrideChange::Unreadable;
  return create ? PathOverrideChange::Created : PathOverrideChange::Added;
}

void TComponentInstall::RemoveFromPathOverride(const std::vector<std::string>& entries, bool created) {
  if (!Release || entries.empty()) return;
  RegText current = TryReadRegString(RegRoot::CurrentUser, kEnvironmentKey, kPathValue);
  if (current.status != RegReadStatus::Ok) return;
  std::vector<std::string> items = SplitPathList(current.text);
  bool removed = false;
  for (std::string& item : items)
    for (const std::string& mine : entries)
      if (!mine.empty() && !item.empty() && SameFolder(item, mine)) {
        item.clear();
        removed = true;
      }
  if (!removed) return;
  const std::string rest = JoinPathList(items);
  if (created && SameTextAscii(rest, kPathMacro))
    DeleteRegValue(RegRoot::CurrentUser, kEnvironmentKey, kPathValue);
  else
    WriteRegString(RegRoot::CurrentUser, kEnvironmentKey, kPathValue, rest);
}
