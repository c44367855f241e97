/*
 * Wraps a Registry for callers that work with one root and at most one open key. OpenKey and
 * DeleteKey turn a path into a full path with Resolve. The typed reads all go through Read, which
 * checks kind and size and sets lastError_. The typed writes all go through Write. Changing the
 * root closes the open key, and DeleteKey closes it when it deletes that same key.
 */
#include "RegistryAccessor.h"

#include <cstring>

#include "AnsiText.h"

RegistryAccessor::RegistryAccessor(Registry& registry, bool unicodeStrings, RegAccess access)
    : registry_(registry), unicode_(unicodeStrings), access_(access) {}

void RegistryAccessor::SetRoot(RegRoot root) {
  CloseKey();
  root_ = root;
}

// Example: with "Software\App" open, "Sub" gives "Software\App\Sub", "" gives "Software\App", and
// "\Other" gives "Other". With no key open, or with the root open, a relative path is already a
// full one.
std::string RegistryAccessor::Resolve(const std::string& path) const {
  if (!path.empty() && path[0] == '\\') return path.substr(1);
  if (currentPath_.empty() || !key_) return path;
  if (path.empty()) return currentPath_;
  return currentPath_ + "\\" + path;
}

bool RegistryAccessor::OpenKey(const std::string& path, bool canCreate) {
  std::string full = Resolve(path);
  while (!full.empty() && full.back() == '\\') full.pop_back();
  std::unique_ptr<RegKey> key = canCreate ? registry_.CreateKey(root_, full, access_)
                                          : registry_.OpenKey(root_, full, access_);
  // On failure key_ and currentPath_ keep their old values, so the previous key stays open.
  if (!key) return false;
  key_ = std::move(key);
  currentPath_ = full;
  return true;
}

void RegistryAccessor::CloseKey() {
  key_.reset();
  currentPath_.clear();
}

bool RegistryAccessor::OpenKeyIsUsable() const {
  // A deleted key answers every query with a failure; a missing default value is no failure.
  if (!key_) return false;
  // The default value "" is queried only to learn whether the key still answers.
  RegStatus status = key_->QueryValue("", nullptr);
  return status == RegStatus::Ok || status == RegStatus::NotFound;
}

bool RegistryAccessor::ValueExists(const std::string& name) const {
  return key_ && key_->QueryValue(name, nullptr) == RegStatus::Ok;
}

std::optional<uint32_t> RegistryAccessor::ValueType(const std::string& name) const {
  RegValue value;
  if (!key_ || key_->QueryValue(name, &value) != RegStatus::Ok) return std::nullopt;
  return value.type;
}

std::optional<RegValue> RegistryAccessor::Read(const std::string& name, uint32_t type, size_t size) {
  lastError_.clear();
  RegValue value;
  if (!key_ || key_->QueryValue(name, &value) != RegStatus::Ok) {
    lastError_ = "Unable to read '" + name + "'";
    return std::nullopt;
  }
  // Asking for kRegSz also accepts kRegExpandSz. A size of 0 accepts data of any length.
  bool kindFits = type == kRegSz ? (value.type == kRegSz || value.type == kRegExpandSz) : value.type == type;
  if (!kindFits || (size && value.data.size() != size)) {
    lastError_ = "Invalid data type for '" + name + "'";
    return std::nullopt;
  }
  return value;
}

std::optional<int32_t> RegistryAccessor::ReadInteger(const std::string& name) {
  std::optional<RegValue> value = Read(name, kRegDword, 4);
  if (!value) return std::nullopt;
  int32_t number;
  // The four bytes are taken as they are, so a stored 0xFFFFFFFF reads as -1.
  std::memcpy(&number, value->data.data(), sizeof number);
  return number;
}

std::optional<bool> RegistryAccessor::ReadBool(const std::string& name) {
  std::optional<int32_t> number = ReadInteger(name);
  if (!number) return std::nullopt;
  return *number != 0;
}

std::optional<double> RegistryAccessor::ReadFloat(const std::string& name) {
  // A float is the 8 raw bytes of a double in a binary value, and data of any other length fails
  // the read.
  std::optional<RegValue> value = Read(name, kRegBinary, sizeof(double));
  if (!value) return std::nullopt;
  double number;
  std::memcpy(&number, value->data.data(), sizeof number);
  return number;
}

std::optional<double> RegistryAccessor::ReadDateTime(const std::string& name) { return ReadFloat(name); }

std::optional<std::string> RegistryAccessor::ReadString(const std::string& name) {
  std::optional<RegValue> value = Read(name, kRegSz, 0);
  if (!value) return std::nullopt;
  return ValueAsAnsi(*value);
}

std::optional<std::wstring> RegistryAccessor::ReadWideString(const std::string& name) {
  std::optional<RegValue> value = Read(name, kRegSz, 0);
  if (!value) return std::nullopt;
  return ValueAsWide(*value);
}

bool RegistryAccessor::Write(const std::string& name, const RegValue& value) {
  lastError_.clear();
  if (key_ && key_->SetValue(name, value) == RegStatus::Ok) return true;
  lastError_ = "Failed to set data for '" + name + "'";
  return false;
}

bool RegistryAccessor::WriteInteger(const std::string& name, int32_t value) {
  // The cast keeps the bit pattern, so -1 is stored as 0xFFFFFFFF and reads back as -1.
  return Write(name, MakeDword(static_cast<uint32_t>(value)));
}

bool RegistryAccessor::WriteBool(const std::string& name, bool value) { return WriteInteger(name, value ? 1 : 0); }

bool RegistryAccessor::WriteFloat(const std::string& name, double value) {
  return Write(name, MakeBinary(&value, sizeof value));
}

bool RegistryAccessor::WriteDateTime(const std::string& name, double value) { return WriteFloat(name, value); }

bool RegistryAccessor::WriteString(const std::string& name, const std::string& value) {
  return Write(name, MakeAnsiString(value));
}

bool RegistryAccessor::WriteWideString(const std::string& name, const std::wstring& value) {
  return Write(name, MakeWideString(value));
}

std::vector<std::string> RegistryAccessor::GetKeyNames() const {
  std::vector<std::string> names;
  if (key_) key_->SubKeyNames(&names);
  return names;
}

std::vector<std::pair<std::string, RegValue>> RegistryAccessor::GetValues() const {
  std::vector<std::pair<std::string, RegValue>> values;
  if (!key_) return values;
  std::string name;
  RegValue value;
  for (uint32_t index = 0; key_->EnumValue(index, &name, &value) == RegStatus::Ok; ++index)
    values.emplace_back(name, value);
  return values;
}

bool RegistryAccessor::DeleteKey(const std::string& path) {
  // The path is resolved before any close, so a relative path still counts from the open key, and
  // "" names the open key itself.
  std::string full = Resolve(path);
  while (!full.empty() && full.back() == '\\') full.pop_back();
  // An empty path here is the root, and deleting it is refused.
  if (full.empty()) return false;
  // The open key is closed first when it is the key being deleted. A key open below the deleted
  // one stays open.
  if (key_ && SameTextAscii(full, currentPath_)) CloseKey();
  return registry_.DeleteTree(root_, full) == RegStatus::Ok;
}
