#pragma once
// A registry that keeps every change in memory and leaves the one below it as it is: reads see
// the registry below with the changes laid over it, in the order Windows would give them (a new
// value after the existing ones). A key that the registry below refuses to open or to write
// refuses the same here. For a run that must show what it would change without changing it.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Registry.h"

class OverlayRegistry : public Registry {
 public:
  explicit OverlayRegistry(Registry& base);
  ~OverlayRegistry() override;

  std::unique_ptr<RegKey> OpenKey(RegRoot root, const std::string& path, RegAccess access,
                                  RegStatus* status = nullptr) override;
  std::unique_ptr<RegKey> CreateKey(RegRoot root, const std::string& path, RegAccess access,
                                    RegStatus* status = nullptr) override;
  RegStatus DeleteTree(RegRoot root, const std::string& path) override;

  // The keys whose subtree the overlay changed: made, deleted, or with values set or deleted
  // here; only the topmost of them (one below another is left out), as root and path in upper
  // case.
  std::vector<std::pair<RegRoot, std::string>> ChangedKeys() const;

  // What the overlay knows of one key: whether it is gone (deleted, not made again), made here,
  // and its values set or deleted here. Keyed by root and the path in upper case.
  struct KeyChanges {
    bool deleted = false;  // the key below is hidden, with its values and subkeys
    bool created = false;  // exists here whatever the registry below says
    std::string name;      // as it was made here, for the list of its parent's subkeys
    std::vector<std::pair<std::string, RegValue>> set;  // in the order first set
    std::vector<std::string> deletedValues;
  };

 private:
  class Key;
  friend class Key;

  // Whether the key exists as the overlay shows it.
  bool Exists(RegRoot root, const std::string& path);
  // Whether an ancestor (or the key itself) is deleted here without being made again below it.
  bool Hidden(RegRoot root, const std::string& path) const;
  KeyChanges& ChangesOf(RegRoot root, const std::string& path);
  const KeyChanges* FindChanges(RegRoot root, const std::string& path) const;
  // The registry below's key, unless the overlay hides it.
  std::unique_ptr<RegKey> BaseKey(RegRoot root, const std::string& path, RegAccess access, RegStatus* status);
  std::vector<std::string> SubKeyNamesOf(RegRoot root, const std::string& path);

  Registry& base_;
  std::map<std::pair<RegRoot, std::string>, KeyChanges> changes_;
};
