/*
 * Keeps an in-memory tree of registry keys under six fixed roots, so the Registry interface can be
 * exercised without Windows and chosen paths can be made to refuse opening, writing or deletion.
 * Key names and value names match without regard to ASCII case. Find walks a path split by
 * SplitPath and creates missing nodes on request; Open checks the refusal table and then hands out
 * a MemoryKey that shares ownership of the node. Refusals are held in two places: the refusals_
 * table, keyed by root and upper-cased path and checked on each open, and a node's own bits,
 * copied from the table when the node exists or is made and checked by the handle's writes and
 * deletions. Deleting detaches a node from its parent and flags its whole subtree, so handles
 * still holding those nodes fail from then on.
 */
#include "MemoryRegistry.h"

#include <algorithm>

#include "AnsiText.h"

// One key. Values keep their creation order for enumeration. Children are owned through
// shared_ptr, so a handle can keep a node alive after it leaves the tree, and parent is a plain
// back pointer.
struct MemoryRegistry::Node {
  std::string name;
  Node* parent = nullptr;
  bool deleted = false;
  // Refusal bits copied from the registry's table; handles check kRefuseWrite and kRefuseDelete
  // here, and Find checks kRefuseWrite before making a subkey.
  unsigned refusals = 0;
  std::vector<std::pair<std::string, RegValue>> values;  // in creation order
  std::vector<std::shared_ptr<Node>> children;

  // Names match without regard to ASCII case, so "path" finds "Path".
  std::vector<std::pair<std::string, RegValue>>::iterator FindValue(const std::string& valueName) {
    return std::find_if(values.begin(), values.end(),
                        [&](const auto& entry) { return SameTextAscii(entry.first, valueName); });
  }
  std::shared_ptr<Node> FindChild(const std::string& childName) const {
    for (const auto& child : children)
      if (SameTextAscii(child->name, childName)) return child;
    return nullptr;
  }
  // Flags the whole subtree, so handles held on any key below also fail.
  void MarkDeleted() {
    deleted = true;
    for (auto& child : children) child->MarkDeleted();
  }
};

