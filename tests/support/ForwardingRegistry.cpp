/*
 * Wraps another registry so that each top-level call and each call on an opened key first asks its
 * hook, which may end the call with a status of its own choosing. Calls the hook lets through have
 * their path mapped, then run inside around. Keys handed out are wrapped in Key, which keeps the
 * root and path the caller named, so the value hooks see unmapped names. Key holds a reference to
 * this ForwardingRegistry, so the registry must outlive every key it returned.
 */
#include "ForwardingRegistry.h"

#include "AnsiText.h"

class ForwardingRegistry::Key : public RegKey {
 public:
  Key(std::unique_ptr<RegKey> inner, const ForwardingRegistry& owner, RegRoot root, std::string path)
      : inner_(std::move(inner)), owner_(owner), root_(root), path_(std::move(path)) {}
  ~Key() override {
    // Even the close of the inner key passes through around, so a timing or counting wrapper sees
    // it too, but no hook is asked about it.
    owner_.Forward([&] { inner_.reset(); });  // the close, a call of its own on the real registry
  }

  RegStatus QueryValue(const std::string& name, RegValue* value) const override {
    return Run(owner_.onQueryValue, name, 0, [&] { return inner_->QueryValue(name, value); });
  }
  RegStatus SetValue(const std::string& name, const RegValue& value) override {
    return Run(owner_.onSetValue, name, 0, [&] { return inner_->SetValue(name, value); });
  }
  RegStatus DeleteValue(const std::string& name) override {
    return Run(owner_.onDeleteValue, name, 0, [&] { return inner_->DeleteValue(name); });
  }
  RegStatus EnumValue(uint32_t index, std::string* name, RegValue* value) const override {
    return Run(owner_.onEnumValue, {}, index, [&] { return inner_->EnumValue(index, name, value); });
  }
  RegStatus SubKeyNames(std::vector<std::string>* names) const override {
    return Run(owner_.onSubKeyNames, {}, 0, [&] { return inner_->SubKeyNames(names); });
  }
  RegStatus DeleteSelf() override {
    return Run(owner_.onDeleteSelf, {}, 0, [&] { return inner_->DeleteSelf(); });
  }

 private:
  template <typename Call>
  RegStatus Run(const Hook& hook, const std::string& name, uint32_t index, Call call) const {
    // A refused call never reaches the inner key, and the hook's status is returned as it is.
    if (std::optional<RegStatus> refused = owner_.Ask(hook, root_, path_, name, index)) return *refused;
    // This stays Failed only if around never runs the call.
    RegStatus status = RegStatus::Failed;
    owner_.Forward([&] { status = call(); });
    return status;
  }

  std::unique_ptr<RegKey> inner_;
  const ForwardingRegistry& owner_;
  RegRoot root_;
  std::string path_;
};

void ForwardingRegistry::Redirect(RegRoot root, const std::string& from, RegRoot toRoot, const std::string& to) {
  rules_.push_back({root, from, toRoot, to});
}

void ForwardingRegistry::PlaceAllRootsBelow(const std::string& base) { allRootsBase_ = base; }

std::pair<RegRoot, std::string> ForwardingRegistry::Map(RegRoot root, const std::string& path) const {
  for (const Rule& rule : rules_) {
    if (root != rule.root || !StartsWithAscii(path, rule.from)) continue;
    std::string rest = path.substr(rule.from.size());
    // The prefix must end at a key boundary: with from "Software\A", the path "Software\AB" is
    // skipped while "Software\A\B" maps to to + "\B".
    if (!rest.empty() && rest[0] != '\\') continue;
    return {rule.toRoot, rule.to + rest};
  }
  // Only paths that no rule took land here, e.g. LocalMachine "Software\X" becomes CurrentUser
  // base\LocalMachine\Software\X.
  if (allRootsBase_) {
    // The names are indexed by the RegRoot value, so their order has to follow the order of the
    // enum.
    static const char* const names[] = {"ClassesRoot", "CurrentUser", "LocalMachine",
                                        "Users", "CurrentConfig", "DynData"};
    std::string mapped = *allRootsBase_ + "\\" + names[static_cast<int>(root)];
    // An empty path, the root itself, maps to base\<name> with no trailing separator.
    return {RegRoot::CurrentUser, path.empty() ? mapped : mapped + "\\" + path};
  }
  return {root, path};
}

std::optional<RegStatus> ForwardingRegistry::Ask(const Hook& hook, RegRoot root, const std::string& path,
                                                 const std::string& name, uint32_t index) const {
  // With no hook set, the call goes through unchanged.
  if (!hook) return std::nullopt;
  return hook(RegCall{root, path, name, index});
}

void ForwardingRegistry::Forward(const std::function<void()>& call) const {
  if (around)
    around(call);
  else
    call();
}

std::unique_ptr<RegKey> ForwardingRegistry::Wrap(std::unique_ptr<RegKey> key, RegRoot root, const std::string& path) {
  // A failed open or create gives nullptr unwrapped, so the status that the inner registry wrote
  // stays the caller's answer.
  if (!key) return nullptr;
  return std::make_unique<Key>(std::move(key), *this, root, path);
}

std::unique_ptr<RegKey> ForwardingRegistry::OpenKey(RegRoot root, const std::string& path, RegAccess access,
                                                    RegStatus* status) {
  // The hook sees the caller's root and path, before Map moves them.
  if (std::optional<RegStatus> refused = Ask(onOpenKey, root, path)) {
    if (status) *status = *refused;
    return nullptr;
  }
  auto [mappedRoot, mappedPath] = Map(root, path);
  std::unique_ptr<RegKey> key;
  Forward([&] { key = inner_.OpenKey(mappedRoot, mappedPath, access, status); });
  // The key is wrapped with the unmapped root and path, so the hooks on its value calls see what
  // the caller named.
  return Wrap(std::move(key), root, path);
}

std::unique_ptr<RegKey> ForwardingRegistry::CreateKey(RegRoot root, const std::string& path, RegAccess access,
                                                      RegStatus* status) {
  if (std::optional<RegStatus> refused = Ask(onCreateKey, root, path)) {
    if (status) *status = *refused;
    return nullptr;
  }
  auto [mappedRoot, mappedPath] = Map(root, path);
  std::unique_ptr<RegKey> key;
  Forward([&] { key = inner_.CreateKey(mappedRoot, mappedPath, access, status); });
  return Wrap(std::move(key), root, path);
}

RegStatus ForwardingRegistry::DeleteTree(RegRoot root, const std::string& path) {
  if (std::optional<RegStatus> refused = Ask(onDeleteTree, root, path)) return *refused;
  // With every root placed below a base, an empty path names a whole root, whose deletion would
  // remove base\<name>. It is refused after the hook has been asked.
  if (allRootsBase_ && path.empty()) return RegStatus::Failed;
  auto [mappedRoot, mappedPath] = Map(root, path);
  RegStatus status = RegStatus::Failed;
  Forward([&] { status = inner_.DeleteTree(mappedRoot, mappedPath); });
  return status;
}
