#include "EasyRegistry.h"

#include "AnsiText.h"

namespace {

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

RegRoot RegRootOf(TRootOption root) {
  switch (root) {
    case TRootOption::hkClassesRoot: return RegRoot::ClassesRoot;
    case TRootOption::hkCurrentUser: return RegRoot::CurrentUser;
    case TRootOption::hkLocalMachine: return RegRoot::LocalMachine;
    case TRootOption::hkUsers: return RegRoot::Users;
    case TRootOption::hkCurrentConfig: return RegRoot::CurrentConfig;
    case TRootOption::hkDynData: return RegRoot::DynData;
  }
  return RegRoot::CurrentUser;
}

// An entry name must name a key below the Uninstall key: a leading "\" would count from the
// root, and an empty name would be the Uninstall key itself.
bool IsEntryName(const std::string& name) { return !name.empty() && name[0] != '\\'; }

bool IsIntegerKind(uint16_t kind) {
  switch (kind) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return true;
    default: return false;
  }
}

bool IsFloatKind(uint16_t kind) { return kind == varSingle || kind == varDouble || kind == varCurrency; }

bool IsAnsiStringKind(uint16_t kind) { return kind == varString || kind == varUString; }

}  // namespace

TRegistry::TRegistry(Registry& registry, UserInteraction& ui, SetupEdition edition, TNotifyEvent onCreate)
    : registry_(registry), ui_(ui), edition_(edition), accessor_(registry, edition == SetupEdition::Full) {
  accessor_.SetRoot(RegRoot::CurrentUser);
  BuildKeyPath();
  if (onCreate) onCreate(*this);
}

TRegistry::~TRegistry() {
  if (OnDestroy) OnDestroy(*this);
  accessor_.CloseKey();
}

void TRegistry::SetRoot(TRootOption root) {
  previousRoot_ = root_;
  root_ = root;
  accessor_.SetRoot(RegRootOf(root));  // closes the open key
}

void TRegistry::SetRootSection(const std::string& text) {
  rootSection_ = text;
  BuildKeyPath();
}

void TRegistry::SetCompanyName(const std::string& text) {
  companyName_ = text;
  BuildKeyPath();
}

void TRegistry::SetProductName(const std::string& text) {
  productName_ = text;
  BuildKeyPath();
}

void TRegistry::SetSection(const std::string& text) {
  section_ = text;
  BuildKeyPath();
}

void TRegistry::BuildKeyPath() {
  // The leading "\" makes the path count from the root, whatever key is open.
  keyPath_.clear();
  for (const std::string* part : {&rootSection_, &companyName_, &productName_, &section_})
    if (!part->empty()) keyPath_ += "\\" + *part;
}

std::string TRegistry::ProductKey() const {
  std::string key;
  for (const std::string* part : {&rootSection_, &companyName_, &productName_})
    if (!part->empty()) key += (key.empty() ? "" : "\\") + *part;
  return key;
}

void TRegistry::RestoreRoot() { SetRoot(previousRoot_); }

bool TRegistry::SectionKeyIsOpen() const {
  if (!accessor_.hasOpenKey() || accessor_.root() != RegRootOf(root_)) return false;
  // The accessor's path of keyPath_: from the root, without the leading and trailing "\".
  size_t begin = keyPath_.empty() ? 0 : 1;
  size_t end = keyPath_.size();
  while (end > begin && keyPath_[end - 1] == '\\') --end;
  return accessor_.currentPath().compare(0, std::string::npos, keyPath_, begin, end - begin) == 0;
}

bool TRegistry::OpenSection(bool mayCreate) {
  // Opening a key costs far more than a value, under Wine above all: the section's key stays
  // open while it is still the section and still there (not deleted since).
  if (SectionKeyIsOpen() && accessor_.OpenKeyIsUsable()) return true;
  accessor_.CloseKey();
  return accessor_.OpenKey(keyPath_, mayCreate);
}

Variant TRegistry::ReadValue(const std::string& name, const Variant& defaultValue) {
  // Read through the kept key first. A value it does not give (missing there, of another kind,
  // or the key deleted and perhaps made again since) is asked of the section opened afresh.
  if (SectionKeyIsOpen())
    if (std::optional<Variant> value = ReadFromOpenKey(name, defaultValue.basicType())) return *value;
  accessor_.CloseKey();
  if (!accessor_.OpenKey(keyPath_, false)) return defaultValue;
  // A stored value of another kind than the default asks for reads as the default.
  return ReadFromOpenKey(name, defaultValue.basicType()).value_or(defaultValue);
}

std::vector<std::pair<std::string, std::string>> TRegistry::ReadTexts() {
  std::vector<std::pair<std::string, std::string>> texts;
  if (!OpenSection(false)) return texts;
  for (const auto& [name, value] : accessor_.GetValues())
    if (value.type == kRegSz || value.type == kRegExpandSz) texts.emplace_back(name, ValueAsAnsi(value));
  return texts;
}

