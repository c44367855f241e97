#pragma once

#include "Registry.h"

// The real registry, seen as the 32-bit IDEs see it: on 64-bit Windows their keys below
// HKEY_LOCAL_MACHINE live in the 32-bit view, as does the uninstall entry that Add/Remove
// Programs shows for them. For the 32-bit build that is its own view; the flag says so
// explicitly and makes the 64-bit build see the same keys. HKEY_CURRENT_USER\Software, one key
// for both views, is opened as it is.
class Win32Registry : public Registry {
 public:
  std::unique_ptr<RegKey> OpenKey(RegRoot root, const std::string& path, RegAccess access,
                                  RegStatus* status = nullptr) override;
  std::unique_ptr<RegKey> CreateKey(RegRoot root, const std::string& path, RegAccess access,
                                    RegStatus* status = nullptr) override;
  RegStatus DeleteTree(RegRoot root, const std::string& path) override;
};
