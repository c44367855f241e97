#pragma once
// The registry seam. Everything the program keeps, its own state and the IDE's, lives in the
// Windows registry; all access goes through this interface so that the same code runs against
// the real registry (Win32Registry) and against a faithful model of it (MemoryRegistry), which
// keeps the Windows value order and can refuse chosen keys.
//
// Names are 8-bit text in the ANSI code page. Value data is held as the wide registry functions
// return it: string kinds in UTF-16 with their terminating NUL, numbers and binary data raw.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig, DynData };
enum class RegAccess { Read, Write, All };
// How a registry operation went, with the system's error code when it came from Windows (0
// otherwise), so that a failure can be reported with it. Compares and switches as its kind.
class RegStatus {
 public:
  enum Kind : uint8_t { Ok, NotFound, AccessDenied, Failed };
  constexpr RegStatus(Kind kind = Ok, uint32_t systemError = 0) : kind_(kind), systemError_(systemError) {}
  constexpr operator Kind() const { return kind_; }
  constexpr Kind kind() const { return kind_; }
  constexpr uint32_t systemError() const { return systemError_; }

 private:
  Kind kind_;
  uint32_t systemError_;
};

// Value kinds, numbered as Windows numbers them.
enum RegType : uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegExpandSz = 2,
  kRegBinary = 3,
  kRegDword = 4,
  kRegMultiSz = 7,
  kRegQword = 11,
};

struct RegValue {
  uint32_t type = kRegNone;
  std::vector<uint8_t> data;

  bool operator==(const RegValue& other) const { return type == other.type && data == other.data; }
};

// An open key. Closed when the object goes away.
class RegKey {
 public:
  virtual ~RegKey() = default;

  // Reads the whole value; a null value only asks whether it exists.
  virtual RegStatus QueryValue(const std::string& name, RegValue* value) const = 0;
  virtual RegStatus SetValue(const std::string& name, const RegValue& value) = 0;
  virtual RegStatus DeleteValue(const std::string& name) = 0;
  // The value at index (from 0) in the key's enumeration order; NotFound past the last one.
  virtual RegStatus EnumValue(uint32_t index, std::string* name, RegValue* value) const = 0;
  virtual RegStatus SubKeyNames(std::vector<std::string>* names) const = 0;
  // Deletes this key itself; a key that still has subkeys stays and the result is a failure.
  virtual RegStatus DeleteSelf() = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;

  // Paths count from the root, with "\" between the levels; an empty path is the root itself.
  virtual std::unique_ptr<RegKey> OpenKey(RegRoot root, const std::string& path, RegAccess access,
                                          RegStatus* status = nullptr) = 0;
  // Opens the key, creating it and every missing parent.
  virtual std::unique_ptr<RegKey> CreateKey(RegRoot root, const std::string& path, RegAccess access,
                                            RegStatus* status = nullptr) = 0;
  // Deletes the key with every key and value below it; NotFound when there is no such key.
  virtual RegStatus DeleteTree(RegRoot root, const std::string& path) = 0;
};

// Building and reading values.
RegValue MakeAnsiString(const std::string& text, uint32_t type = kRegSz);
RegValue MakeWideString(const std::wstring& text, uint32_t type = kRegSz);
RegValue MakeDword(uint32_t number);
RegValue MakeBinary(const void* bytes, size_t size);

bool IsStringType(uint32_t type);
// The value as 8-bit text up to its first NUL, as the ANSI registry functions give it: string
// kinds converted from UTF-16, any other kind taken byte by byte.
std::string ValueAsAnsi(const RegValue& value);
// The value of a string kind as UTF-16 text up to its first NUL; empty for other kinds.
std::wstring ValueAsWide(const RegValue& value);
