#pragma once
// For tests: a registry that places every root below one key of another registry, so that the
// IDE's keys (SOFTWARE\Borland\... below HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE) can live on
// the real registry inside a test's scratch key.

#include <memory>
#include <string>

#include "Registry.h"

class ScratchRegistry : public Registry {
 public:
  // Every root becomes the key base + "\" + the root's name below HKEY_CURRENT_USER of inner.
  ScratchRegistry(Registry& inner, std::string base) : inner_(inner), base_(std::move(base)) {}

  std::unique_ptr<RegKey> OpenKey(RegRoot root, const std::string& path, RegAccess access,
                                  RegStatus* status = nullptr) override {
    return inner_.OpenKey(RegRoot::CurrentUser, Map(root, path), access, status);
  }
  std::unique_ptr<RegKey> CreateKey(RegRoot root, const std::string& path, RegAccess access,
                                    RegStatus* status = nullptr) override {
    return inner_.CreateKey(RegRoot::CurrentUser, Map(root, path), access, status);
  }
  RegStatus DeleteTree(RegRoot root, const std::string& path) override {
    if (path.empty()) return RegStatus::Failed;
    return inner_.DeleteTree(RegRoot::CurrentUser, Map(root, path));
  }

 private:
  std::string Map(RegRoot root, const std::string& path) const {
    static const char* const names[] = {"ClassesRoot", "CurrentUser", "LocalMachine",
                                        "Users", "CurrentConfig", "DynData"};
    std::string mapped = base_ + "\\" + names[static_cast<int>(root)];
    return path.empty() ? mapped : mapped + "\\" + path;
  }

  Registry& inner_;
  std::string base_;
};

#include "MemoryRegistry.h"
#include "TestSupport.h"
#include "Win32Registry.h"

// The registry a test of the IDE's keys runs on: the model in memory, or the real registry with
// every root inside a scratch key that goes away with the object.
class IdeTestRegistry {
 public:
  enum Kind { kMemory, kReal };

  explicit IdeTestRegistry(Kind kind) {
    if (kind == kMemory) return;
    scratch_ = std::make_unique<ScratchKey>(win32_);
    rooted_ = std::make_unique<ScratchRegistry>(win32_, scratch_->path());
  }

  Registry& get() { return rooted_ ? static_cast<Registry&>(*rooted_) : memory_; }
  // Refusals exist in the model only.
  MemoryRegistry* memory() { return rooted_ ? nullptr : &memory_; }

  static const char* Name(Kind kind) { return kind == kMemory ? "Memory" : "Win32"; }

 private:
  MemoryRegistry memory_;
  Win32Registry win32_;
  std::unique_ptr<ScratchKey> scratch_;
  std::unique_ptr<ScratchRegistry> rooted_;
};
