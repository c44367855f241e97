#pragma once
// TRegistry, the settings component: small typed values in one key of the setup's own (the
// section), whose path it composes from four parts, and the product's Add/Remove Programs
// entry. It keeps the key of its last operation open and uses it again for the next operation on
// the same section, so a run that writes many values opens the key once.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Edition.h"
#include "Registry.h"
#include "RegistryAccessor.h"
#include "UserInteraction.h"
#include "Variant.h"

enum class TRootOption : uint8_t {
  hkClassesRoot,
  hkCurrentUser,
  hkLocalMachine,
  hkUsers,
  hkCurrentConfig,
  hkDynData
};

class TRegistry {
 public:
  using TNotifyEvent = std::function<void(TRegistry&)>;

  // Root hkCurrentUser, RootSection "software", the other parts empty; OnCreate runs last.
  TRegistry(Registry& registry, UserInteraction& ui, SetupEdition edition, TNotifyEvent onCreate = nullptr);
  ~TRegistry();  // OnDestroy first, then the key is closed
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  TRootOption Root() const { return root_; }
  void SetRoot(TRootOption root);
  TRootOption PreviousRoot() const { return previousRoot_; }
  const std::string& RootSection() const { return rootSection_; }
  void SetRootSection(const std::string& text);
  const std::string& CompanyName() const { return companyName_; }
  void SetCompanyName(const std::string& text);
  const std::string& ProductName() const { return productName_; }
  void SetProductName(const std::string& text);
  const std::string& Section() const { return section_; }
  void SetSection(const std::string& text);
  // "\" + every non-empty part, in the order RootSection, CompanyName, ProductName, Section.
  const std::string& KeyPath() const { return keyPath_; }
  // The product's own key: the non-empty parts RootSection, CompanyName and ProductName, joined
  // by "\", without the leading one.
  std::string ProductKey() const;

  TNotifyEvent OnDestroy;

  void RestoreRoot();
  // Opens the section's key; the key of the last operation is used again while it is the
  // section's and still there.
  bool OpenSection(bool mayCreate);
  // The stored value in the form the default's kind asks for; the default when the section,
  // the value or a fitting kind is missing. Never creates a key.
  Variant ReadValue(const std::string& name, const Variant& defaultValue);
  // The section's text values (REG_SZ, REG_EXPAND_SZ) by name, in the key's order, read in one
  // pass over the key, as ReadValue reads them; values of other kinds are left out. Empty when
  // the section is missing. Never creates a key.
  std::vector<std::pair<std::string, std::string>> ReadTexts();
  // Writes by the value's kind; says "Open section <name> failed, retrying" and "... failed
  // again" when the section cannot be opened. Returns whether the value was written.
  bool WriteValue(const std::string& name, const Variant& value);
  // Deletes the section key with everything below it and creates it again, empty and open.
  void ClearSection(const std::string& section);
  // The Add/Remove Programs entry: below HKEY_LOCAL_MACHINE, or, where that is refused, below
  // HKEY_CURRENT_USER. The classic edition never writes a version.
  bool RegisterUninstall(const std::string& name, const std::string& command, const std::string& version = "");
  // Deletes the entry from both roots; an empty name touches nothing.
  void UnregisterUninstall(const std::string& name);

  RegistryAccessor& Accessor() { return accessor_; }

 private:
  void BuildKeyPath();
  // The accessor's open key is the section's (by its path; whether it still exists is not asked).
  bool SectionKeyIsOpen() const;
  bool WriteToOpenKey(const std::string& name, const Variant& value);
  // The value in the form of the kind asked for; nothing when missing or of another kind.
  std::optional<Variant> ReadFromOpenKey(const std::string& name, uint16_t kind);

  Registry& registry_;
  UserInteraction& ui_;
  SetupEdition edition_;
  TRootOption root_ = TRootOption::hkCurrentUser;
  TRootOption previousRoot_ = TRootOption::hkCurrentUser;
  std::string rootSection_ = "software";
  std::string companyName_;
  std::string productName_;
  std::string section_;
  std::string keyPath_;
  RegistryAccessor accessor_;
};
