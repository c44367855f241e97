#pragma once
// The one registry test double: forwards every call to another registry, with key paths moved
// elsewhere where a test asks (so the real registry can stand in for the machine's keys without
// touching them) and a hook per operation that sees the call and may refuse it (faults, counts,
// a kill at the n-th write, timing).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Registry.h"

// A call as a hook sees it: the key by the root and path the caller named (before any move),
// and for value calls the value's name or the enumeration index.
struct RegCall {
  RegRoot root;
  const std::string& path;
  const std::string& name;
  uint32_t index;
};

class ForwardingRegistry : public Registry {
 public:
  // A hook answers nothing to let the call through, or the status the call ends with.
  using Hook = std::function<std::optional<RegStatus>(const RegCall&)>;

  explicit ForwardingRegistry(Registry& inner) : inner_(inner) {}
  ForwardingRegistry(const ForwardingRegistry&) = delete;
  ForwardingRegistry& operator=(const ForwardingRegistry&) = delete;

  // The key from (and everything below it) lives at to instead; the first rule that fits wins.
  void Redirect(RegRoot root, const std::string& from, RegRoot toRoot, const std::string& to);
  // Every root lives at base\<root's name> below HKEY_CURRENT_USER of the inner registry; a
  // root itself cannot be deleted, as on the real registry.
  void PlaceAllRootsBelow(const std::string& base);

  // Hooks per operation, run before the call is forwarded.
  Hook onOpenKey, onCreateKey, onDeleteTree;
  Hook onQueryValue, onSetValue, onDeleteValue, onEnumValue, onSubKeyNames, onDeleteSelf;
  // Runs every forwarded call (after its hook let it through), e.g. to time it.
  std::function<void(const std::function<void()>& call)> around;

  std::unique_ptr<RegKey> OpenKey(RegRoot root, const std::string& path, RegAccess access,
                                  RegStatus* status = nullptr) override;
  std::unique_ptr<RegKey> CreateKey(RegRoot root, const std::string& path, RegAccess access,
                                    RegStatus* status = nullptr) override;
  RegStatus DeleteTree(RegRoot root, const std::string& path) override;

 private:
  class Key;
  struct Rule {
    RegRoot root;
    std::string from;
    RegRoot toRoot;
    std::string to;
  };
  std::pair<RegRoot, std::string> Map(RegRoot root, const std::string& path) const;
  std::optional<RegStatus> Ask(const Hook& hook, RegRoot root, const std::string& path,
                               const std::string& name = {}, uint32_t index = 0) const;
  void Forward(const std::function<void()>& call) const;
  std::unique_ptr<RegKey> Wrap(std::unique_ptr<RegKey> key, RegRoot root, const std::string& path);

  Registry& inner_;
  std::vector<Rule> rules_;
  std::optional<std::string> allRootsBase_;
};
