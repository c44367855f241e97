#include "Win32Registry.h"

#include <windows.h>

#include <vector>

#include "AnsiText.h"
#include "UniqueHandle.h"

namespace {

// The one place that decides the registry view. The IDEs are 32-bit programs: their keys below
// HKEY_LOCAL_MACHINE, and the uninstall entry Add/Remove Programs shows for them, are in the
// 32-bit view. HKEY_CURRENT_USER\Software is one key for both views but for its Classes, so a key
// there is opened as it is: naming the view gives the same key on Windows, and makes Wine open the
// path a level at a time, looking for a Wow6432Node at each: three trips to its server a level.
REGSAM ViewOf(RegRoot root, const std::string& path) {
  if (root != RegRoot::CurrentUser) return KEY_WOW64_32KEY;
  const std::string classes = "Software\\Classes";
  bool belowClasses = SameTextAscii(path, classes) || StartsWithAscii(path, classes + "\\");
  return belowClasses ? KEY_WOW64_32KEY : 0;
}

HKEY RootHandle(RegRoot root) {
  switch (root) {
    case RegRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegRoot::Users: return HKEY_USERS;
    case RegRoot::CurrentConfig: return HKEY_CURRENT_CONFIG;
    case RegRoot::DynData: return HKEY_DYN_DATA;
  }
  return HKEY_CURRENT_USER;
}

REGSAM Rights(RegAccess access) {
  switch (access) {
    case RegAccess::Read: return KEY_READ;
    case RegAccess::Write: return KEY_WRITE;
    case RegAccess::All: return KEY_ALL_ACCESS;
  }
  return KEY_READ;
}

RegStatus StatusOf(LONG error) {
  switch (error) {
    case ERROR_SUCCESS: return RegStatus::Ok;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_NO_MORE_ITEMS: return RegStatus(RegStatus::NotFound, static_cast<uint32_t>(error));
    case ERROR_ACCESS_DENIED: return RegStatus(RegStatus::AccessDenied, static_cast<uint32_t>(error));
    default: return RegStatus(RegStatus::Failed, static_cast<uint32_t>(error));
  }
}

void Report(RegStatus* status, RegStatus value) {
  if (status) *status = value;
}

class Win32Key : public RegKey {
 public:
  explicit Win32Key(HKEY key) : key_(key) {}

  RegStatus QueryValue(const std::string& name, RegValue* value) const override {
    std::wstring wideName = AnsiToWide(name);
    DWORD type = 0;
    DWORD size = 0;
    if (!value) return StatusOf(RegQueryValueExW(key_.get(), wideName.c_str(), nullptr, &type, nullptr, &size));
    // Most values are short: one call reads them (every call is a trip to the server under
    // Wine). A longer one, or one that grows meanwhile, is asked again with the size reported.
    constexpr DWORD kFirstRead = 1024;
    size = kFirstRead;
    value->data.resize(size);
    DWORD got = size;
    LONG error = RegQueryValueExW(key_.get(), wideName.c_str(), nullptr, &type, value->data.data(), &got);
    for (int attempt = 0; error == ERROR_MORE_DATA && attempt < 8; ++attempt) {
      size = got;
      value->data.resize(size);
      error = RegQueryValueExW(key_.get(), wideName.c_str(), nullptr, &type, size ? value->data.data() : nullptr, &got);
    }
    if (error == ERROR_SUCCESS) {
      value->type = type;
      value->data.resize(got);
    }
    return StatusOf(error);
  }

  RegStatus SetValue(const std::string& name, const RegValue& value) override {
    std::wstring wideName = AnsiToWide(name);
    LONG error = RegSetValueExW(key_.get(), wideName.c_str(), 0, value.type,
                                value.data.empty() ? nullptr : value.data.data(),
                                static_cast<DWORD>(value.data.size()));
    return StatusOf(error);
  }

  RegStatus DeleteValue(const std::string& name) override {
    return StatusOf(RegDeleteValueW(key_.get(), AnsiToWide(name).c_str()));
  }

