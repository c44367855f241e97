#pragma once
// A registry in memory that behaves as Windows does where Wine does not, and that can be told
// to refuse: values enumerate in creation order, key and value names compare without regard
// to case, value kinds are kept, a key with subkeys cannot be deleted by itself, handles keep
// the access they were opened with, and chosen keys refuse opening, writing or deleting.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Registry.h"

class MemoryRegistry : public Registry {
 public:
  enum Refusal : unsigned {
    kRefuseOpen = 1,    // every open and create of the key fails
    kRefuseWrite = 2,   // opening for writing, creating it, and writing through any handle fail
    kRefuseDelete = 4,  // the key cannot be deleted
  };

  MemoryRegistry();
  ~MemoryRegistry() override;

  std::unique_ptr<RegKey> OpenKey(RegRoot root, const std::string& path, RegAccess access,
                                  RegStatus* status = nullptr) override;
  std::unique_ptr<RegKey> CreateKey(RegRoot root, const std::string& path, RegAccess access,
                                    RegStatus* status = nullptr) override;
  RegStatus DeleteTree(RegRoot root, const std::string& path) override;

  // Makes the key at path (existing or not) refuse what the flags name; 0 lifts it.
  void Refuse(RegRoot root, const std::string& path, unsigned refusals);

  struct Node;

 private:
  std::unique_ptr<RegKey> Open(RegRoot root, const std::string& path, RegAccess access, bool create,
                               RegStatus* status);
  std::shared_ptr<Node> Find(RegRoot root, const std::string& path, bool create, RegStatus* status);
  unsigned RefusalsOf(RegRoot root, const std::string& path) const;

  std::map<RegRoot, std::shared_ptr<Node>> roots_;
  std::map<std::pair<RegRoot, std::string>, unsigned> refusals_;
};
