#include "Installer.h"

#include <windows.h>

#include "AddOnUtils.h"
#include "AnsiText.h"
#include "PathList.h"

const char* const kUninstallRootKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char* const kRemoverFileName = "cxRemove.exe";

namespace {

// The system's ANSI upper case, which knows the letters of the code page beyond a to z.
std::string UpperAnsi(std::string text) {
  if (!text.empty()) CharUpperBuffA(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

std::string ExcludeBackslash(const std::string& text) {
  if (!text.empty() && text.back() == '\\') return text.substr(0, text.size() - 1);
  return text;
}

// Paths from the root of the accessor.
std::string FromRoot(const std::string& path) { return "\\" + path; }

}  // namespace

std::string PathHash(const std::string& text) {
  uint32_t x = 0;
  uint32_t s = 0;
  for (char ch : text) {
    uint32_t c = static_cast<unsigned char>(ch);
    x ^= c;
    s += c;
    x = (x << 1) | (x >> 31);
  }
  char digits[9];
  wsprintfA(digits, "%08X", x + s);
  return digits;
}

std::string StripStamp(const std::string& entry) {
  size_t at = entry.find(" [");
  return at == std::string::npos ? entry : entry.substr(0, at);
}

std::string StampOf(const std::string& entry) {
  size_t at = entry.find(" [");
  if (at == std::string::npos) return std::string();
  std::string stamp = entry.substr(at + 2);
  if (!entry.empty() && entry.back() == ']' && !stamp.empty()) stamp.pop_back();
  return stamp;
}

void AddUnique(std::vector<std::string>& list, const std::string& entry) {
  std::string key = UpperAscii(StripStamp(entry));
  for (size_t i = list.size(); i-- > 0;)
    if (UpperAscii(StripStamp(list[i])) == key) list.erase(list.begin() + i);
  list.push_back(entry);
}

TInstaller::TInstaller(Registry& registry, const std::string& title, const std::string& folder,
                       const std::string& windowsDir)
    : registry_(registry, /*unicodeStrings=*/false, RegAccess::All),
      reader_(registry, /*unicodeStrings=*/false, RegAccess::Read),
      title_(title),
      windowsDir_(windowsDir.empty() ? GetWindowsDir() : windowsDir) {
  registry_.SetRoot(RegRoot::LocalMachine);
  std::string upper = ExcludeBackslash(UpperAnsi(folder));
  keyName_ = upper.empty() ? title_ : title_ + " [" + PathHash(upper) + "]";
  uninstallKey_ = AddBackslash(kUninstallRootKey) + keyName_;
  FindDisplaySuffix();
  LoadLog();
}

TInstaller::~TInstaller() {
  if (modified_) SaveLog();
}

bool TInstaller::SaveAll() {
  bool saved = !modified_ || SaveLog();
  return saved && !entryFailed_;
}

// Opens (creating) key below the machine's root, or below the user's when the machine refuses;
// once the user's root was taken, the log and the entry stay there.
bool TInstaller::OpenForWriting(const std::string& key) {
  registry_.CloseKey();
  if (registry_.root() == RegRoot::LocalMachine && registry_.OpenKey(FromRoot(key), true)) return true;
  registry_.SetRoot(RegRoot::CurrentUser);
  return registry_.OpenKey(FromRoot(key), true);
}

std::string TInstaller::LogKey() const { return AddBackslash(uninstallKey_) + "Setup"; }

void TInstaller::FindDisplaySuffix() {
  displaySuffix_.clear();
  int32_t highest = 0;
  // Add/Remove Programs lists the machine's entries and the user's.
  for (RegRoot root : {RegRoot::LocalMachine, RegRoot::CurrentUser}) {
    reader_.SetRoot(root);
    if (!reader_.OpenKey(FromRoot(kUninstallRootKey), false)) continue;
    std::vector<std::string> names = reader_.GetKeyNames();
    reader_.CloseKey();
    for (const std::string& name : names) {
      std::string full = AddBackslash(kUninstallRootKey) + name;
      if (full == uninstallKey_) continue;  // a reinstallation recomputes its own number
      if (!reader_.OpenKey(FromRoot(full), false)) continue;
      std::optional<std::string> displayName = reader_.ReadString("DisplayName");
      reader_.CloseKey();
      if (!displayName || displayName->compare(0, title_.size(), title_) != 0) continue;
      std::string stamp = StampOf(*displayName);
      int32_t number = 0;
      if (stamp.empty())
        number = 1;
      else if (std::optional<int32_t> parsed = ParseInt32(stamp))
        number = *parsed;
      if (number > highest) highest = number;
    }
  }
  if (highest > 0) displaySuffix_ = " [" + std::to_string(static_cast<int64_t>(highest) + 1) + "]";
}

void TInstaller::LoadLog() {
  // The machine's log, else one that an installation without administrator rights left.
  for (RegRoot root : {RegRoot::LocalMachine, RegRoot::CurrentUser}) {
    reader_.SetRoot(root);
    if (reader_.OpenKey(FromRoot(LogKey()), false)) break;
  }
  if (!reader_.hasOpenKey()) return;
  for (int n = 1;; ++n) {
    std::optional<std::string> entry = reader_.ReadString("File" + std::to_string(n));
    if (!entry) break;
    AddUnique(files_, *entry);
  }
  for (int n = 1;; ++n) {
    std::optional<std::string> entry = reader_.ReadString("Dir" + std::to_string(n));
    if (!entry) break;
    AddUnique(directories_, *entry);
  }
  reader_.CloseKey();
}

void TInstaller::LogFile(const std::string& fileName) {
  AddUnique(files_, fileName + " [" + std::to_string(FileAge(fileName)) + "]");
  modified_ = true;
}

void TInstaller::LogDirectory(const std::string& dir) {
  AddUnique(directories_, dir);
  modified_ = true;
}

bool TInstaller::SaveLog() {
  auto write = [this]() {
    registry_.CloseKey();
    registry_.DeleteKey(FromRoot(LogKey()));  // a missing key is fine
    if (!registry_.OpenKey(FromRoot(LogKey()), true)) return false;
    bool saved = true;
    for (size_t i = 0; i < directories_.size(); ++i)
      saved = registry_.WriteString("Dir" + std::to_string(i + 1), directories_[i]) && saved;
    for (size_t i = 0; i < files_.size(); ++i)
      saved = registry_.WriteString("File" + std::to_string(i + 1), files_[i]) && saved;
    registry_.CloseKey();
    return saved;
  };
  bool saved = registry_.root() == RegRoot::LocalMachine && write();
  if (!saved) {
    registry_.SetRoot(RegRoot::CurrentUser);
    saved = write();
  }
  modified_ = !saved;
  return saved;
}

std::string TInstaller::RemoverPath() const { return AddBackslash(windowsDir_) + kRemoverFileName; }

std::string TInstaller::UninstallCommand() const {
  // Quoted and with its folder: a bare name would be looked up along the search order, and a
  // path with blanks would otherwise start the wrong program.
  return "\"" + RemoverPath() + "\" \"" + keyName_ + "\"";
}

bool TInstaller::WriteUninstallEntry() {
  bool written = OpenForWriting(uninstallKey_) && registry_.WriteString("DisplayName", title_ + displaySuffix_) &&
                 registry_.WriteString("UninstallString", UninstallCommand());
  registry_.CloseKey();
  entryFailed_ = !written;
  return written;
}

bool TInstaller::InstallRemover(const std::string& path) {
  if (UpperAscii(ExtractFileName(path)) != UpperAscii(kRemoverFileName)) return false;
  std::string target = RemoverPath();
  if (FileAge(target) < FileAge(path)) CopyFileA(path.c_str(), target.c_str(), FALSE);
  // An entry that starts a remover which is not there would only fail when the user picks it:
  // without one, the summary says the add-on cannot be removed from the Control Panel.
  if (IsFile(target))
    WriteUninstallEntry();
  else
    entryFailed_ = true;
  return true;
}