std::optional<Variant> TRegistry::ReadFromOpenKey(const std::string& name, uint16_t kind) {
  if (IsIntegerKind(kind)) {
    if (std::optional<int32_t> number = accessor_.ReadInteger(name)) return Variant::Integer(*number);
  } else if (IsFloatKind(kind)) {
    if (std::optional<double> number = accessor_.ReadFloat(name)) return Variant::Real(*number);
  } else if (kind == varDate) {
    if (std::optional<double> date = accessor_.ReadDateTime(name)) return Variant::Real(*date, varDate);
  } else if (kind == varOleStr || IsAnsiStringKind(kind)) {
    if (edition_ == SetupEdition::Full) {
      if (std::optional<std::wstring> text = accessor_.ReadWideString(name)) return Variant::Wide(*text);
    } else {
      if (std::optional<std::string> text = accessor_.ReadString(name)) return Variant::String(*text);
    }
  } else if (kind == varBoolean) {
    if (std::optional<bool> flag = accessor_.ReadBool(name)) return Variant::Boolean(*flag);
  }
  return std::nullopt;
}

bool TRegistry::WriteValue(const std::string& name, const Variant& value) {
  // Through the kept key first; when that fails (the key was deleted meanwhile), as before:
  // the section is opened afresh, once more after saying so.
  if (SectionKeyIsOpen() && WriteToOpenKey(name, value)) return true;
  accessor_.CloseKey();
  if (!accessor_.OpenKey(keyPath_, true)) {
    ui_.ShowMessage("Setup", "Open section " + name + " failed, retrying", MessageIcon::None, MessageButtons::Ok);
    SetRoot(root_);
    if (!accessor_.OpenKey(keyPath_, true)) {
      ui_.ShowMessage("Setup", "Open section " + name + " failed again", MessageIcon::None, MessageButtons::Ok);
      return false;
    }
  }
  return WriteToOpenKey(name, value);
}

bool TRegistry::WriteToOpenKey(const std::string& name, const Variant& value) {
  uint16_t kind = value.basicType();
  if (IsIntegerKind(kind)) return accessor_.WriteInteger(name, static_cast<int32_t>(value.integer));
  if (IsFloatKind(kind)) return accessor_.WriteFloat(name, value.real);
  if (kind == varDate) return accessor_.WriteDateTime(name, value.real);
  if (kind == varBoolean) return accessor_.WriteBool(name, value.boolean);
  if (kind == varOleStr) {
    // The classic edition keeps 8-bit text: a wide string goes through the code page.
    if (edition_ == SetupEdition::Full) return accessor_.WriteWideString(name, value.wideText);
    return accessor_.WriteString(name, WideToAnsi(value.wideText));
  }
  if (IsAnsiStringKind(kind)) return accessor_.WriteString(name, value.text);
  return false;
}

void TRegistry::ClearSection(const std::string& section) {
  SetSection(section);
  accessor_.CloseKey();
  accessor_.DeleteKey(keyPath_);
  accessor_.OpenKey(keyPath_, true);
}

bool TRegistry::RegisterUninstall(const std::string& name, const std::string& command, const std::string& version) {
  accessor_.CloseKey();
  SetRoot(TRootOption::hkLocalMachine);
  bool result = false;
  if (IsEntryName(name)) {
    const std::string entry = std::string("\\") + kUninstallKey + "\\" + name;
    auto writeEntry = [&]() {
      if (!accessor_.OpenKey(entry, true)) return false;
      bool written = accessor_.WriteString("DisplayName", name) && accessor_.WriteString("UninstallString", command);
      if (written && !version.empty() && edition_ == SetupEdition::Full)
        written = accessor_.WriteString("DisplayVersion", version);
      return written;
    };
    // Below HKEY_LOCAL_MACHINE only where Windows keeps the list; a user without
    // administrator rights gets the per-user entry below HKEY_CURRENT_USER instead.
    if (accessor_.OpenKey(std::string("\\") + kUninstallKey, false)) result = writeEntry();
    if (!result) {
      accessor_.SetRoot(RegRoot::CurrentUser);
      result = writeEntry();
    }
  }
  accessor_.CloseKey();
  RestoreRoot();
  return result;
}

void TRegistry::UnregisterUninstall(const std::string& name) {
  if (!IsEntryName(name)) return;
  const std::string entry = std::string("\\") + kUninstallKey + "\\" + name;
  accessor_.CloseKey();
  SetRoot(TRootOption::hkLocalMachine);
  accessor_.DeleteKey(entry);
  accessor_.SetRoot(RegRoot::CurrentUser);
  accessor_.DeleteKey(entry);
  RestoreRoot();
}
