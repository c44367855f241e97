#pragma once
// The registry a test of the IDE's keys runs on: the model in memory, or the real registry with
// every root inside a scratch key that goes away with the object.

#include <memory>

#include "ForwardingRegistry.h"
#include "MemoryRegistry.h"
#include "TestSupport.h"
#include "Win32Registry.h"

class IdeTestRegistry {
 public:
  enum Kind { kMemory, kReal };

  explicit IdeTestRegistry(Kind kind) {
    if (kind == kMemory) return;
    scratch_ = std::make_unique<ScratchKey>(win32_);
    rooted_ = std::make_unique<ForwardingRegistry>(win32_);
    rooted_->PlaceAllRootsBelow(scratch_->path());
  }

  Registry& get() { return rooted_ ? static_cast<Registry&>(*rooted_) : memory_; }
  // Refusals exist in the model only.
  MemoryRegistry* memory() { return rooted_ ? nullptr : &memory_; }

  static const char* Name(Kind kind) { return kind == kMemory ? "Memory" : "Win32"; }

 private:
  MemoryRegistry memory_;
  Win32Registry win32_;
  std::unique_ptr<ScratchKey> scratch_;
  std::unique_ptr<ForwardingRegistry> rooted_;
};
