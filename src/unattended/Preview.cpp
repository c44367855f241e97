/*
 * Builds the text of a preview that lists what an installation or removal would change. Registry
 * changes come from comparing two dumps of each key the overlay marks as changed: one from the
 * base registry and one from the overlay. File and folder changes come from the preview disk.
 * PlanText sorts every change into titled groups by its key's path, with files first, and counts
 * them. PreviewPlan fills in the heading and the add-on line from the form and joins the disk's
 * changes with the registry's.
 */
#include "Preview.h"

#include <algorithm>
#include <map>

#include "AnsiText.h"
#include "ChangeText.h"
#include "TextFile.h"

namespace {

// One key's spelling and its values in enumeration order. The dumps map these by upper-case path,
// so the base and overlay sides of one key meet whatever their case.
struct KeyState {
  std::string spelled;  // the key's path as the registry spells it
  std::vector<std::pair<std::string, RegValue>> values;
};

// Every key at and below path as registry shows it, by path in upper case.
void Dump(Registry& registry, RegRoot root, const std::string& path, std::map<std::string, KeyState>* keys) {
  // A key that cannot be opened adds nothing, so a key missing on one side has no entry in that
  // side's map.
  std::unique_ptr<RegKey> key = registry.OpenKey(root, path, RegAccess::Read);
  if (!key) return;
  KeyState& state = (*keys)[UpperAscii(path)];
  state.spelled = path;
  std::string name;
  RegValue value;
  for (uint32_t i = 0; key->EnumValue(i, &name, &value) == RegStatus::Ok; ++i) state.values.emplace_back(name, value);
  std::vector<std::string> subkeys;
  key->SubKeyNames(&subkeys);
  // An empty path stands for the root itself, so its subkeys are named without a leading
  // backslash.
  for (const std::string& subkey : subkeys) Dump(registry, root, path.empty() ? subkey : path + "\\" + subkey, keys);
}

// The path with each part as the registry spells it, where it finds the part.
std::string Spelled(Registry& registry, RegRoot root, const std::string& upperPath) {
  std::string spelled;
  size_t start = 0;
  // Walks the path part by part, looking each part up among the subkeys of what has been spelled
  // so far. A part not found keeps its upper-case form. For example, "SOFTWARE\NORVIK" becomes
  // "Software\Norvik" when both keys exist with that case. An empty path gives an empty result.
  while (start <= upperPath.size() && !upperPath.empty()) {
    size_t end = upperPath.find('\\', start);
    if (end == std::string::npos) end = upperPath.size();
    std::string part = upperPath.substr(start, end - start);
    if (std::unique_ptr<RegKey> parent = registry.OpenKey(root, spelled, RegAccess::Read)) {
      std::vector<std::string> names;
      parent->SubKeyNames(&names);
      for (const std::string& name : names)
        if (SameTextAscii(name, part)) part = name;
    }
    spelled += (spelled.empty() ? "" : "\\") + part;
    start = end + 1;
  }
  return spelled;
}

// Value names match regardless of ASCII case; the result is null when the key has no such value.
const RegValue* FindValue(const KeyState& state, const std::string& name) {
  for (const auto& [valueName, value] : state.values)
    if (SameTextAscii(valueName, name)) return &value;
  return nullptr;
}

Change KeyChange(ChangeAction action, const std::string& key) {
  Change change;
  change.action = action;
  change.subject = ChangeSubject::Key;
  change.path = key;
  return change;
}

Change ValueChange(ChangeAction action, const std::string& key, const std::string& name, const RegValue* before,
                   const RegValue* after) {
  Change change;
  change.action = action;
  change.subject = ChangeSubject::Value;
  change.path = key;
  change.name = name;
  // Before or after stays empty when the value does not exist on that side.
  if (before) change.before = ValueText(*before);
  if (after) change.after = ValueText(*after);
  return change;
}

}  // namespace

std::vector<Change> RegistryChanges(OverlayRegistry& overlay, Registry& base) {
  std::vector<Change> changes;
  for (const auto& [root, upperPath] : overlay.ChangedKeys()) {
    std::map<std::string, KeyState> before, after;
    Dump(base, root, Spelled(base, root, upperPath), &before);
    Dump(overlay, root, Spelled(overlay, root, upperPath), &after);
    std::vector<std::string> keys;
    for (const auto& entry : before) keys.push_back(entry.first);
    for (const auto& entry : after)
      if (!before.count(entry.first)) keys.push_back(entry.first);
    // The keys of both dumps are taken once each, sorted by upper-case path, so a key comes before
    // the keys below it.
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys) {
      auto was = before.find(key);
      auto will = after.find(key);
      const KeyState* old = was == before.end() ? nullptr : &was->second;
      const KeyState* now = will == after.end() ? nullptr : &will->second;
      // The name shown follows the overlay's spelling while the key is still there, and the base's
      // once it is deleted.
      const std::string name = KeyName(root, (now ? now : old)->spelled);
      if (!old) changes.push_back(KeyChange(ChangeAction::Made, name));
      if (!now) changes.push_back(KeyChange(ChangeAction::Deleted, name));
      // For a key that existed before, each of its values is reported as deleted or changed,
      // compared with the overlay's value of the same name.
      if (old)
        for (const auto& [valueName, value] : old->values) {
          const RegValue* next = now ? FindValue(*now, valueName) : nullptr;
          if (!next)
            changes.push_back(ValueChange(ChangeAction::Deleted, name, valueName, &value, nullptr));
          else if (!(*next == value))
            changes.push_back(ValueChange(ChangeAction::Changed, name, valueName, &value, next));
        }
      // Values new to the key: all of them for a made key, otherwise those the base did not have.
      if (now)
        for (const auto& [valueName, value] : now->values)
          if (!old || !FindValue(*old, valueName))
            changes.push_back(ValueChange(ChangeAction::Made, name, valueName, nullptr, &value));
    }
  }
  return changes;
}

