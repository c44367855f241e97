#include "JournalingRegistry.h"

#include <cstdio>

#include "AnsiText.h"

namespace {

const char* RootName(RegRoot root) {
  switch (root) {
    case RegRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegRoot::CurrentUser: return "HKEY_CURRENT_USER";
    case RegRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case RegRoot::Users: return "HKEY_USERS";
    case RegRoot::CurrentConfig: return "HKEY_CURRENT_CONFIG";
    case RegRoot::DynData: return "HKEY_DYN_DATA";
  }
  return "";
}

class JournalingKey : public RegKey {
 public:
  JournalingKey(std::unique_ptr<RegKey> inner, Registry& registry, RegRoot root, std::string path,
                JournalingRegistry::Sink sink)
      : inner_(std::move(inner)),
        registry_(registry),
        root_(root),
        path_(std::move(path)),
        name_(JournalingRegistry::KeyName(root_, path_)),
        sink_(std::move(sink)) {}

  RegStatus QueryValue(const std::string& name, RegValue* value) const override {
    return inner_->QueryValue(name, value);
  }
  RegStatus SetValue(const std::string& name, const RegValue& value) override {
    RegValue before;
    bool existed = Before(name, &before);
    RegStatus status = inner_->SetValue(name, value);
    if (status == RegStatus::Ok && !(existed && before == value)) {
      std::string line = "Registry value set: " + ValueName(name) + " = " + JournalingRegistry::ValueText(value);
      sink_(existed ? line + " (was " + JournalingRegistry::ValueText(before) + ")" : line + " (new)");
    }
    return status;
  }
  RegStatus DeleteValue(const std::string& name) override {
    RegValue before;
    bool existed = Before(name, &before);
    RegStatus status = inner_->DeleteValue(name);
    if (status == RegStatus::Ok && existed)
      sink_("Registry value deleted: " + ValueName(name) + " (was " + JournalingRegistry::ValueText(before) + ")");
    return status;
  }
  RegStatus EnumValue(uint32_t index, std::string* name, RegValue* value) const override {
    return inner_->EnumValue(index, name, value);
  }
  RegStatus SubKeyNames(std::vector<std::string>* names) const override { return inner_->SubKeyNames(names); }
  RegStatus DeleteSelf() override {
    RegStatus status = inner_->DeleteSelf();
    if (status == RegStatus::Ok) sink_("Registry key deleted: " + name_);
    return status;
  }

 private:
  // What the value holds now, read through a key of its own: a key opened for writing alone
  // may not be read.
  bool Before(const std::string& name, RegValue* value) const {
    std::unique_ptr<RegKey> reader = registry_.OpenKey(root_, path_, RegAccess::Read);
    return reader && reader->QueryValue(name, value) == RegStatus::Ok;
  }
  std::string ValueName(const std::string& name) const {
    return name_ + " \"" + (name.empty() ? std::string("(Default)") : name) + "\"";
  }

  std::unique_ptr<RegKey> inner_;
  Registry& registry_;
  RegRoot root_;
  std::string path_;
  std::string name_;
  JournalingRegistry::Sink sink_;
};

}  // namespace

std::string JournalingRegistry::KeyName(RegRoot root, const std::string& path) {
  return path.empty() ? RootName(root) : std::string(RootName(root)) + "\\" + path;
}

std::string JournalingRegistry::ValueText(const RegValue& value) {
  if (IsStringType(value.type)) {
    if (value.type != kRegMultiSz) return "\"" + ValueAsAnsi(value) + "\"";
    // Every string of the list, each in quotes.
    std::string text;
    size_t characters = value.data.size() / 2;
    const auto* wide = reinterpret_cast<const wchar_t*>(value.data.data());
    size_t start = 0;
    for (size_t i = 0; i < characters; ++i) {
      if (wide[i] != L'\0') continue;
      if (i == start) break;
      text += (text.empty() ? "\"" : ", \"") + WideToAnsi(std::wstring(wide + start, wide + i)) + "\"";
      start = i + 1;
    }
    return "[" + text + "]";
  }
  if (value.type == kRegDword && value.data.size() == 4) {
    uint32_t number = value.data[0] | value.data[1] << 8 | value.data[2] << 16 | uint32_t{value.data[3]} << 24;
    return std::to_string(number);
  }
  std::string text = "hex:";
  char byte[4];
  for (size_t i = 0; i < value.data.size(); ++i) {
    std::snprintf(byte, sizeof byte, "%s%02x", i ? "," : "", value.data[i]);
    text += byte;
  }
  return text;
}

void JournalingRegistry::SetQuietKey(RegRoot root, const std::string& path) {
  hasQuietKey_ = true;
  quietRoot_ = root;
  quietPath_ = path;
}

bool JournalingRegistry::IsQuiet(RegRoot root, const std::string& path) const {
  if (!hasQuietKey_ || root != quietRoot_) return false;
  return SameTextAscii(path, quietPath_) || StartsWithAscii(UpperAscii(path), UpperAscii(quietPath_ + "\\"));
}

std::unique_ptr<RegKey> JournalingRegistry::Watch(std::unique_ptr<RegKey> key, RegRoot root, const std::string& path) {
  if (!key || IsQuiet(root, path)) return key;
  return std::make_unique<JournalingKey>(std::move(key), inner_, root, path, sink_);
}

std::unique_ptr<RegKey> JournalingRegistry::OpenKey(RegRoot root, const std::string& path, RegAccess access,
                                                    RegStatus* status) {
  std::unique_ptr<RegKey> key = inner_.OpenKey(root, path, access, status);
  return access == RegAccess::Read ? std::move(key) : Watch(std::move(key), root, path);
}

std::unique_ptr<RegKey> JournalingRegistry::CreateKey(RegRoot root, const std::string& path, RegAccess access,
                                                      RegStatus* status) {
  bool existed = inner_.OpenKey(root, path, RegAccess::Read) != nullptr;
  std::unique_ptr<RegKey> key = inner_.CreateKey(root, path, access, status);
  if (key && !existed && !IsQuiet(root, path)) sink_("Registry key created: " + KeyName(root, path));
  return Watch(std::move(key), root, path);
}

RegStatus JournalingRegistry::DeleteTree(RegRoot root, const std::string& path) {
  RegStatus status = inner_.DeleteTree(root, path);
  if (status == RegStatus::Ok && !IsQuiet(root, path)) sink_("Registry key deleted: " + KeyName(root, path));
  return status;
}