  RegStatus EnumValue(uint32_t index, std::string* name, RegValue* value) const override {
    // Most names and values are short: one call gives both (every call is a trip to the server
    // under Wine). A longer one is asked again below with the sizes that the key reports.
    constexpr DWORD kFirstName = 256;
    constexpr DWORD kFirstRead = 1024;
    wchar_t shortName[kFirstName];
    DWORD nameLength = kFirstName;
    DWORD type = 0;
    std::vector<uint8_t> data(value ? kFirstRead : 0);
    DWORD size = static_cast<DWORD>(data.size());
    LONG first = RegEnumValueW(key_.get(), index, shortName, &nameLength, nullptr, value ? &type : nullptr,
                               value ? data.data() : nullptr, value ? &size : nullptr);
    if (first == ERROR_SUCCESS) {
      if (name) *name = WideToAnsi(std::wstring(shortName, nameLength));
      if (value) {
        data.resize(size);
        value->type = type;
        value->data = std::move(data);
      }
      return RegStatus::Ok;
    }
    if (first != ERROR_MORE_DATA) return StatusOf(first);
    DWORD maxName = 0;
    LONG error = RegQueryInfoKeyW(key_.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, &maxName, nullptr, nullptr, nullptr);
    if (error != ERROR_SUCCESS) return StatusOf(error);
    std::wstring buffer(maxName + 2, L'\0');
    DWORD length = static_cast<DWORD>(buffer.size());
    error = RegEnumValueW(key_.get(), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (error != ERROR_SUCCESS) return StatusOf(error);
    buffer.resize(length);
    std::string ansiName = WideToAnsi(buffer);
    if (name) *name = ansiName;
    return value ? QueryValue(ansiName, value) : RegStatus(RegStatus::Ok);
  }

  RegStatus SubKeyNames(std::vector<std::string>* names) const override {
    names->clear();
    for (DWORD index = 0;; ++index) {
      wchar_t buffer[256];
      DWORD length = 256;
      LONG error = RegEnumKeyExW(key_.get(), index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
      if (error == ERROR_NO_MORE_ITEMS) return RegStatus::Ok;
      if (error != ERROR_SUCCESS) return StatusOf(error);
      names->push_back(WideToAnsi(std::wstring(buffer, length)));
    }
  }

  // The key itself, through its own handle, which names its view (see DeleteSubkeys).
  RegStatus DeleteSelf() override { return StatusOf(RegDeleteKeyW(key_.get(), L"")); }

 private:
  UniqueHkey key_;
};

// Deletes every subkey of key, opened in view, with everything below it. A name relative to a
// key opened in the 32-bit view is a key of that view, so the plain RegDeleteKeyW serves, which
// Windows XP has (RegDeleteTreeW and RegDeleteKeyExW came later).
LONG DeleteSubkeys(HKEY key, REGSAM view) {
  for (;;) {
    wchar_t name[256];
    DWORD length = 256;
    LONG error = RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (error == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (error != ERROR_SUCCESS) return error;
    UniqueHkey subkey;
    error = RegOpenKeyExW(key, name, 0, KEY_ALL_ACCESS | view, subkey.put());
    if (error != ERROR_SUCCESS) return error;
    error = DeleteSubkeys(subkey.get(), view);
    if (error != ERROR_SUCCESS) return error;
    subkey.reset();
    error = RegDeleteKeyW(key, name);
    if (error != ERROR_SUCCESS) return error;
  }
}

}  // namespace

std::unique_ptr<RegKey> Win32Registry::OpenKey(RegRoot root, const std::string& path, RegAccess access,
                                               RegStatus* status) {
  HKEY key = nullptr;
  LONG error = RegOpenKeyExW(RootHandle(root), AnsiToWide(path).c_str(), 0, Rights(access) | ViewOf(root, path), &key);
  Report(status, StatusOf(error));
  if (error != ERROR_SUCCESS) return nullptr;
  return std::make_unique<Win32Key>(key);
}

std::unique_ptr<RegKey> Win32Registry::CreateKey(RegRoot root, const std::string& path, RegAccess access,
                                                 RegStatus* status) {
  HKEY key = nullptr;
  LONG error = RegCreateKeyExW(RootHandle(root), AnsiToWide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                               Rights(access) | ViewOf(root, path), nullptr, &key, nullptr);
  Report(status, StatusOf(error));
  if (error != ERROR_SUCCESS) return nullptr;
  return std::make_unique<Win32Key>(key);
}

RegStatus Win32Registry::DeleteTree(RegRoot root, const std::string& path) {
  if (path.empty()) return RegStatus::Failed;  // never a whole root
  const REGSAM view = ViewOf(root, path);
  UniqueHkey key;
  LONG error = RegOpenKeyExW(RootHandle(root), AnsiToWide(path).c_str(), 0, KEY_ALL_ACCESS | view, key.put());
  if (error != ERROR_SUCCESS) return StatusOf(error);
  error = DeleteSubkeys(key.get(), view);
  if (error != ERROR_SUCCESS) return StatusOf(error);
  // The key's own values go with the key in one call; emptying it first would delete them one
  // by one, two trips to the server each under Wine: a second for 4,000 values.
  return StatusOf(RegDeleteKeyW(key.get(), L""));
}
