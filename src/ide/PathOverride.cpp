// The user's PATH override of a release from 2009 on, changed as UTF-16 text as the library paths
// are.

#include "PathOverride.h"

#include <windows.h>

#include "AnsiText.h"
#include "PathList.h"

namespace {

// Relative to the IDE's base key, both for the existence check through FullKey and for the read
// and write.
const char kEnvironmentKey[] = "\\Environment Variables";
const char kPathValue[] = "PATH";
const wchar_t kPathMacro[] = L"$(PATH)";

// PATH is the IDE's text, compared and rewritten in UTF-16 as the library paths are.
bool SameFolder(const std::wstring& a, const std::wstring& b) {
  // Trailing backslashes are dropped from both sides before comparing ignoring ASCII case, so
  // "C:\Lib\" and "c:\lib" are the same folder.
  std::wstring x = a, y = b;
  while (!x.empty() && x.back() == L'\\') x.pop_back();
  while (!y.empty() && y.back() == L'\\') y.pop_back();
  return SameTextAscii(x, y);
}

}  // namespace



PathOverrideChange PathOverride::Add(const std::string& dirText,
                                                        const std::function<void(bool created)>& beforeWrite) {
  std::string dir = dirText;
  // Only one trailing backslash is cut, so "C:\Lib\" is added as "C:\Lib".
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  // NoKey also covers releases up to 2007 (no Release) and an empty folder.
  if (!ide_.Release || dir.empty() || !ide_.KeyExists(RegRoot::CurrentUser, ide_.FullKey(kEnvironmentKey)))
    return PathOverrideChange::NoKey;
  RegWideText current = ide_.TryReadRegWide(RegRoot::CurrentUser, kEnvironmentKey, kPathValue);
  if (!current.readable()) return PathOverrideChange::Unreadable;
  // A missing value is built from "$(PATH)" alone, so the write gives "<dir>;$(PATH)".
  const bool create = current.status == RegReadStatus::Missing;
  std::vector<std::wstring> items = SplitWidePathList(create ? std::wstring(kPathMacro) : current.text);
  const std::wstring entry = AnsiToWide(dir);
  for (const std::wstring& item : items)
    if (SameFolder(item, entry)) return PathOverrideChange::Present;
  // In front: the IDE's own folders and the system's PATH come after ours, as "$(PATH)" last.
  items.insert(items.begin(), entry);
  // Called only once every check has passed, so the log records a change just before it is
  // written.
  if (beforeWrite) beforeWrite(create);
  // The value keeps the kind it was read with; a failed write reports Unreadable.
  if (!ide_.WriteRegWide(RegRoot::CurrentUser, kEnvironmentKey, kPathValue, JoinWidePathList(items), current.type))
    return PathOverrideChange::Unreadable;
  return create ? PathOverrideChange::Created : PathOverrideChange::Added;
}

void PathOverride::Remove(const std::vector<std::string>& entries, bool created) {
  if (!ide_.Release || entries.empty()) return;
  RegWideText current = ide_.TryReadRegWide(RegRoot::CurrentUser, kEnvironmentKey, kPathValue);
  if (current.status != RegReadStatus::Ok) return;
  std::vector<std::wstring> items = SplitWidePathList(current.text);
  // Every item matching any entry is cleared, duplicates included; empty entries never match.
  bool removed = false;
  for (std::wstring& item : items)
    for (const std::string& mine : entries)
      if (!mine.empty() && !item.empty() && SameFolder(item, AnsiToWide(mine))) {
        item.clear();
        removed = true;
      }
  if (!removed) return;
  const std::wstring rest = JoinWidePathList(items);
  // The value is deleted only when this program made it and, once the entries are taken out,
  // nothing but "$(PATH)" is left (ignoring case). Otherwise the rest is written back.
  if (created && SameTextAscii(rest, std::wstring(kPathMacro)))
    ide_.DeleteRegValue(RegRoot::CurrentUser, kEnvironmentKey, kPathValue);
  else
    ide_.WriteRegWide(RegRoot::CurrentUser, kEnvironmentKey, kPathValue, rest, current.type);
}

PathOverrideChange PathOverride::Apply(InstallLog& log, const std::string& dir) {
  // The log call rides on beforeWrite, so nothing is logged for NoKey, Unreadable or Present.
  return Add(dir, [&](bool created) { log.AddPathOverrideEntry(dir, created); });
}
