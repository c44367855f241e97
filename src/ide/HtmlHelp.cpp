// The HTML Help list of the releases from XE8 on: each value of Help\HtmlHelp1Files below the
// user's key names one .chm (value name its title, data its full path), which the IDE's help
// opens beside its own.

#include "HtmlHelp.h"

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

bool HtmlHelp::Supported() const { return ide_.Release && ide_.Release->keyNumber >= 16; }

std::string HtmlHelp::KeyToMake() const {
  if (!ide_.KeyExists(RegRoot::CurrentUser, ide_.FullKey(kHelpKey))) return kHelpKey;
  if (!ide_.KeyExists(RegRoot::CurrentUser, ide_.FullKey(kHtmlHelpKey))) return kHtmlHelpKey;
  return std::string();
}

std::string HtmlHelp::TitleFor(const std::string& title, const std::string& chmPath) const {
  const std::vector<std::string> names = ide_.ReadValueNames(RegRoot::CurrentUser, kHtmlHelpKey);
  auto usable = [&](const std::string& candidate) {
    if (std::none_of(names.begin(), names.end(), [&](const std::string& name) { return SameTextAscii(name, candidate); }))
      return true;
    RegText current = ide_.TryReadRegString(RegRoot::CurrentUser, kHtmlHelpKey, candidate);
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

IdeChange HtmlHelp::Register(const std::string& title, const std::string& chmPath) {
  if (!Supported() || !ide_.KeyExists(RegRoot::CurrentUser, ide_.BaseKey)) return {IdeChange::LeftAlone};
  if (title.empty() || chmPath.empty()) return IdeChange::Failure(ERROR_INVALID_PARAMETER);
  // Below the user's key, which exists: the IDE's own key is never made here.
  RegStatus status;
  std::unique_ptr<RegKey> key =
      ide_.registry().CreateKey(RegRoot::CurrentUser, ide_.FullKey(kHtmlHelpKey), RegAccess::Write, &status);
  if (key) status = key->SetValue(title, MakeAnsiString(chmPath));
  if (key && status == RegStatus::Ok) return {};
  return IdeChange::Failure(status.systemError() ? status.systemError() : ERROR_ACCESS_DENIED);
}

void HtmlHelp::Unregister(const std::string& title, const std::string& chmPath,
                                           const std::string& madeKey) {
  if (!ide_.Release || title.empty()) return;
  RegText current = ide_.TryReadRegString(RegRoot::CurrentUser, kHtmlHelpKey, title);
  // Another product, or a later installation of ours elsewhere, may have taken the title since.
  if (current.status == RegReadStatus::Ok && SameTextAscii(current.text, chmPath))
    ide_.DeleteRegValue(RegRoot::CurrentUser, kHtmlHelpKey, title);
  if (SameTextAscii(madeKey, kHtmlHelpKey) || SameTextAscii(madeKey, kHelpKey)) {
    if (IsEmptyKey(ide_.registry(), ide_.FullKey(kHtmlHelpKey))) ide_.registry().DeleteTree(RegRoot::CurrentUser, ide_.FullKey(kHtmlHelpKey));
    if (SameTextAscii(madeKey, kHelpKey) && IsEmptyKey(ide_.registry(), ide_.FullKey(kHelpKey)))
      ide_.registry().DeleteTree(RegRoot::CurrentUser, ide_.FullKey(kHelpKey));
  }
}

HtmlHelp::Applied HtmlHelp::Apply(InstallLog& log, const std::string& title, const std::string& chmPath) {
  // Another product's help listed under the same title keeps it; ours takes a free one.
  const std::string listed = TitleFor(title, chmPath);
  // Logged first, with the keys this run makes, so that the removal takes out exactly these.
  log.NoteHtmlHelpKeyMade(KeyToMake());
  log.AddHtmlHelp({listed, chmPath});
  return {listed, Register(listed, chmPath)};
}
