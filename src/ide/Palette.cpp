// The component palette of the IDE: adding a class to a page, placing the page, and taking a
// class out again.
//
// PlacePalettePage reorders the "\Palette" key's values without ever deleting the key: Windows
// enumerates values in the order they were created, so a value deleted and written again moves
// to the end. Writing the values that belong after "Data Controls" again, one at a time and in
// the wanted order, gives the new order while every other value stays untouched. Each value is
// copied into a backup key before it is deleted, so that a run cut short between the delete
// and the write loses no page: RestorePalettePages puts back what the palette lacks. The backup
// key is the caller's, below the product's own key: the Palette key is the IDE's, and holds
// nothing of ours. Earlier builds kept it in the Palette key as "Setup Backup", which a removal
// still restores from and deletes.

#include "Palette.h"

#include "AnsiText.h"
#include "PathList.h"

namespace {

const char kPaletteKey[] = "\\Palette";
const char kEarlierPaletteBackupKey[] = "\\Palette\\Setup Backup";

// The module that qualifies one of the product's own classes from IDE version 6 on.
std::string ModuleOf(const std::string& className) {
  std::string upper = UpperAscii(className);
  std::string module;
  if (upper.compare(0, 8, "TPELMORA") == 0) module = "Pelmora";
  if (upper == "TPELMORANAVIGATOR") module = "PelmoraNavigator";
  if (upper == "TPELMORADATASET") module = "PelmoraData";
  return module;
}

struct PaletteEntry {
  std::string name;
  RegValue value;
};

// Deletes the value and writes it again with its own kind and data, which moves it last. A
// write that fails is tried once more, so that the value is not lost; nothing is deleted that
// is not in the backup first.
bool RewriteLast(RegKey& key, RegKey& backup, const PaletteEntry& entry) {
  if (backup.SetValue(entry.name, entry.value) != RegStatus::Ok) return false;
  if (key.DeleteValue(entry.name) != RegStatus::Ok) return false;
  if (key.SetValue(entry.name, entry.value) == RegStatus::Ok) return true;
  key.SetValue(entry.name, entry.value);
  return false;
}

}  // namespace

bool Palette::Add(const std::string& page, const std::string& className) {
  if (className.empty() || !Written()) return true;
  std::string qualified = className;
  if (ide_.IdeVersion > 5 && className.find('.') == std::string::npos) {
    std::string module = ModuleOf(className);
    if (!module.empty()) qualified = module + "." + className;
  }
  RegText old = ide_.TryReadRegString(RegRoot::CurrentUser, kPaletteKey, page);
  // A page that exists but cannot be read is never replaced by the new class alone.
  if (!old.readable()) return false;
  std::string classes = Trim(old.text);
  // A plain substring test, as the IDE's own lists are compared.
  if (ContainsAscii(classes, qualified)) return true;
  if (!classes.empty() && classes.back() != ';') classes += ';';
  classes += qualified + ";";
  return ide_.WriteRegString(RegRoot::CurrentUser, kPaletteKey, page, classes);
}

