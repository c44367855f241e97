/*
 * Ties the setup to one installed IDE. Each constructor works out, once, from an IDE name and
 * version or from a later release's descriptor, the IDE's base registry key, root directory, root
 * macro, edition text and personalities; every other method reads those fields. The registry
 * primitives resolve relative keys through FullKey, read a value whole and tell a missing value
 * from one that cannot be read, and write or delete without ever creating a key. The path methods
 * swap RootDir and RootMacro and resolve the IDE's other macros through ResolveMacro. The library
 * methods pick the per-platform Library key from key number 9 on and find the package output
 * folders.
 */
#include "LibraryInstall.h"

#include <windows.h>
#include <shlobj.h>

#include "AnsiText.h"
#include "FileSystem.h"
#include "PathList.h"

namespace {

// An empty result means the folder could not be had; every caller treats it as "no value" and
// falls back or gives up.
std::string ShellFolder(int csidl) {
  char path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return std::string();
  return path;
}

std::string DocumentsFolder() { return ShellFolder(CSIDL_PERSONAL); }

// The first call, with no buffer, returns the size including the terminating null, or 0 when the
// variable is unset; the second returns the characters copied without the null. For "C:\X", size
// is 5 and got is 4, so the string is cut to 4.
std::string EnvironmentValue(const std::string& name) {
  DWORD size = GetEnvironmentVariableA(name.c_str(), nullptr, 0);
  if (size == 0) return std::string();
  std::string value(size, '\0');
  DWORD got = GetEnvironmentVariableA(name.c_str(), value.data(), size);
  // A got that is not below size means the second call failed or the value grew between the calls;
  // the value is then dropped to empty rather than kept half read.
  value.resize(got < size ? got : 0);
  return value;
}

// Reads a value whole: Missing when the key or the value is not there, Unreadable when it is
// there but could not be read.
RegReadStatus QueryWhole(Registry& registry, RegRoot root, const std::string& key, const std::string& name,
                         RegValue* value) {
  RegStatus status;
  std::unique_ptr<RegKey> open = registry.OpenKey(root, key, RegAccess::Read, &status);
  // A key that is there but refuses to open counts as Unreadable, not Missing, so a caller that
  // writes back holds off.
  if (!open) return status == RegStatus::NotFound ? RegReadStatus::Missing : RegReadStatus::Unreadable;
  status = open->QueryValue(name, value);
  if (status == RegStatus::NotFound) return RegReadStatus::Missing;
  return status == RegStatus::Ok ? RegReadStatus::Ok : RegReadStatus::Unreadable;
}

// A string list reads only up to its first string, any other kind not as text at all: neither
// is read whole, so neither is written back.
bool IsWholeText(const RegValue& value) { return value.type == kRegSz || value.type == kRegExpandSz; }

}  // namespace

