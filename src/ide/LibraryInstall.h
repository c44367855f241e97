#pragma once
// TComponentInstall binds the setup to one installed IDE: where the IDE keeps its settings in
// the registry, its installation directory and directory macro, and the small registry
// primitives and path conversions that each IDE concept (LibraryPaths, KnownPackages, Palette,
// HelpFiles, HtmlHelp, PathOverride, PathsFlag) builds on.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Disk.h"
#include "Edition.h"
#include "IdeReleases.h"
#include "Registry.h"
#include "UserInteraction.h"

// How a read of a value went, for callers that change a value and write it back: they must
// hold the write when the old value could not be read.
enum class RegReadStatus {
  Ok,          // read whole
  Missing,     // no such key or value: reads as empty
  Unreadable,  // the value exists but could not be read, or is not text
};

struct RegText {
  RegReadStatus status = RegReadStatus::Missing;
  std::string text;
  bool readable() const { return status != RegReadStatus::Unreadable; }
};

// A text value as the IDE keeps it, for a value that is changed and written back: UTF-16, so
// that characters the ANSI code page lacks survive, and its kind (REG_SZ or REG_EXPAND_SZ),
// which the write keeps.
struct RegWideText {
  RegReadStatus status = RegReadStatus::Missing;
  std::wstring text;
  uint32_t type = kRegSz;  // a missing value is made as REG_SZ
  bool readable() const { return status != RegReadStatus::Unreadable; }
};

// What a change to the IDE's settings came to, with the system's error code when it failed.
struct IdeChange {
  enum Kind { Done, LeftAlone, Failed };
  Kind kind = Done;
  uint32_t systemError = 0;
  static IdeChange Failure(uint32_t error) { return {Failed, error}; }
  // True only when the change was made (or was there already).
  explicit operator bool() const { return kind == Done; }
};

// The IDE's library paths: search and browsing, and from 2009 on the C++ include path.
enum class LibraryPath { Search, Browsing, Include };

class TComponentInstall {
 public:
  // Never fails: whatever is missing leaves its field empty.
  // disk: where the IDE's help files are edited.
  TComponentInstall(Registry& registry, UserInteraction& ui, SetupEdition edition, const std::string& ideName,
                    int32_t ideVersion, Disk& disk);
  // A release from 2009 on (full edition): IdeName "BDS", IdeVersion the key number (23 for
  // 12 Athens), RootDir from HKEY_CURRENT_USER first.
  TComponentInstall(Registry& registry, UserInteraction& ui, SetupEdition edition, const LaterIdeName& release,
                    Disk& disk);

  // Fields, set once by the constructor.
  std::string BaseKey;           // SOFTWARE\Borland\<key name>\<key number>.0
  std::string RootDir;           // as stored, with or without its trailing "\"
  std::string PackageOutputDir;  // "Package DPL Output", else RootDir\Lib
  std::string Edition;           // the IDE's edition text
  bool IsDelphi = false;
  bool IsBds = false;
  std::string IdeName;    // as given, case kept
  int32_t IdeVersion = 0;  // as given: 7 for Delphi 7, 2006 for BDS 2006
  bool HasRootDir = false;
  std::string RootMacro;  // "$(BDS)", "$(DELPHI)", "$(BCB)" or empty
  std::vector<std::string> Personalities;  // full edition, BDS only
  // The release from 2009 on that the IDE is; nullptr for the IDEs up to 2007.
  const IdeRelease* Release = nullptr;
  std::string ReleaseTitle;  // "Delphi 12 Athens"; empty up to 2007
  // Installed (its key below HKEY_LOCAL_MACHINE exists) but never started by this user: the
  // IDE makes its key below HKEY_CURRENT_USER at its first start, and until then there is
  // nothing to register the components in. Releases from 2009 on only.
  bool NeverStarted = false;

  SetupEdition edition() const { return edition_; }