void Palette::PlacePage(const std::string& page, const std::string& backupKey) {
  // Without a place for the backup the pages are not moved at all.
  if (!Written() || page.empty() || backupKey.empty() || UpperAscii(page) == "DATA ACCESS") return;
  const std::string key = ide_.FullKey(kPaletteKey);

  std::vector<PaletteEntry> entries;
  {
    std::unique_ptr<RegKey> reader = ide_.registry().OpenKey(RegRoot::CurrentUser, key, RegAccess::Read);
    if (!reader) return;
    for (uint32_t index = 0;; ++index) {
      PaletteEntry entry;
      RegStatus status = reader->EnumValue(index, &entry.name, &entry.value);
      if (status == RegStatus::NotFound) break;
      if (status != RegStatus::Ok) return;  // a list read only in part is never written back
      entries.push_back(std::move(entry));
    }
  }
  std::unique_ptr<RegKey> writer = ide_.registry().OpenKey(RegRoot::CurrentUser, key, RegAccess::Write);
  if (!writer || entries.size() < 2) return;

  std::vector<PaletteEntry> wanted = entries;
  auto moved = wanted.end();
  for (auto it = wanted.begin(); it != wanted.end(); ++it)
    if (SameTextAscii(it->name, page)) {
      moved = it;
      break;
    }
  if (moved == wanted.end()) return;
  PaletteEntry placed = *moved;
  wanted.erase(moved);
  auto anchor = wanted.end();
  for (auto it = wanted.begin(); it != wanted.end(); ++it)
    if (UpperAscii(it->name) == "DATA CONTROLS") {
      anchor = it;
      break;
    }
  if (anchor == wanted.end()) return;
  size_t first = static_cast<size_t>(anchor - wanted.begin()) + 1;
  wanted.insert(wanted.begin() + first, std::move(placed));

  bool inOrder = true;
  for (size_t i = 0; i < entries.size(); ++i) inOrder = inOrder && entries[i].name == wanted[i].name;
  if (inOrder) return;
  std::unique_ptr<RegKey> backup = ide_.registry().CreateKey(RegRoot::CurrentUser, backupKey, RegAccess::All);
  if (!backup) return;
  for (size_t i = first; i < wanted.size(); ++i)
    if (!RewriteLast(*writer, *backup, wanted[i])) return;  // the backup stays for RestorePalettePages
  backup.reset();
  ide_.registry().DeleteTree(RegRoot::CurrentUser, backupKey);
}

void Palette::RestorePages(const std::string& backupKey) {
  if (!Written()) return;
  for (const std::string& key : {backupKey, ide_.FullKey(kEarlierPaletteBackupKey)})
    if (!key.empty()) RestorePagesFrom(key);
}

void Palette::RestorePagesFrom(const std::string& backupKey) {
  std::unique_ptr<RegKey> backup = ide_.registry().OpenKey(RegRoot::CurrentUser, backupKey, RegAccess::Read);
  if (!backup) return;
  std::unique_ptr<RegKey> palette = ide_.registry().OpenKey(RegRoot::CurrentUser, ide_.FullKey(kPaletteKey), RegAccess::All);
  if (!palette) return;
  bool complete = true;
  PaletteEntry entry;
  for (uint32_t index = 0; backup->EnumValue(index, &entry.name, &entry.value) == RegStatus::Ok; ++index)
    if (palette->QueryValue(entry.name, nullptr) == RegStatus::NotFound)
      complete = palette->SetValue(entry.name, entry.value) == RegStatus::Ok && complete;
  backup.reset();
  palette.reset();
  if (complete) ide_.registry().DeleteTree(RegRoot::CurrentUser, backupKey);
}

std::vector<std::string> Palette::PageChoices() const {
  std::vector<std::string> pages;
  if (!Written()) return pages;
  for (const std::string& page : ide_.ReadValueNames(RegRoot::CurrentUser, kPaletteKey))
    if (page.size() > 1 && page[0] != '.' && page.find(".Hidden") == std::string::npos) pages.push_back(page);
  return pages;
}

void Palette::Remove(const std::string& className) {
  if (!Written()) return;
  for (const std::string& page : ide_.ReadValueNames(RegRoot::CurrentUser, kPaletteKey)) {
    RegText list = ide_.TryReadRegString(RegRoot::CurrentUser, kPaletteKey, page);
    if (!list.readable()) continue;
    if (RemoveClassFromList(list.text, className)) ide_.WriteRegString(RegRoot::CurrentUser, kPaletteKey, page, list.text);
  }
}

bool RemoveClassFromList(std::string& list, const std::string& className) {
  const std::string wanted = UpperAscii(className);
  std::vector<std::string> items = SplitPathList(list);
  bool removed = false;
  for (std::string& item : items) {
    std::string compared = UpperAscii(item);
    size_t dot = compared.find('.');
    if (dot != std::string::npos) compared = compared.substr(dot + 1);
    if (compared == wanted) {
      item.clear();
      removed = true;
    }
  }
  if (removed) list = JoinPathList(items);
  return removed;
}

void Palette::Apply(InstallLog& log, const std::string& page, const std::string& className) {
  if (!Written()) return;
  log.Add(LogRecord::Component, className);
  Add(page, className);
}