TComponentInstall::TComponentInstall(Registry& registry, UserInteraction& ui, SetupEdition edition,
                                     const std::string& ideName, int32_t ideVersion, Disk& disk)
    : registry_(registry), ui_(ui), edition_(edition), disk_(&disk) {
  IdeName = ideName;
  IdeVersion = ideVersion;
  // The name is compared ignoring ASCII case, so "delphi" counts as Delphi too.
  IsDelphi = UpperAscii(ideName) == "DELPHI";
  // The full edition knows a BDS release by its name; the classic edition knows it by its number
  // alone, so classic "Delphi" 2005 becomes BDS.
  IsBds = edition == SetupEdition::Full ? UpperAscii(ideName) == "BDS" : ideVersion > 2000;

  std::string keyName = IsBds ? "BDS" : ideName;
  // BDS versions map to key numbers by subtracting 2002: 2005 gives 3, 2006 gives 4, 2007 gives 5.
  // Others keep their version, so full-edition Delphi 2005 stays at Delphi\2005.0.
  int64_t keyNumber = IsBds ? int64_t{ideVersion} - 2002 : ideVersion;
  BaseKey = "SOFTWARE\\Borland\\" + keyName + "\\" + std::to_string(keyNumber) + ".0";

  RootDir = ReadRegString(RegRoot::LocalMachine, BaseKey, "RootDir");
  PackageOutputDir = ReadRegString(RegRoot::CurrentUser, BaseKey + "\\Library", "Package DPL Output");
  // With no RootDir either, the result is plain "Lib".
  if (PackageOutputDir.empty()) PackageOutputDir = AddBackslash(RootDir) + "Lib";
  HasRootDir = !RootDir.empty();

  // BDS reads "Edition"; Delphi, and BCB from key number 4, read "Version"; only BCB 3 and below
  // read "SKU".
  const char* editionValue = IsBds ? "Edition" : (IsDelphi || keyNumber >= 4) ? "Version" : "SKU";
  Edition = ReadRegString(RegRoot::LocalMachine, BaseKey, editionValue);

  // Delphi and BCB up to 3 get no macro, which makes CollapsePath and ExpandPath leave every path
  // unchanged.
  if (IsBds) RootMacro = "$(BDS)";
  else if (keyNumber > 3) RootMacro = IsDelphi ? "$(DELPHI)" : "$(BCB)";

  // Only the full edition reads personalities, and only for BDS, so a full-edition Delphi or BCB
  // always beeps once here.
  if (edition == SetupEdition::Full) {
    if (IsBds) {
      std::string personalities = BaseKey + "\\Personalities";
      for (const std::string& name : ReadValueNames(RegRoot::CurrentUser, personalities))
        Personalities.push_back(ReadRegString(RegRoot::CurrentUser, personalities, name));
    }
    if (Personalities.empty()) ui_.Beep();
  }
}

TComponentInstall::TComponentInstall(Registry& registry, UserInteraction& ui, SetupEdition edition,
                                     const LaterIdeName& release, Disk& disk)
    : registry_(registry), ui_(ui), edition_(edition), disk_(&disk) {
  Release = release.release;
  ReleaseTitle = release.title;
  IdeName = "BDS";
  // For a later release IdeVersion is the key number, not a year.
  IdeVersion = Release->keyNumber;
  IsBds = true;
  IsDelphi = release.delphi;
  BaseKey = Release->Key();
  RootMacro = "$(BDS)";

  // The user's own key, made at the IDE's first start, wins over the machine's defaults.
  NeverStarted = KeyExists(RegRoot::LocalMachine, BaseKey) && !KeyExists(RegRoot::CurrentUser, BaseKey);
  // The user's RootDir is tried before the machine's.
  RootDir = ReadRegString(RegRoot::CurrentUser, BaseKey, "RootDir");
  if (RootDir.empty()) RootDir = ReadRegString(RegRoot::LocalMachine, BaseKey, "RootDir");
  HasRootDir = !RootDir.empty();
  PackageOutputDir = ReadRegString(RegRoot::CurrentUser, LibraryKey(), "Package DPL Output");
  if (PackageOutputDir.empty()) PackageOutputDir = AddBackslash(RootDir) + "Lib";
  Edition = ReadRegString(RegRoot::LocalMachine, BaseKey, "Edition");

  // The machine's personalities are read only when the user's key gave none; this constructor
  // beeps whatever the edition.
  for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
    std::string personalities = BaseKey + "\\Personalities";
    for (const std::string& name : ReadValueNames(root, personalities))
      Personalities.push_back(ReadRegString(root, personalities, name));
    if (!Personalities.empty()) break;
  }
  if (Personalities.empty()) ui_.Beep();
}

bool TComponentInstall::KeyExists(RegRoot root, const std::string& key) const {
  RegStatus status = RegStatus::Ok;
  std::unique_ptr<RegKey> open = registry_.OpenKey(root, key, RegAccess::Read, &status);
  // A key that is there but refuses to open still exists.
  return open != nullptr || status != RegStatus::NotFound;
}