  // BaseKey + key when key begins with "\", else key; BaseKey itself for an empty key.
  std::string FullKey(const std::string& key) const;

  // The value's data as text whatever its kind; empty when it cannot be read. Read whole.
  std::string ReadRegString(RegRoot root, const std::string& key, const std::string& name) const;
  // The same, telling a missing value from one that exists but cannot be read as text.
  RegText TryReadRegString(RegRoot root, const std::string& key, const std::string& name) const;
  // The same as UTF-16 text with the value's kind.
  RegWideText TryReadRegWide(RegRoot root, const std::string& key, const std::string& name) const;
  // The key's value names in enumeration order, the unnamed default value left out.
  std::vector<std::string> ReadValueNames(RegRoot root, const std::string& key) const;
  // Never creates the key: a missing key means nothing is written, and the result is true.
  bool WriteRegString(RegRoot root, const std::string& key, const std::string& name, const std::string& data);
  // The same for UTF-16 text of the given kind.
  bool WriteRegWide(RegRoot root, const std::string& key, const std::string& name, const std::wstring& data,
                    uint32_t type);
  bool DeleteRegValue(RegRoot root, const std::string& key, const std::string& name);

  // A leading RootDir replaced by RootMacro.
  std::string CollapsePath(const std::string& path) const;
  // The first RootMacro replaced by RootDir; the IDE's other directory macros, such as
  // $(BDSPROJECTSDIR), resolved from the IDE's environment variables, the process environment
  // or the IDE's default. A macro that none of these knows stays in the path.
  std::string ExpandPath(const std::string& path) const;
  // "delphi" or "bcb", with the version appended for Delphi and from version 4 on.
  std::string HelpPrefix() const;

  // From XE2 on the IDE keeps its library settings per platform, in Library\<Platform>; the
  // releases before and the older IDEs keep them in one Library key.
  bool LibraryPerPlatform() const;
  // The key of a platform's library settings (relative to BaseKey): Library\<platform> from XE2
  // on, an empty platform meaning Win32; Library before, whatever the platform.
  std::string LibraryKey(const std::string& platform = std::string()) const;
  // Whether the IDE builds for the platform (a key name of PlatformNames): from XE2 on, when
  // the user's Library\<platform> key exists; 2009 to XE, Win32 only; the IDEs up to 2007, none.
  bool HasPlatform(const std::string& platform) const;

  // The IDE's own default Package DPL Output of the platform, expanded:
  // $(BDSCOMMONDIR)\Bpl for Win32, $(BDSCOMMONDIR)\Bpl\<platform> for the others. The IDE puts
  // it on its own search path for packages. Empty up to 2007.
  std::string DefaultPackageDplFolder(const std::string& platform) const;
  // The package output folders named in the IDE's library settings (of the platform, from XE2
  // on), expanded with $(Platform) too; empty when not named, named through an unknown macro,
  // or missing.
  std::string PackageDplFolder(const std::string& platform = std::string()) const;
  std::string PackageDcpFolder(const std::string& platform = std::string()) const;
  // ExpandPath, with $(Platform) (any case) first replaced by the platform's value.
  std::string ExpandPlatformPath(const std::string& path, const std::string& platform) const;

  // Whether the key (as FullKey gives it) exists.
  bool KeyExists(RegRoot root, const std::string& key) const;
  Registry& registry() const { return registry_; }
  // Where the IDE's help files are edited.
  Disk& disk() const { return *disk_; }

 private:
  std::string ResolveMacro(const std::string& name) const;
  // The default of a directory macro that a release from 2009 on sets itself; empty otherwise.
  std::string ReleaseMacro(const std::string& name) const;

  Registry& registry_;
  UserInteraction& ui_;
  SetupEdition edition_;
  Disk* disk_;
};

// Whether the path still holds a directory macro "$(" after expansion: such a path is never
// used as a target.
bool HasUnresolvedMacro(const std::string& path);
