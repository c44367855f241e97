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
const wchar_t kPathMacro[] = L"$(PATH)";

// PATH is the IDE's text, compared and rewritten in UTF-16 as the library paths are.
bool SameFolder(const std::wstring& a, const std::wstring& b) {
  std::wstring x = a, y = b;
  while (!x.empty() && x.back() == L'\\') x.pop_back();
  while (!y.empty() && y.back() == L'\\') y.pop_back();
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
  RegWideText current = TryReadRegWide(RegRoot::CurrentUser, kEnvironmentKey, kPathValue);
  if (!current.readable()) return PathOverrideChange::Unreadable;
  const bool create = current.status == RegReadStatus::Missing;
  std::vector<std::wstring> items = SplitWidePathList(create ? std::wstring(kPathMacro) : current.text);
  const std::wstring entry = AnsiToWide(dir);
  for (const std::wstring& item : items)
    if (SameFolder(item, entry)) return PathOverrideChange::Present;
  // In front: the IDE's own folders and the system's PATH come after ours, as "$(PATH)" last.
  items.insert(items.begin(), entry);
  if (beforeWrite) beforeWrite(create);
  if (!WriteRegWide(RegRoot::CurrentUser, kEnvironmentKey, kPathValue, JoinWidePathList(items), current.type))
    return PathOverrideChange::Unreadable;
  return create ? PathOverrideChange::Created : PathOverrideChange::Added;
}

void TComponentInstall::RemoveFromPathOverride(const std::vector<std::string>& entries, bool created) {
  if (!Release || entries.empty()) return;
  RegWideText current = TryReadRegWide(RegRoot::CurrentUser, kEnvironmentKey, kPathValue);
  if (current.status != RegReadStatus::Ok) return;
  std::vector<std::wstring> items = SplitWidePathList(current.text);
  bool removed = false;
  for (std::wstring& item : items)
    for (const std::string& mine : entries)
      if (!mine.empty() && !item.empty() && SameFolder(item, AnsiToWide(mine))) {
        item.clear();
        removed = true;
      }
  if (!removed) return;
  const std::wstring rest = JoinWidePathList(items);
  if (created && SameTextAscii(rest, std::wstring(kPathMacro)))
    DeleteRegValue(RegRoot::CurrentUser, kEnvironmentKey, kPathValue);
  else
    WriteRegWide(RegRoot::CurrentUser, kEnvironmentKey, kPathValue, rest, current.type);
}
