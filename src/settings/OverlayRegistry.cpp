/*
 * Lays a record of changes over another registry without writing to it. Each change is kept in
 * changes_ under the root and a canonical path (upper case, trailing "\" removed), so paths that
 * differ only in case or a trailing "\" share one entry. A handle keeps only its root, path and
 * access. Each call asks Exists, FindChanges and BaseKey again, so a handle sees changes made
 * through other handles or by DeleteTree. A deletion marks the key, and BaseKey then hides
 * everything at and below it, so a key made again afterwards starts empty. Every permission is
 * decided by opening the key below.
 */
#include "OverlayRegistry.h"

#include <algorithm>

#include "AnsiText.h"

namespace {

// Gives the form used as the key of changes_: "Software\Foo\" and "SOFTWARE\FOO" both give
// "SOFTWARE\FOO".
std::string Canonical(const std::string& path) {
  std::string upper = UpperAscii(path);
  while (!upper.empty() && upper.back() == '\\') upper.pop_back();
  return upper;
}

// Gives "" (the root) for a top-level name: "A\B\C" gives "A\B", and "A" gives "".
std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string LastName(const std::string& path) {
  size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The key itself and each key above it, deepest first, the root ("") last.
std::vector<std::string> SelfAndAncestors(const std::string& path) {
  std::vector<std::string> paths;
  for (std::string at = path; !at.empty(); at = ParentOf(at)) paths.push_back(at);
  // The loop stops before the root, so the root is added here: "A\B" gives "A\B", "A", "". An
  // empty path gives only "".
  paths.push_back("");
  return paths;
}

}  // namespace

// A key as the overlay shows it. Reads come from the changes, else from the registry below;
// writes only change the overlay, once the registry below would have allowed them.
class OverlayRegistry::Key : public RegKey {
 public:
  // The path is kept as given, and every lookup makes it canonical. A handle whose key has been
  // deleted stays in place and answers Failed.
  Key(OverlayRegistry& overlay, RegRoot root, std::string path, RegAccess access)
      : overlay_(overlay), root_(root), path_(std::move(path)), access_(access) {}

  RegStatus QueryValue(const std::string& name, RegValue* value) const override {
    // Failed, not NotFound, tells the caller that the key is gone rather than the value.
    if (!overlay_.Exists(root_, path_)) return RegStatus::Failed;
    if (const KeyChanges* changes = overlay_.FindChanges(root_, path_)) {
      // A value set here wins even when its name is also in deletedValues. That happens when a
      // value of the key below is deleted and then set again.
      for (const auto& [setName, setValue] : changes->set)
        if (SameTextAscii(setName, name)) {
          if (value) *value = setValue;
          return RegStatus::Ok;
        }
      for (const std::string& deleted : changes->deletedValues)
        if (SameTextAscii(deleted, name)) return RegStatus::NotFound;
    }
    // BaseKey gives null after a DeleteTree of this key or of an ancestor, so a key made again
    // here shows none of its old values.
    std::unique_ptr<RegKey> base = overlay_.BaseKey(root_, path_, RegAccess::Read, nullptr);
    return base ? base->QueryValue(name, value) : RegStatus(RegStatus::NotFound);
  }

  RegStatus SetValue(const std::string& name, const RegValue& value) override {
    RegStatus allowed = Writable();
    if (allowed != RegStatus::Ok) return allowed;
    // A value already set is replaced in place, so it keeps the position of its first setting.
    // deletedValues is left as it is, which is how EnumValue moves a value that was deleted and
    // set again to the end.
    KeyChanges& changes = overlay_.ChangesOf(root_, path_);
    for (auto& [setName, setValue] : changes.set)
      if (SameTextAscii(setName, name)) {
        setValue = value;
        return RegStatus::Ok;
      }
    changes.set.emplace_back(name, value);
    return RegStatus::Ok;
  }

  RegStatus DeleteValue(const std::string& name) override {
    RegStatus allowed = Writable();
    if (allowed != RegStatus::Ok) return allowed;
    // Checks the value as the overlay shows it. Deleting a value that lives only below, or only
    // here, succeeds either way.
    if (QueryValue(name, nullptr) != RegStatus::Ok) return RegStatus::NotFound;
    KeyChanges& changes = overlay_.ChangesOf(root_, path_);
    changes.set.erase(std::remove_if(changes.set.begin(), changes.set.end(),
                                     [&](const auto& set) { return SameTextAscii(set.first, name); }),
                      changes.set.end());
    std::unique_ptr<RegKey> base = overlay_.BaseKey(root_, path_, RegAccess::Read, nullptr);
    // A name is recorded as deleted only when the key below still shows it. A value that existed
    // only here is gone once it is removed from set.
    if (base && base->QueryValue(name, nullptr) == RegStatus::Ok) changes.deletedValues.push_back(name);
    return RegStatus::Ok;
  }

