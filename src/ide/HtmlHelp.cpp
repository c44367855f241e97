// The HTML Help list of the releases from XE8 on: each value of Help\HtmlHelp1Files below the
// user's key names one .chm (value name its title, data its full path), which the IDE's help
// opens beside its own.

#include "LibraryInstall.h"

#include <windows.h>

#include <algorithm>

#include "AnsiText.h"

namespace {

const char kHelpKey[] = "\\Help";
const char kHtmlHelpKey[] = "\\Help\\HtmlHelp1Files";

bool IsEmptyKey(Registry& registry, const std::string& key) {
  std::unique_ptr<RegKey> open = registry.OpenKey(RegRoot::CurrentUser, key, RegAccess::Read);
  if (!open) return false;
  std::string name;
  std::vector<std::string> subKeys;
  return open->EnumValue(0, &name, nullptr) == RegStatus::NotFound && open->SubKeyNames(&subKeys) == RegStatus::Ok &&
         subKeys.empty();
}

}  // namespace

bool TComponentInstall::RegistersHtmlHelp() const { return Release && Release->keyNumber >= 16; }

std::string TComponentInstall::HtmlHelpKeyToMake() const {
  if (!KeyExists(RegRoot::CurrentUser, FullKey(kHelpKey))) return kHelpKey;
  if (!KeyExists(RegRoot::CurrentUser, FullKey(kHtmlHelpKey))) return kHtmlHelpKey;
  return std::string();
}

std::string TComponentInstall::HtmlHelpTitleFor(const std::string& title, const std::string& chmPath) const {
  const std::vector<std::string> names = ReadValueNames(RegRoot::CurrentUser, kHtmlHelpKey);
  auto usable = [&](const std::string& candidate) {
    if (std::none_of(names.begin(), names.end(), [&](const std::string& name) { return SameTextAscii(name, candidate); }))
      return true;
    RegText current = TryReadRegString(RegRoot::CurrentUser, kHtmlHelpKey, candidate);
    return current.status == RegReadStatus::Ok && SameTextAscii(current.text, chmPath);
  };
  if (usable(title)) return title;
  // Each value takes one title at most: of one candidate more than there are values, one is free.
  std::string candidate;
  for (size_t n = 2; n <= names.size() + 2; ++n) {
    candidate = title + " (" + std::to_string(n) + ")";
    if (usable(candidate)) break;
  }
  return candidate;
}

IdeChange TComponentInstall::RegisterHtmlHelp(const std::string& title, const std::string& chmPath) {
  if (!RegistersHtmlHelp() || !KeyExists(RegRoot::CurrentUser, BaseKey)) return {IdeChange::LeftAlone};
  if (title.empty() || chmPath.empty()) return IdeChange::Failure(ERROR_INVALID_PARAMETER);
  // Below the user's key, which exists: the IDE's own key is never made here.
  RegStatus status;
  std::unique_ptr<RegKey> key =
      registry_.CreateKey(RegRoot::CurrentUser, FullKey(kHtmlHelpKey), RegAccess::Write, &status);
  if (key) status = key->SetValue(title, MakeAnsiString(chmPath));
  if (key && status == RegStatus::Ok) return {};
  return IdeChange::Failure(status.systemError() ? status.systemError() : ERROR_ACCESS_DENIED);
}

void TComponentInstall::UnregisterHtmlHelp(const std::string& title, const std::string& chmPath,
                                           const std::string& madeKey) {
  if (!Release || title.empty()) return;
  RegText current = TryReadRegString(RegRoot::CurrentUser, kHtmlHelpKey, title);
  // Another product, or a later installation of ours elsewhere, may have taken the title since.
  if (current.status == RegReadStatus::Ok && SameTextAscii(current.text, chmPath))
    DeleteRegValue(RegRoot::CurrentUser, kHtmlHelpKey, title);
  if (SameTextAscii(madeKey, kHtmlHelpKey) || SameTextAscii(madeKey, kHelpKey)) {
    if (IsEmptyKey(registry_, FullKey(kHtmlHelpKey))) registry_.DeleteTree(RegRoot::CurrentUser, FullKey(kHtmlHelpKey));
    if (SameTextAscii(madeKey, kHelpKey) && IsEmptyKey(registry_, FullKey(kHelpKey)))
      registry_.DeleteTree(RegRoot::CurrentUser, FullKey(kHelpKey));
  }
}