namespace {

// kGroups ends the list and sizes the arrays; this order is the order of the sections in the text.
enum Group { Files, LibraryPaths, Packages, Palette, Help, Uninstall, Records, Other, kGroups };

const char* const kGroupTitles[kGroups] = {
    "Files and folders",   "IDE library paths",  "Packages",
    "Palette",             "Help",               "Add/Remove Programs",
    "The setup's own records (install log and saved choices)", "Other settings",
};

// The tests run in order and the first match wins, so an Uninstall key counts as Add/Remove
// Programs even below the product key. The appended backslash lets a key ending in Help match
// "\HELP\".
Group GroupOf(const std::string& key, const std::string& productKey) {
  const std::string upper = UpperAscii(key) + "\\";
  auto has = [&](const char* part) { return upper.find(part) != std::string::npos; };
  if (has("\\CURRENTVERSION\\UNINSTALL\\")) return Uninstall;
  // productKey is taken below HKEY_CURRENT_USER; an empty productKey puts nothing into Records.
  if (!productKey.empty() && StartsWithAscii(upper, UpperAscii("HKEY_CURRENT_USER\\" + productKey) + "\\"))
    return Records;
  if (has("\\KNOWN PACKAGES") || has("\\DISABLED PACKAGES") || has("\\PACKAGE CACHE\\")) return Packages;
  if (has("\\PALETTE")) return Palette;
  if (has("\\HELP\\")) return Help;
  if (has("\\LIBRARY\\") || has("\\C++\\PATHS\\") || has("\\GLOBALS\\") || has("\\ENVIRONMENT VARIABLES\\"))
    return LibraryPaths;
  return Other;
}

}  // namespace

std::string PlanText(const PlanSubject& subject, const std::vector<Change>& changes) {
  std::vector<std::string> groups[kGroups];
  for (const Change& change : changes) {
    // Files and folders always go to the first group, whatever their path.
    const bool onDisk = change.subject == ChangeSubject::File || change.subject == ChangeSubject::Folder;
    groups[onDisk ? Files : GroupOf(change.path, subject.productKey)].push_back(PlanLine(change));
  }
  std::string text = subject.heading + "\r\nNothing was changed: this is what the run would change.\r\n";
  size_t count = 0;
  for (int group = 0; group < kGroups; ++group) {
    text += "\r\n" + std::string(kGroupTitles[group]) + "\r\n";
    // Each group prints its title, with "no change" when empty, so the text always shows all eight
    // sections.
    if (groups[group].empty()) text += "  no change\r\n";
    for (const std::string& line : groups[group]) text += "  " + line + "\r\n";
    count += groups[group].size();
  }
  text += "\r\nAdd-on\r\n  " + subject.addOnLine + "\r\n";
  if (!subject.finishText.empty()) {
    text += "\r\nThe finish page would say\r\n";
    // Blank lines of the finish text are left out.
    for (const std::string& line : SplitLines(subject.finishText))
      if (!line.empty()) text += "  " + line + "\r\n";
  }
  // The count covers the group lines only, not the add-on or finish lines; one change gives "1
  // change in all."
  text += "\r\n" + std::to_string(count) + (count == 1 ? " change" : " changes") + " in all.\r\n";
  return text;
}

std::string PreviewPlan(const TSetupForm& form, bool removal, OverlayRegistry& overlay, Registry& base,
                        const PreviewDisk& disk, const std::string& endText) {
  PlanSubject subject;
  subject.heading = std::string("Preview of the ") + (removal ? "removal" : "installation") + " of " + form.places().productTitle;
  subject.productKey = form.places().productKey;
  subject.addOnLine = removal ? "The add-on has its own entry in Add/Remove Programs: this removal leaves it."
                              : "Not part of the preview: a run through the page offers it after the installation; "
                                "a silent run installs it only with /AddOn.";
  subject.finishText = endText;
  // Disk changes come first, then registry ones, and PlanText keeps this order within each group.
  std::vector<Change> changes = disk.Changes();
  for (Change& change : RegistryChanges(overlay, base)) changes.push_back(std::move(change));
  return PlanText(subject, changes);
}