  // The values of the key below that are neither deleted nor set again after a deletion, with
  // the data set here; then the values new here, in the order they were first set.
  RegStatus EnumValue(uint32_t index, std::string* name, RegValue* value) const override {
    if (!overlay_.Exists(root_, path_)) return RegStatus::Failed;
    const KeyChanges* changes = overlay_.FindChanges(root_, path_);
    auto deletedBelow = [&](const std::string& valueName) {
      return changes && std::any_of(changes->deletedValues.begin(), changes->deletedValues.end(),
                                    [&](const std::string& deleted) { return SameTextAscii(deleted, valueName); });
    };
    std::vector<std::string> belowNames;
    std::unique_ptr<RegKey> base = overlay_.BaseKey(root_, path_, RegAccess::Read, nullptr);
    std::string baseName;
    for (uint32_t i = 0; base && base->EnumValue(i, &baseName, nullptr) == RegStatus::Ok; ++i) {
      if (deletedBelow(baseName)) continue;
      belowNames.push_back(baseName);
    }
    // Example: below holds x, first, second, and set holds new then first. belowNames is x, first,
    // second, and names adds only new. So first keeps its place but reads the data set here.
    std::vector<std::string> names = belowNames;
    if (changes)
      for (const auto& set : changes->set)
        if (std::none_of(belowNames.begin(), belowNames.end(),
                         [&](const std::string& below) { return SameTextAscii(below, set.first); }))
          names.push_back(set.first);
    // The list is built again on every call, so a loop over the indexes reads the key below once
    // per index.
    if (index >= names.size()) return RegStatus::NotFound;
    if (name) *name = names[index];
    return value ? QueryValue(names[index], value) : RegStatus(RegStatus::Ok);
  }

  RegStatus SubKeyNames(std::vector<std::string>* names) const override {
    if (!overlay_.Exists(root_, path_)) return RegStatus::Failed;
    *names = overlay_.SubKeyNamesOf(root_, path_);
    return RegStatus::Ok;
  }

  RegStatus DeleteSelf() override {
    if (!overlay_.Exists(root_, path_)) return RegStatus::Failed;
    if (path_.empty()) return RegStatus::AccessDenied;  // a root cannot go
    // This check comes before Writable, so a key with subkeys answers AccessDenied even through a
    // read-only handle.
    if (!overlay_.SubKeyNamesOf(root_, path_).empty()) return RegStatus::AccessDenied;
    RegStatus allowed = Writable();
    if (allowed != RegStatus::Ok) return allowed;
    // DeleteTree is used so that records of deleted subkeys still kept below this key are dropped
    // as well.
    return overlay_.DeleteTree(root_, path_);
  }

 private:
  // Whether this handle may change the key: opened for writing, and the key below (where it is
  // seen) lets itself be opened for writing.
  RegStatus Writable() const {
    if (access_ == RegAccess::Read) return RegStatus::AccessDenied;
    if (!overlay_.Exists(root_, path_)) return RegStatus::Failed;
    RegStatus status;
    // NotFound from below means the key lives only here, or is hidden by a deletion here, and then
    // the overlay alone decides. Any other failure, such as AccessDenied from a refused key, is
    // passed on.
    if (!overlay_.BaseKey(root_, path_, RegAccess::Write, &status) && status != RegStatus::NotFound) return status;
    return RegStatus::Ok;
  }

