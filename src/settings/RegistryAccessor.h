#pragma once
// The registry object of the settings component and the add-on installer: one root, at most
// one open key, paths that count from the root when they begin with "\" and from the open key
// otherwise, and typed reads and writes. A read whose value is missing or of another kind than
// asked gives nothing, with lastError() naming the value.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Registry.h"

class RegistryAccessor {
 public:
  // unicodeStrings: strings pass as UTF-16 (the full edition) or as 8-bit text (the classic one).
  RegistryAccessor(Registry& registry, bool unicodeStrings, RegAccess access = RegAccess::All);

  void SetRoot(RegRoot root);  // closes the open key
  RegRoot root() const { return root_; }

  // Opens path; the open key changes only on success.
  bool OpenKey(const std::string& path, bool canCreate);
  void CloseKey();
  bool hasOpenKey() const { return key_ != nullptr; }
  // The open key can still be used: it has not been deleted since it was opened.
  bool OpenKeyIsUsable() const;
  // The open key's path from the root, without a leading "\".
  const std::string& currentPath() const { return currentPath_; }

  bool ValueExists(const std::string& name) const;
  std::optional<uint32_t> ValueType(const std::string& name) const;
  std::optional<int32_t> ReadInteger(const std::string& name);
  std::optional<bool> ReadBool(const std::string& name);
  std::optional<double> ReadFloat(const std::string& name);
  std::optional<double> ReadDateTime(const std::string& name);
  // Text of a REG_SZ or REG_EXPAND_SZ value, up to its first NUL.
  std::optional<std::string> ReadString(const std::string& name);
  std::optional<std::wstring> ReadWideString(const std::string& name);

  bool WriteInteger(const std::string& name, int32_t value);
  bool WriteBool(const std::string& name, bool value);
  bool WriteFloat(const std::string& name, double value);
  bool WriteDateTime(const std::string& name, double value);
  // Stored as REG_SZ: UTF-16 converted from the code page in the full edition.
  bool WriteString(const std::string& name, const std::string& value);
  bool WriteWideString(const std::string& name, const std::wstring& value);

  std::vector<std::string> GetKeyNames() const;
  // Every value of the open key with its name, in the key's order, in one pass over the key.
  std::vector<std::pair<std::string, RegValue>> GetValues() const;
  // Deletes the key (from the root or below the open key) with everything below it.
  bool DeleteKey(const std::string& path);

  bool unicodeStrings() const { return unicode_; }
  const std::string& lastError() const { return lastError_; }

 private:
  std::string Resolve(const std::string& path) const;
  std::optional<RegValue> Read(const std::string& name, uint32_t type, size_t size);
  bool Write(const std::string& name, const RegValue& value);

  Registry& registry_;
  bool unicode_;
  RegAccess access_;
  RegRoot root_ = RegRoot::CurrentUser;
  std::unique_ptr<RegKey> key_;
  std::string currentPath_;
  std::string lastError_;
};