std::string TComponentInstall::FullKey(const std::string& key) const {
  if (key.empty()) return BaseKey;
  return key[0] == '\\' ? BaseKey + key : key;
}

// The text is filled even for a value that is not text, such as a DWORD, but its status becomes
// Unreadable, so a caller that changes and writes back leaves it alone.
RegText TComponentInstall::TryReadRegString(RegRoot root, const std::string& key, const std::string& name) const {
  RegText result;
  RegValue value;
  result.status = QueryWhole(registry_, root, FullKey(key), name, &value);
  if (result.status != RegReadStatus::Ok) return result;
  result.text = ValueAsAnsi(value);
  if (!IsWholeText(value)) result.status = RegReadStatus::Unreadable;
  return result;
}

// Unlike the ANSI read, a value that is not text leaves the text empty and the kind at its
// default; the kind is copied so that a write back keeps REG_EXPAND_SZ.
RegWideText TComponentInstall::TryReadRegWide(RegRoot root, const std::string& key, const std::string& name) const {
  RegWideText result;
  RegValue value;
  result.status = QueryWhole(registry_, root, FullKey(key), name, &value);
  if (result.status != RegReadStatus::Ok) return result;
  if (!IsWholeText(value)) {
    result.status = RegReadStatus::Unreadable;
    return result;
  }
  result.text = ValueAsWide(value);
  result.type = value.type;
  return result;
}

// Missing and unreadable values both come back empty, except a value of another kind, which still
// comes back as its text.
std::string TComponentInstall::ReadRegString(RegRoot root, const std::string& key, const std::string& name) const {
  return TryReadRegString(root, key, name).text;
}

std::vector<std::string> TComponentInstall::ReadValueNames(RegRoot root, const std::string& key) const {
  std::vector<std::string> names;
  std::unique_ptr<RegKey> open = registry_.OpenKey(root, FullKey(key), RegAccess::Read);
  if (!open) return names;
  std::string name;
  // Enumeration stops at the first status other than Ok, whether that is the end or an error; the
  // unnamed default value has an empty name and is skipped.
  for (uint32_t index = 0; open->EnumValue(index, &name, nullptr) == RegStatus::Ok; ++index)
    if (!name.empty()) names.push_back(name);
  return names;
}

bool TComponentInstall::WriteRegString(RegRoot root, const std::string& key, const std::string& name,
                                       const std::string& data) {
  // The key is opened for writing, not created. When it cannot be opened, nothing is written and
  // the result is true.
  std::unique_ptr<RegKey> open = registry_.OpenKey(root, FullKey(key), RegAccess::Write);
  if (!open) return true;
  return open->SetValue(name, MakeAnsiString(data)) == RegStatus::Ok;
}

bool TComponentInstall::WriteRegWide(RegRoot root, const std::string& key, const std::string& name,
                                     const std::wstring& data, uint32_t type) {
  std::unique_ptr<RegKey> open = registry_.OpenKey(root, FullKey(key), RegAccess::Write);
  if (!open) return true;
  return open->SetValue(name, MakeWideString(data, type)) == RegStatus::Ok;
}

// A missing key gives true, but an absent value in an existing key gives false.
bool TComponentInstall::DeleteRegValue(RegRoot root, const std::string& key, const std::string& name) {
  std::unique_ptr<RegKey> open = registry_.OpenKey(root, FullKey(key), RegAccess::Write);
  if (!open) return true;
  return open->DeleteValue(name) == RegStatus::Ok;
}

// RootDir is matched at the very start only, ignoring ASCII case, and keeps its stored trailing
// backslash. With RootDir "C:\IDE\", "c:\ide\Bin\X.bpl" becomes "$(DELPHI)Bin\X.bpl".
std::string TComponentInstall::CollapsePath(const std::string& path) const {
  if (RootMacro.empty() || RootDir.empty()) return path;
  if (!StartsWithAscii(path, RootDir)) return path;
  return RootMacro + path.substr(RootDir.size());
}

