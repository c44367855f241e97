#pragma once
// Test helpers of the add-on installer: a registry that moves chosen keys into a scratch key,
// so the real registry can be used without touching the machine's own keys, and file times.

#include <string>
#include <utility>
#include <vector>

#include "Registry.h"

// Forwards to another registry, with chosen key paths (and everything below them) replaced.
class RedirectedRegistry : public Registry {
 public:
  explicit RedirectedRegistry(Registry& inner) : inner_(inner) {}
  void Redirect(RegRoot root, const std::string& from, RegRoot toRoot, const std::string& to);

  std::unique_ptr<RegKey> OpenKey(RegRoot root, const std::string& path, RegAccess access,
                                  RegStatus* status = nullptr) override;
  std::unique_ptr<RegKey> CreateKey(RegRoot root, const std::string& path, RegAccess access,
                                    RegStatus* status = nullptr) override;
  RegStatus DeleteTree(RegRoot root, const std::string& path) override;

 private:
  struct Rule {
    RegRoot root;
    std::string from;
    RegRoot toRoot;
    std::string to;
  };
  std::pair<RegRoot, std::string> Map(RegRoot root, const std::string& path) const;

  Registry& inner_;
  std::vector<Rule> rules_;
};

// Sets the last-write time of path to the given local time; true when it worked.
bool SetLocalWriteTime(const std::string& path, int year, int month, int day, int hour, int minute,
                       int second);
// The DOS date-time of a local time, as FileAge gives it.
int32_t DosDateTime(int year, int month, int day, int hour, int minute, int second);
