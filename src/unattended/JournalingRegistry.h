#pragma once
// A registry that reports every change it passes on: keys created and deleted, values set (with
// what they held before) and deleted. It changes nothing itself; reads go straight through.
// The install log's own key can be kept quiet, since the run reports those items as files.

#include <functional>
#include <memory>
#include <string>

#include "Registry.h"

class JournalingRegistry : public Registry {
 public:
  using Sink = std::function<void(const std::string&)>;
  JournalingRegistry(Registry& inner, Sink sink) : inner_(inner), sink_(std::move(sink)) {}

  // Changes at or below this key are passed on without a report.
  void SetQuietKey(RegRoot root, const std::string& path);

  std::unique_ptr<RegKey> OpenKey(RegRoot root, const std::string& path, RegAccess access,
                                  RegStatus* status = nullptr) override;
  std::unique_ptr<RegKey> CreateKey(RegRoot root, const std::string& path, RegAccess access,
                                    RegStatus* status = nullptr) override;
  RegStatus DeleteTree(RegRoot root, const std::string& path) override;

  // "HKEY_CURRENT_USER\Software\..." for a report.
  static std::string KeyName(RegRoot root, const std::string& path);
  // A value as a report shows it: text in quotes, numbers in decimal, bytes in hex.
  static std::string ValueText(const RegValue& value);

 private:
  bool IsQuiet(RegRoot root, const std::string& path) const;
  std::unique_ptr<RegKey> Watch(std::unique_ptr<RegKey> key, RegRoot root, const std::string& path);

  Registry& inner_;
  Sink sink_;
  bool hasQuietKey_ = false;
  RegRoot quietRoot_ = RegRoot::CurrentUser;
  std::string quietPath_;
};