std::string TComponentInstall::ReleaseMacro(const std::string& name) const {
  if (!Release) return std::string();
  std::string upper = UpperAscii(name);
  // The folder name is the macro's tail, lower-cased: BDSBIN gives RootDir\bin, BDSLIB gives \lib,
  // BDSINCLUDE gives \include.
  if (upper == "BDSBIN" || upper == "BDSLIB" || upper == "BDSINCLUDE")
    return RootDir.empty() ? std::string() : AddBackslash(RootDir) + LowerAscii(upper.substr(3));
  if (upper == "PRODUCTVERSION") return Release->keyNumber >= 9 ? Release->KeyVersion() : std::string();
  // BDSCOMMONDIR lies under the common documents folder, while BDSUSERDIR and BDSPROJECTSDIR lie
  // under the user's; any other name yields nothing.
  int folder = upper == "BDSCOMMONDIR" ? CSIDL_COMMON_DOCUMENTS
               : upper == "BDSUSERDIR" || upper == "BDSPROJECTSDIR" ? CSIDL_PERSONAL
                                                                      : -1;
  if (folder < 0) return std::string();
  std::string documents = ShellFolder(folder);
  if (documents.empty()) return std::string();
  // BDSPROJECTSDIR ends in "Projects"; the other two end in the release's KeyVersion.
  return AddBackslash(documents) + Release->DocumentsFolder() + "\\" +
         (upper == "BDSPROJECTSDIR" ? std::string("Projects") : Release->KeyVersion());
}

std::string TComponentInstall::ResolveMacro(const std::string& name) const {
  // The name comes without "$(" and ")". The IDE's own Environment Variables key in the user's
  // settings is tried first.
  std::string value = ReadRegString(RegRoot::CurrentUser, "\\Environment Variables", name);
  // A release's own folders come from the release, never from the process: rsvars.bat of
  // another release may have left its BDSCOMMONDIR there.
  if (value.empty()) value = ReleaseMacro(name);
  // After the release's default comes the process environment; the documents fallback below
  // applies only when all of these are empty.
  if (value.empty()) value = EnvironmentValue(name);
  if (value.empty() && SameTextAscii(name, "BDSPROJECTSDIR")) {
    std::string documents = DocumentsFolder();
    // This fallback serves the IDEs up to 2007, for which ReleaseMacro is always empty.
    if (!documents.empty()) value = AddBackslash(documents) + "Borland Studio Projects";
  }
  return value;
}

std::string TComponentInstall::ExpandPath(const std::string& path) const {
  // Without a root macro nothing is expanded at all, other macros included.
  if (RootMacro.empty()) return path;
  std::string expanded = path;
  // The root macro is found ignoring case, so "$(delphi)" expands too.
  size_t at = FindAscii(expanded, RootMacro);
  if (at != std::string::npos) expanded.replace(at, RootMacro.size(), RootDir);
  // The IDE's other macros; the root macro itself is replaced once only, as above.
  size_t from = at == std::string::npos ? 0 : at + RootDir.size();
  while ((at = expanded.find("$(", from)) != std::string::npos) {
    size_t close = expanded.find(')', at);
    // A "$(" with no closing parenthesis ends the expansion and stays in the path.
    if (close == std::string::npos) break;
    std::string macro = expanded.substr(at, close - at + 1);
    // Later copies of the root macro are deliberately given no value, so they stay:
    // "$(DELPHI)\A;$(DELPHI)\B" keeps its second macro.
    std::string value = SameTextAscii(macro, RootMacro) ? std::string() : ResolveMacro(macro.substr(2, macro.size() - 3));
    if (value.empty()) {
      from = close + 1;
      continue;
    }
    expanded.replace(at, macro.size(), value);
    // Scanning continues after the inserted value, so a value containing "$(" is not expanded
    // again and cannot loop.
    from = at + value.size();
  }
  return expanded;
}

