#pragma once
// A registry that reports every change it passes on: keys created (each one made on the way to
// the key asked for) and deleted, values set (with what they held before) and deleted. It
// changes nothing itself; reads go straight through. The install log's own key can be kept
// quiet, since the run reports those items as files.

#include <memory>
#include <string>

#include "Change.h"
#include "Registry.h"

class JournalingRegistry : public Registry {
 public:
  JournalingRegistry(Registry& inner, ChangeSink& sink) : inner_(inner), sink_(sink) {}

  // Changes at or below this key are passed on without a report.
  void SetQuietKey(RegRoot root, const std::string& path);

  std::unique_ptr<RegKey> OpenKey(RegRoot root, const std::string& path, RegAccess access,
                                  RegStatus* status = nullptr) override;
  std::unique_ptr<RegKey> CreateKey(RegRoot root, const std::string& path, RegAccess access,
                                    RegStatus* status = nullptr) override;
  RegStatus DeleteTree(RegRoot root, const std::string& path) override;

 private:
  bool IsQuiet(RegRoot root, const std::string& path) const;
  bool Exists(RegRoot root, const std::string& path) { return inner_.OpenKey(root, path, RegAccess::Read) != nullptr; }
  // The keys that creating path makes: path and each missing parent, the topmost first.
  std::vector<std::string> MissingKeys(RegRoot root, const std::string& path);
  std::unique_ptr<RegKey> Watch(std::unique_ptr<RegKey> key, RegRoot root, const std::string& path);

  Registry& inner_;
  ChangeSink& sink_;
  bool hasQuietKey_ = false;
  RegRoot quietRoot_ = RegRoot::CurrentUser;
  std::string quietPath_;
};