  OverlayRegistry& overlay_;
  RegRoot root_;
  std::string path_;
  RegAccess access_;
};

OverlayRegistry::OverlayRegistry(Registry& base) : base_(base) {}
OverlayRegistry::~OverlayRegistry() = default;

const OverlayRegistry::KeyChanges* OverlayRegistry::FindChanges(RegRoot root, const std::string& path) const {
  auto found = changes_.find({root, Canonical(path)});
  return found == changes_.end() ? nullptr : &found->second;
}

// This inserts an empty entry when there is none, so it serves writes only. Reads use FindChanges,
// which leaves changes_ as it is.
OverlayRegistry::KeyChanges& OverlayRegistry::ChangesOf(RegRoot root, const std::string& path) {
  return changes_[{root, Canonical(path)}];
}

// A deleted entry at or above the key hides the key below even after the key is made again here. A
// key made again shows through its created flag instead.
bool OverlayRegistry::Hidden(RegRoot root, const std::string& path) const {
  for (const std::string& at : SelfAndAncestors(Canonical(path))) {
    const KeyChanges* changes = FindChanges(root, at);
    if (changes && changes->deleted) return true;
  }
  return false;
}

std::unique_ptr<RegKey> OverlayRegistry::BaseKey(RegRoot root, const std::string& path, RegAccess access,
                                                 RegStatus* status) {
  if (Hidden(root, path)) {
    if (status) *status = RegStatus::NotFound;
    return nullptr;
  }
  return base_.OpenKey(root, path, access, status);
}

bool OverlayRegistry::Exists(RegRoot root, const std::string& path) {
  // The roots always exist, whatever the overlay or the registry below says.
  if (Canonical(path).empty()) return true;  // a root
  const KeyChanges* changes = FindChanges(root, path);
  if (changes && changes->created) return true;
  RegStatus status;
  // A key that the registry below refuses to open (AccessDenied) still counts as existing. OpenKey
  // can then report the refusal instead of NotFound.
  return BaseKey(root, path, RegAccess::Read, &status) != nullptr || status == RegStatus::AccessDenied;
}

std::vector<std::string> OverlayRegistry::SubKeyNamesOf(RegRoot root, const std::string& path) {
  std::string canonical = Canonical(path);
  std::vector<std::string> names;
  auto listed = [&](const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameTextAscii(n, name); });
  };
  // Subkeys from below are kept only if they still exist here, which drops those removed by
  // DeleteTree.
  if (std::unique_ptr<RegKey> base = BaseKey(root, path, RegAccess::Read, nullptr)) {
    std::vector<std::string> below;
    base->SubKeyNames(&below);
    for (const std::string& name : below)
      if (Exists(root, canonical.empty() ? name : canonical + "\\" + name)) names.push_back(name);
  }
  // Scans all of changes_ for keys made here whose parent is this key. The upper-case last name is
  // used to skip names already listed. The stored name gives the case the key was made with.
  for (const auto& [key, changes] : changes_)
    if (key.first == root && changes.created && Canonical(ParentOf(key.second)) == canonical) {
      std::string name = LastName(key.second);
      if (!listed(name)) names.push_back(changes.name.empty() ? name : changes.name);
    }
  return names;
}

std::unique_ptr<RegKey> OverlayRegistry::OpenKey(RegRoot root, const std::string& path, RegAccess access,
                                                 RegStatus* status) {
  if (!Exists(root, path)) {
    if (status) *status = RegStatus::NotFound;
    return nullptr;
  }
  // The registry below decides who may open it, and how.
  RegStatus baseStatus;
  // Opening below with the same access makes refusals match: a key refused for writing below fails
  // a Write open here with AccessDenied. A key that only the overlay has opens with any access.
  if (!BaseKey(root, path, access, &baseStatus) && baseStatus != RegStatus::NotFound) {
    if (status) *status = baseStatus;
    return nullptr;
  }
  if (status) *status = RegStatus::Ok;
  // The handle keeps no handle of the registry below and opens it again on each call.
  return std::make_unique<Key>(*this, root, path, access);
}

std::unique_ptr<RegKey> OverlayRegistry::CreateKey(RegRoot root, const std::string& path, RegAccess access,
                                                   RegStatus* status) {
  // Collects every missing key from path up to the top. Keys that exist below, even refused ones,
  // are not marked, so their refusals still apply.
  std::vector<std::string> missing;
  for (const std::string& at : SelfAndAncestors(path))
    if (!at.empty() && !Exists(root, at)) missing.push_back(at);
  for (const std::string& at : missing) {
    KeyChanges& changes = ChangesOf(root, at);
    changes.created = true;
    changes.name = LastName(at);
  }
  return OpenKey(root, path, access, status);
}

RegStatus OverlayRegistry::DeleteTree(RegRoot root, const std::string& path) {
  if (Canonical(path).empty()) return RegStatus::AccessDenied;
  if (!Exists(root, path)) return RegStatus::NotFound;
  std::string canonical = Canonical(path);
  // Drops every change recorded below the key. The added "\" keeps "A" from matching a sibling
  // "AB".
  for (auto it = changes_.begin(); it != changes_.end();)
    if (it->first.first == root && StartsWithAscii(it->first.second, canonical + "\\"))
      it = changes_.erase(it);
    else
      ++it;
  KeyChanges& changes = ChangesOf(root, path);
  // Clears this key's own sets and created flag. deleted then hides the key below and everything
  // under it until CreateKey marks the key created again.
  changes = KeyChanges();
  changes.deleted = true;
  return RegStatus::Ok;
}

std::vector<std::pair<RegRoot, std::string>> OverlayRegistry::ChangedKeys() const {
  std::vector<std::pair<RegRoot, std::string>> keys;
  // In map order a key comes before the keys below it.
  for (const auto& entry : changes_) {
    const auto& key = entry.first;
    bool below = std::any_of(keys.begin(), keys.end(), [&](const std::pair<RegRoot, std::string>& top) {
      return top.first == key.first && (top.second.empty() || StartsWithAscii(key.second, top.second + "\\"));
    });
    if (!below) keys.push_back(key);
  }
  return keys;
}
