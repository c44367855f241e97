/*
 * JournalingRegistry reports key creation and tree deletion itself. Keys it opens or creates for
 * writing come back wrapped in a JournalingKey, which reports values set or deleted and the key
 * deleting itself. Keys opened for reading come back unwrapped. A value's earlier content is read
 * through a separate key opened for reading on the inner registry, so the probe is never journaled
 * itself. A quiet key set with SetQuietKey silences reports at or below it. Watch does not wrap
 * keys under it, so their values go unreported as well.
 */
#include "JournalingRegistry.h"

#include <algorithm>

#include "AnsiText.h"
#include "ChangeText.h"

namespace {

// The path is written out with its root by KeyName, as in "HKEY_CURRENT_USER\\...".
Change KeyChange(ChangeAction action, RegRoot root, const std::string& path) {
  Change change;
  change.action = action;
  change.subject = ChangeSubject::Key;
  change.path = KeyName(root, path);
  return change;
}

class JournalingKey : public RegKey {
 public:
  JournalingKey(std::unique_ptr<RegKey> inner, Registry& registry, RegRoot root, std::string path, ChangeSink& sink)
      : inner_(std::move(inner)), registry_(registry), root_(root), path_(std::move(path)), sink_(sink) {}

  RegStatus QueryValue(const std::string& name, RegValue* value) const override {
    return inner_->QueryValue(name, value);
  }
  RegStatus SetValue(const std::string& name, const RegValue& value) override {
    RegValue before;
    // Probed before the write, since after SetValue a read would give the new content.
    bool existed = Before(name, &before);
    RegStatus status = inner_->SetValue(name, value);
    // Nothing is reported on failure or when the value already held exactly this content. Setting
    // Search Path twice to the same text gives one line, not two.
    if (status == RegStatus::Ok && !(existed && before == value))
      sink_.Record(ValueChange(existed ? ChangeAction::Changed : ChangeAction::Made, name,
                               existed ? ValueText(before) : "", ValueText(value)));
    return status;
  }
  RegStatus DeleteValue(const std::string& name) override {
    RegValue before;
    bool existed = Before(name, &before);
    RegStatus status = inner_->DeleteValue(name);
    // Deleting a value that was not there reports nothing, whatever status the inner key returns.
    if (status == RegStatus::Ok && existed) sink_.Record(ValueChange(ChangeAction::Deleted, name, ValueText(before), ""));
    return status;
  }
  RegStatus EnumValue(uint32_t index, std::string* name, RegValue* value) const override {
    return inner_->EnumValue(index, name, value);
  }
  RegStatus SubKeyNames(std::vector<std::string>* names) const override { return inner_->SubKeyNames(names); }
  RegStatus DeleteSelf() override {
    RegStatus status = inner_->DeleteSelf();
    // Reported under this key's own root and path, which Watch recorded when it wrapped the key.
    if (status == RegStatus::Ok) sink_.Record(KeyChange(ChangeAction::Deleted, root_, path_));
    return status;
  }

 private:
  // What the value holds now, read through a key of its own: a key opened for writing alone
  // may not be read.
  bool Before(const std::string& name, RegValue* value) const {
    // registry_ is the inner registry handed in by Watch, not the journaling one, so this read
    // neither wraps nor reports anything.
    std::unique_ptr<RegKey> reader = registry_.OpenKey(root_, path_, RegAccess::Read);
    return reader && reader->QueryValue(name, value) == RegStatus::Ok;
  }
  Change ValueChange(ChangeAction action, const std::string& name, std::string before, std::string after) const {
    Change change;
    change.action = action;
    change.subject = ChangeSubject::Value;
    change.path = KeyName(root_, path_);
    change.name = name;
    change.before = std::move(before);
    change.after = std::move(after);
    return change;
  }

  std::unique_ptr<RegKey> inner_;
  Registry& registry_;
  RegRoot root_;
  std::string path_;
  ChangeSink& sink_;
};

}  // namespace

void JournalingRegistry::SetQuietKey(RegRoot root, const std::string& path) {
  // Only one quiet key is held; a later call replaces the earlier one.
  hasQuietKey_ = true;
  quietRoot_ = root;
  quietPath_ = path;
}

bool JournalingRegistry::IsQuiet(RegRoot root, const std::string& path) const {
  if (!hasQuietKey_ || root != quietRoot_) return false;
  // Case of ASCII letters is ignored. The appended backslash makes Log quiet Log\\Delphi7 but not
  // a sibling such as Logs.
  return SameTextAscii(path, quietPath_) || StartsWithAscii(UpperAscii(path), UpperAscii(quietPath_ + "\\"));
}

std::vector<std::string> JournalingRegistry::MissingKeys(RegRoot root, const std::string& path) {
  std::vector<std::string> missing;
  // Walks up one segment at a time until a key exists or the path runs out. With neither Palette
  // nor Palette\\Backup there, this collects Backup then Palette, and the reverse below puts
  // Palette first.
  for (std::string key = path; !key.empty() && !Exists(root, key);) {
    missing.push_back(key);
    const size_t slash = key.rfind('\\');
    key = slash == std::string::npos ? std::string() : key.substr(0, slash);
  }
  std::reverse(missing.begin(), missing.end());
  return missing;
}

std::unique_ptr<RegKey> JournalingRegistry::Watch(std::unique_ptr<RegKey> key, RegRoot root, const std::string& path) {
  // A null key passes back as it is, and a quiet key is left unwrapped so its values go
  // unreported.
  if (!key || IsQuiet(root, path)) return key;
  return std::make_unique<JournalingKey>(std::move(key), inner_, root, path, sink_);
}

std::unique_ptr<RegKey> JournalingRegistry::OpenKey(RegRoot root, const std::string& path, RegAccess access,
                                                    RegStatus* status) {
  std::unique_ptr<RegKey> key = inner_.OpenKey(root, path, access, status);
  // Only keys asked for with write access are watched.
  return access == RegAccess::Read ? std::move(key) : Watch(std::move(key), root, path);
}

std::unique_ptr<RegKey> JournalingRegistry::CreateKey(RegRoot root, const std::string& path, RegAccess access,
                                                      RegStatus* status) {
  // Worked out before the create, because afterwards every key on the path exists.
  const std::vector<std::string> missing = MissingKeys(root, path);
  std::unique_ptr<RegKey> key = inner_.CreateKey(root, path, access, status);
  // Reported only when the create gave a key, and each made key is checked against the quiet key
  // on its own.
  if (key)
    for (const std::string& made : missing)
      if (!IsQuiet(root, made)) sink_.Record(KeyChange(ChangeAction::Made, root, made));
  return Watch(std::move(key), root, path);
}

RegStatus JournalingRegistry::DeleteTree(RegRoot root, const std::string& path) {
  RegStatus status = inner_.DeleteTree(root, path);
  // One report covers the whole tree: deleting Palette gives one line even with Backup below it.
  if (status == RegStatus::Ok && !IsQuiet(root, path)) sink_.Record(KeyChange(ChangeAction::Deleted, root, path));
  return status;
}
