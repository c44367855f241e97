#pragma once
// TComponentInstall binds the setup to one installed IDE: where the IDE keeps its settings in
// the registry, its installation directory and directory macro, and the small registry
// primitives and path conversions that package, palette, library path and help registration
// build on.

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

// What AddToLibraryPath did.
enum class LibraryPathChange {
  Unreadable,  // the path could not be read whole: nothing was written
  Present,     // an entry named the folder already
  Added,
  NoKey,       // the IDE has no key for this path (the include path's C++\Paths): nothing written
};

// What a change to the IDE's PATH override (Environment Variables, PATH) did.
enum class PathOverrideChange {
  NoKey,       // the IDE has no Environment Variables key: nothing written
  Unreadable,  // PATH could not be read whole: nothing written
  Present,     // an entry named the folder already
  Added,       // put in front of the value there
  Created,     // the value was made as "<folder>;$(PATH)"
};

// The two IDEs that load design-time packages from 12.3 on: the 32-bit IDE, which reads
// Known Packages, and the 64-bit one, which reads Known Packages x64.
enum class PackageIde { Ide32, Ide64 };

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

  // Library search and browsing paths, whole, in the IDE's own form. The Read forms tell a
  // path that cannot be read whole from an empty one; callers that change a path and write it
  // back hold the write then. An empty platform is the IDE's default one (Win32).
  std::string SearchPathValueName() const;  // "SearchPath" for Delphi 3, else "Search Path"
  std::string GetSearchPath() const;
  RegText ReadSearchPath(const std::string& platform = std::string()) const;
  void SetSearchPath(const std::string& path, const std::string& platform = std::string());
  std::string GetBrowsingPath() const;  // empty up to version 3, which has none
  RegText ReadBrowsingPath(const std::string& platform = std::string()) const;
  void SetBrowsingPath(const std::string& path, const std::string& platform = std::string());
  RegText ReadLibraryPath(LibraryPath which, const std::string& platform = std::string()) const;
  void SetLibraryPath(LibraryPath which, const std::string& path, const std::string& platform = std::string());
  // Adds dir (a trailing "\" dropped) to the path unless an entry names it already, ignoring
  // case. beforeWrite gets the entry just before the IDE's value is written, so that the
  // caller can log it first. A path that cannot be read is left alone. The value is changed
  // as UTF-16 text and keeps its kind: the IDE's other entries stay as they are, but trimmed,
  // and empty entries go.
  LibraryPathChange AddToLibraryPath(LibraryPath which, const std::string& dir,
                                     const std::function<void(const std::string&)>& beforeWrite,
                                     const std::string& platform = std::string());
  // Takes every entry that equals one of entries, ignoring case, out of the path, as UTF-16
  // text and keeping the value's kind. The value is written only when an entry was taken out
  // (the result): empty entries name nothing, and a path that cannot be read whole is never
  // written back.
  bool RemoveFromLibraryPath(LibraryPath which, const std::vector<std::string>& entries,
                             const std::string& platform = std::string());
  // The folders where removal looks for library files: the search path as stored (whatever
  // the IDE's version calls it) and the IDE's include and lib folders. Unexpanded.
  std::vector<std::string> LibraryFileFolders() const;
  // The same, expanded, for the releases from 2009 on: each platform's search path with its
  // own $(Platform), then the include and lib folders. Items that do not resolve stay as they
  // are (with "$(" in them).
  std::vector<std::string> PlatformLibraryFileFolders() const;
  // Whether the C++ include path key of the platform exists: C++\Paths\<platform> from XE2 on,
  // C++\Paths (Win32 only) from 2009 to XE. Never for the IDEs up to 2007.
  bool HasIncludePath(const std::string& platform = std::string()) const;

  // The IDE's own copy of its paths (EnvOptions.proj of the releases from 2009 on) is rebuilt
  // from the registry at its next start when Globals\ForceEnvOptionsUpdate is "1". Sets it
  // below the user's key (the Globals key is made when missing); LeftAlone up to 2007 and for
  // an IDE without the user's key.
  IdeChange ForceEnvOptionsUpdate();
  // The IDE's own default Package DPL Output of the platform, expanded:
  // $(BDSCOMMONDIR)\Bpl for Win32, $(BDSCOMMONDIR)\Bpl\<platform> for the others. The IDE puts
  // it on its own search path for packages. Empty up to 2007.
  std::string DefaultPackageDplFolder(const std::string& platform) const;
  // Puts dir in front of the user's PATH override of the IDE (Environment Variables, PATH),
  // making the value "<dir>;$(PATH)" when there is none. beforeWrite gets whether the value is
  // to be made, just before it is written. Never creates the Environment Variables key.
  PathOverrideChange AddToPathOverride(const std::string& dir, const std::function<void(bool created)>& beforeWrite);
  // Takes the entries out of PATH; deletes the value when it is then exactly "$(PATH)" and
  // created says this program made it. A value that cannot be read whole, or that loses no
  // entry, is left alone. Like the library paths, PATH is changed as UTF-16 text and keeps its
  // kind.
  void RemoveFromPathOverride(const std::vector<std::string>& entries, bool created);

  // Help in the IDE's HTML Help list (Help\HtmlHelp1Files: value name the title, data the full
  // path of the .chm), from XE8 (16.0) on.
  bool RegistersHtmlHelp() const;
  // The highest of Help and Help\HtmlHelp1Files that RegisterHtmlHelp would have to make below
  // the user's key, as FullKey takes it ("\Help" or "\Help\HtmlHelp1Files"), or empty when
  // both are there.
  std::string HtmlHelpKeyToMake() const;
  // The title to list chmPath under: title itself when no value has it or its value names
  // chmPath already (ignoring case), else the first of "<title> (2)", "<title> (3)", ... that is
  // free or names chmPath. Another product's value is never taken over.
  std::string HtmlHelpTitleFor(const std::string& title, const std::string& chmPath) const;
  // Writes the value, making the keys below the user's key that are missing (never the user's
  // key itself). LeftAlone when the IDE takes no HTML Help or has no user's key.
  IdeChange RegisterHtmlHelp(const std::string& title, const std::string& chmPath);
  // Deletes the value only when it still names chmPath (ignoring case); then deletes madeKey
  // (as HtmlHelpKeyToMake gave it) and the keys between, each only when it is empty.
  void UnregisterHtmlHelp(const std::string& title, const std::string& chmPath, const std::string& madeKey);

  // The package output folders named in the IDE's library settings (of the platform, from XE2
  // on), expanded with $(Platform) too; empty when not named, named through an unknown macro,
  // or missing.
  std::string PackageDplFolder(const std::string& platform = std::string()) const;
  std::string PackageDcpFolder(const std::string& platform = std::string()) const;
  // ExpandPath, with $(Platform) (any case) first replaced by the platform's value.
  std::string ExpandPlatformPath(const std::string& path, const std::string& platform) const;

  // Whether the 64-bit IDE is installed: the user's Known Packages x64 key exists (it is never
  // created by this program).
  bool Has64BitIde() const;
  // Known Packages, or Known Packages x64 for the 64-bit IDE. Failed, with the system's reason,
  // when the entry could not be written. For the releases from 2009 on, the package is also
  // taken out of the same IDE's Disabled Packages and its Package Cache entry is deleted, so
  // the IDE loads it afresh.
  IdeChange RegisterPackage(const std::string& path, const std::string& description,
                            PackageIde ide = PackageIde::Ide32);
  // Deletes the entry that names path in full (ignoring case), and for the releases from 2009
  // on the package's Package Cache entry; no other entry that merely contains its text.
  void UnregisterPackage(const std::string& path, PackageIde ide = PackageIde::Ide32);
  // Deletes every Known Packages entry whose file name (the last part of its path, wherever
  // it lies) contains text, ignoring the case of a to z; the text must begin in the name
  // before its extension, so folder names and an extension alone match nothing. An empty text
  // deletes nothing.
  void RemoveKnownPackages(const std::string& text);
  // The same for a settings file's [DELETE] text, which names the product's old release, also
  // one registered from the IDE's own Bin; a text that is empty, "." or "\" deletes nothing.
  // For a release from 2009 on the 64-bit IDE's Known Packages x64 is cleaned the same way
  // when that key exists.
  void RemoveObsoletePackages(const std::string& text);

  // The component palette. The releases from 2009 on take the page from the package's own
  // registration: nothing is written to their palette.
  bool WritesPalette() const { return Release == nullptr; }
  bool AddToPalette(const std::string& page, const std::string& className);
  // Moves the page right after "Data Controls", never risking the page list: each page is
  // copied into backupKey (below HKEY_CURRENT_USER; the product's own key, never the IDE's)
  // before it is deleted, and the backup is deleted once the pages are in order.
  void PlacePalettePage(const std::string& page, const std::string& backupKey);
  // Puts back the pages that a PlacePalettePage cut short left only in its backup, backupKey or
  // the Palette key's "Setup Backup" subkey where earlier builds kept it, and deletes each
  // backup whose pages the palette then has.
  void RestorePalettePages(const std::string& backupKey);
  // The pages a user may choose: the palette's pages without the hidden ones.
  std::vector<std::string> PalettePageChoices() const;
  // Takes the class out of every page that lists it; pages that cannot be read stay.
  void RemoveFromPalette(const std::string& className);

  // The IDE's help configuration files. LeftAlone for an IDE whose help files the program
  // does not change (a BDS, or a release whose help it does not know); Failed, with the
  // system's reason, when the help could not be registered.
  IdeChange InstallHelp(const std::string& helpFile, const std::string& title);
  bool AddHelpLink(const std::string& file, const std::string& helpFile);
  bool AddHelpIndex(const std::string& file, const std::string& helpFile, const std::string& title);
  bool AddToHelpSection(const std::string& file, const std::string& marker, const std::string& line);
  // Full paths of the help configuration files that InstallHelp edits for this IDE (none for
  // a BDS), so that removal can clean exactly those.
  std::vector<std::string> HelpConfigFiles() const;
  // The IDE's own help folder: RootDir\Help\.
  std::string HelpFolder() const;
  // Whether dir (with or without its trailing "\") is the IDE's own help folder, however its
  // root is written ("C:\IDE\" + "\Help"), ignoring the case of a to z.
  bool IsHelpFolder(const std::string& dir) const;
  // Takes every line naming helpFile out of the IDE's help configuration files, and removes
  // the help file and its companions (.gid, .fts, .cnt) from the help folder through removeFile
  // (which decides whether a file is deleted, recycled or kept). When a line went, the help
  // system's own index files are deleted, to be made again.
  void UninstallHelp(const std::string& helpFile, const std::function<bool(const std::string&)>& removeFile);

  Registry& registry() const { return registry_; }

 private:
  std::string ResolveMacro(const std::string& name) const;
  // The default of a directory macro that a release from 2009 on sets itself; empty otherwise.
  std::string ReleaseMacro(const std::string& name) const;
  bool KeyExists(RegRoot root, const std::string& key) const;
  // Puts back the pages that the palette lacks from one backup key (a full path below
  // HKEY_CURRENT_USER), and deletes that key once the palette has them all.
  void RestorePalettePagesFrom(const std::string& backupKey);
  // Deletes the IDE's Package Cache entry of the package file that path names.
  void DeletePackageCache(const std::string& path);

  // Which help files InstallHelp changes for this IDE, and how.
  enum class HelpStyle { None, LinkThenIndex, MarkerSections };
  struct HelpPlan {
    HelpStyle style = HelpStyle::None;
    std::string linkFile;    // .cfg or .ohl
    std::string indexFile;   // .cnt or .ohi
    bool resultFromIndex = false;  // the index step decides the result, not the link step
    std::vector<std::string> indexFilesToDelete;  // the help system's .gid files
  };
  HelpPlan PlanHelp() const;

  Registry& registry_;
  UserInteraction& ui_;
  SetupEdition edition_;
  Disk* disk_;
};

// Takes every entry naming className (with or without a "Unit." prefix, ignoring case) out of
// a ";"-separated class list, which is then rewritten without empty entries. True when an
// entry was removed; list is left as it was otherwise.
bool RemoveClassFromList(std::string& list, const std::string& className);

// Deletes every line of a help configuration file that names helpFile as a whole, ignoring
// case: the line's file name (after its keyword, its last "=" and its last "\") is helpFile.
// Saves the file (lines ended by CR LF) only when a line went. True when it was rewritten.
// An empty helpFile matches nothing.
bool RemoveHelpLines(const std::string& configFile, const std::string& helpFile, Disk& disk);

// Whether the path still holds a directory macro "$(" after expansion: such a path is never
// used as a target.
bool HasUnresolvedMacro(const std::string& path);