std::string TComponentInstall::HelpPrefix() const {
  std::string prefix = IsDelphi ? "delphi" : "bcb";
  // Delphi always gets its version appended; BCB and BDS get it only above 3. BDS 2006 gives
  // "bcb2006", BCB 3 gives "bcb".
  if (IsDelphi || IdeVersion > 3) prefix += std::to_string(IdeVersion);
  return prefix;
}

// Any "$(" counts, closed or not.
bool HasUnresolvedMacro(const std::string& path) { return path.find("$(") != std::string::npos; }

namespace {

// The leading backslash makes FullKey treat it as relative to BaseKey.
const char kLibraryKey[] = "\\Library";

// The folder named by the first of the two values that is set, expanded; empty when it names
// nothing usable. A folder named through a macro nobody knows is a relative path: it counts
// as missing.
std::string ExistingFolder(const TComponentInstall& ide, const std::string& platform, const char* newName,
                           const char* oldName) {
  const std::string key = ide.LibraryKey(platform);
  // newName's value wins; oldName's is read only when the first is empty.
  std::string dir = ide.ReadRegString(RegRoot::CurrentUser, key, newName);
  if (dir.empty()) dir = ide.ReadRegString(RegRoot::CurrentUser, key, oldName);
  // An empty platform expands $(Platform) as Win32.
  dir = ide.ExpandPlatformPath(dir, platform.empty() ? std::string("Win32") : platform);
  if (HasUnresolvedMacro(dir) || !IsDirectory(dir)) dir.clear();
  return dir;
}

}  // namespace

bool TComponentInstall::LibraryPerPlatform() const { return Release && Release->keyNumber >= 9; }

std::string TComponentInstall::LibraryKey(const std::string& platform) const {
  if (!LibraryPerPlatform()) return kLibraryKey;
  // For example, platform "Win64" gives "\Library\Win64", which FullKey appends to BaseKey.
  return std::string(kLibraryKey) + "\\" + (platform.empty() ? std::string("Win32") : platform);
}

bool TComponentInstall::HasPlatform(const std::string& platform) const {
  // A platform that PlatformKeyName does not know is never present.
  if (!Release || PlatformKeyName(platform).empty()) return false;
  if (!LibraryPerPlatform()) return SameTextAscii(platform, "Win32");
  return KeyExists(RegRoot::CurrentUser, FullKey(LibraryKey(PlatformKeyName(platform))));
}

std::string TComponentInstall::ExpandPlatformPath(const std::string& path, const std::string& platform) const {
  std::string text = path;
  if (!Release) return ExpandPath(text);  // the IDEs up to 2007 know no platforms
  const std::string macro = "$(Platform)";
  const std::string value = PlatformMacroValue(platform);
  // The match ignores case, and each next search starts after the inserted value, so a value that
  // itself holds "$(Platform)" is not replaced again.
  for (size_t at = FindAscii(text, macro); at != std::string::npos; at = FindAscii(text, macro, at + value.size()))
    text.replace(at, macro.size(), value);
  return ExpandPath(text);
}

std::string TComponentInstall::PackageDplFolder(const std::string& platform) const {
  return ExistingFolder(*this, platform, "PackageDPLOutputDir", "Package DPL Output");
}

std::string TComponentInstall::PackageDcpFolder(const std::string& platform) const {
  return ExistingFolder(*this, platform, "PackageDLLOutputDir", "Package DCP Output");
}

std::string TComponentInstall::DefaultPackageDplFolder(const std::string& platform) const {
  if (!Release) return std::string();
  // Only Win32, or an empty platform, gets no platform subfolder.
  const bool win32 = platform.empty() || SameTextAscii(platform, "Win32");
  return ExpandPlatformPath(win32 ? "$(BDSCOMMONDIR)\\Bpl" : "$(BDSCOMMONDIR)\\Bpl\\$(Platform)",
                            win32 ? std::string("Win32") : platform);
}