namespace {

using Node = MemoryRegistry::Node;

// "\" between the levels; one at the end is accepted, as Windows does.
bool SplitPath(std::string path, std::vector<std::string>* parts) {
  parts->clear();
  if (!path.empty() && path.back() == '\\') path.pop_back();
  if (path.empty()) return true;
  std::string part;
  for (char c : path) {
    if (c == '\\') {
      if (part.empty()) return false;  // a doubled or leading separator names no key
      parts->push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (part.empty()) return false;
  parts->push_back(part);
  return true;
}

// Keys of the refusal table are upper-cased so that lookups ignore ASCII case, as node names do.
std::string CanonicalPath(const std::string& path) { return UpperAscii(path); }

// A handle: the node stays alive as long as a handle holds it, even after deletion, as on
// Windows, where later calls through the handle then fail.
class MemoryKey : public RegKey {
 public:
  MemoryKey(std::shared_ptr<Node> node, RegAccess access) : node_(std::move(node)), access_(access) {}

  // Deletion is checked first, so a stale handle reports Failed whatever its access.
  RegStatus QueryValue(const std::string& name, RegValue* value) const override {
    if (node_->deleted) return RegStatus::Failed;
    if (access_ == RegAccess::Write) return RegStatus::AccessDenied;
    auto it = node_->FindValue(name);
    if (it == node_->values.end()) return RegStatus::NotFound;
    if (value) *value = it->second;
    return RegStatus::Ok;
  }

  RegStatus SetValue(const std::string& name, const RegValue& value) override {
    if (node_->deleted) return RegStatus::Failed;
    if (access_ == RegAccess::Read || (node_->refusals & MemoryRegistry::kRefuseWrite))
      return RegStatus::AccessDenied;
    auto it = node_->FindValue(name);
    if (it != node_->values.end())
      it->second = value;  // an existing value keeps its place and its name's spelling
    else
      node_->values.emplace_back(name, value);
    return RegStatus::Ok;
  }

  RegStatus DeleteValue(const std::string& name) override {
    if (node_->deleted) return RegStatus::Failed;
    if (access_ == RegAccess::Read || (node_->refusals & MemoryRegistry::kRefuseWrite))
      return RegStatus::AccessDenied;
    auto it = node_->FindValue(name);
    if (it == node_->values.end()) return RegStatus::NotFound;
    node_->values.erase(it);
    return RegStatus::Ok;
  }

  RegStatus EnumValue(uint32_t index, std::string* name, RegValue* value) const override {
    if (node_->deleted) return RegStatus::Failed;
    if (access_ == RegAccess::Write) return RegStatus::AccessDenied;
    if (index >= node_->values.size()) return RegStatus::NotFound;
    if (name) *name = node_->values[index].first;
    if (value) *value = node_->values[index].second;
    return RegStatus::Ok;
  }

  RegStatus SubKeyNames(std::vector<std::string>* names) const override {
    names->clear();
    if (node_->deleted) return RegStatus::Failed;
    if (access_ == RegAccess::Write) return RegStatus::AccessDenied;
    for (const auto& child : node_->children) names->push_back(child->name);
    return RegStatus::Ok;
  }

  // Only a leaf can go: a root, a key that refuses deletion or a key with subkeys gives
  // AccessDenied. The node is detached from its parent before it is flagged.
  RegStatus DeleteSelf() override {
    if (node_->deleted) return RegStatus::Failed;
    if (!node_->parent) return RegStatus::AccessDenied;  // a root cannot go
    if (node_->refusals & MemoryRegistry::kRefuseDelete) return RegStatus::AccessDenied;
    if (!node_->children.empty()) return RegStatus::AccessDenied;
    Node* parent = node_->parent;
    parent->children.erase(std::remove(parent->children.begin(), parent->children.end(), node_),
                           parent->children.end());
    node_->MarkDeleted();
    return RegStatus::Ok;
  }

 private:
  std::shared_ptr<Node> node_;
  RegAccess access_;
};

}  // namespace

// All six roots exist from the start as empty nodes, so Find can index roots_ with any of them.
MemoryRegistry::MemoryRegistry() {
  for (RegRoot root : {RegRoot::ClassesRoot, RegRoot::CurrentUser, RegRoot::LocalMachine, RegRoot::Users,
                       RegRoot::CurrentConfig, RegRoot::DynData})
    roots_[root] = std::make_shared<Node>();
}

MemoryRegistry::~MemoryRegistry() = default;

// The table entry covers keys made later, and an existing node gets the bits at once; passing 0
// lifts them.
void MemoryRegistry::Refuse(RegRoot root, const std::string& path, unsigned refusals) {
  refusals_[{root, CanonicalPath(path)}] = refusals;
  RegStatus status;
  if (std::shared_ptr<Node> node = Find(root, path, false, &status)) node->refusals = refusals;
}

unsigned MemoryRegistry::RefusalsOf(RegRoot root, const std::string& path) const {
  auto it = refusals_.find({root, CanonicalPath(path)});
  return it == refusals_.end() ? 0 : it->second;
}

// walked grows as "software", then "software\Calderix", so each key created on the way takes the
// refusals recorded for its own path. Creation stops with AccessDenied below a write-refusing key,
// and the levels already made stay in place.
std::shared_ptr<MemoryRegistry::Node> MemoryRegistry::Find(RegRoot root, const std::string& path, bool create,
                                                          RegStatus* status) {
  std::vector<std::string> parts;
  if (!SplitPath(path, &parts)) {
    *status = RegStatus::Failed;
    return nullptr;
  }
  std::shared_ptr<Node> node = roots_[root];
  std::string walked;
  for (const std::string& part : parts) {
    walked += walked.empty() ? part : "\\" + part;
    std::shared_ptr<Node> child = node->FindChild(part);
    if (!child) {
      if (!create) {
        *status = RegStatus::NotFound;
        return nullptr;
      }
      if (node->refusals & kRefuseWrite) {  // no subkey can be made below a write-protected key
        *status = RegStatus::AccessDenied;
        return nullptr;
      }
      child = std::make_shared<Node>();
      child->name = part;
      child->parent = node.get();
      child->refusals = RefusalsOf(root, walked);
      node->children.push_back(child);
    }
    node = child;
  }
  *status = RegStatus::Ok;
  return node;
}

// Only the refusals of the exact path being opened are checked here: kRefuseOpen denies any
// access, and kRefuseWrite denies any access but Read. Refusals of keys above it act only through
// Find, when creating.
std::unique_ptr<RegKey> MemoryRegistry::Open(RegRoot root, const std::string& path, RegAccess access, bool create,
                                             RegStatus* status) {
  RegStatus result;
  std::shared_ptr<Node> node;
  unsigned refusals = RefusalsOf(root, path);
  if (refusals & kRefuseOpen)
    result = RegStatus::AccessDenied;
  else if (access != RegAccess::Read && (refusals & kRefuseWrite))
    result = RegStatus::AccessDenied;
  else
    node = Find(root, path, create, &result);
  if (status) *status = result;
  if (!node) return nullptr;
  return std::make_unique<MemoryKey>(node, access);
}

std::unique_ptr<RegKey> MemoryRegistry::OpenKey(RegRoot root, const std::string& path, RegAccess access,
                                                RegStatus* status) {
  return Open(root, path, access, false, status);
}

std::unique_ptr<RegKey> MemoryRegistry::CreateKey(RegRoot root, const std::string& path, RegAccess access,
                                                  RegStatus* status) {
  return Open(root, path, access, true, status);
}

// Removes a key together with all its subkeys, unlike DeleteSelf. An empty path fails, and a
// refusal to open or delete that path gives AccessDenied.
RegStatus MemoryRegistry::DeleteTree(RegRoot root, const std::string& path) {
  if (path.empty()) return RegStatus::Failed;
  if (RefusalsOf(root, path) & (kRefuseOpen | kRefuseDelete)) return RegStatus::AccessDenied;
  RegStatus status;
  std::shared_ptr<Node> node = Find(root, path, false, &status);
  if (!node) return status;
  auto& siblings = node->parent->children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
  node->MarkDeleted();
  return RegStatus::Ok;
}
