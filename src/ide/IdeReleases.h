#pragma once
// The IDE releases from 2009 on, one row each: the key below which each keeps its settings,
// and the names by which a settings file's Language value may name it ("Delphi 2009",
// "C++Builder XE2", "RAD Studio 10.4 Sydney", "Delphi 12", or the key itself, "BDS 23.0").
// Only the full edition knows them; the older IDEs are named and bound as they always were.

#include <string>
#include <vector>

struct IdeRelease {
  int keyNumber;         // SOFTWARE\<company>\BDS\<keyNumber>.0
  const char* company;   // "CodeGear" or "Embarcadero"
  const char* version;   // as the product names write it: "2009", "XE2", "10.4", "12"
  const char* codeName;  // "Sydney", "Athens"; empty up to XE8

  // SOFTWARE\<company>\BDS\<n>.0
  std::string Key() const;
  // "<n>.0", the value of $(ProductVersion) and the last part of the key.
  std::string KeyVersion() const;
  // The folder below Documents and Public Documents where the release keeps its user and
  // shared files: "RAD Studio" up to XE5, "Embarcadero\Studio" from XE6.
  std::string DocumentsFolder() const;
};

const std::vector<IdeRelease>& LaterIdeReleases();

// What a Language value names.
struct LaterIdeName {
  enum Kind {
    NotLater,  // an IDE up to 2007 (or nothing the table is asked about): bound as before
    Known,     // one of the releases above
    Unknown,   // written like one of them, but no release has that name
  };
  Kind kind = NotLater;
  const IdeRelease* release = nullptr;
  std::string title;  // the release's full name as shown: "Delphi 10.4 Sydney", "RAD Studio 12 Athens"
  bool delphi = false;  // named as Delphi
};

// Names are compared ignoring the case of a to z and runs of blanks; the code name is optional,
// and a version from 11 on may carry its update number ("Delphi 11.3").
LaterIdeName FindLaterIde(const std::string& language);

// The error text for a Language value that names no release this program knows.
std::string UnknownIdeMessage(const std::string& language, const std::string& settingsFile);

// The key names of the platforms the releases from XE2 on build for, as their library settings
// are filed (Library\<name>): Win32, Win64, OSX64, Android64, Linux64, Win64x, ...
const std::vector<std::string>& PlatformNames();
// The platform's key name as PlatformNames spells it, when name is one (ignoring case of a to z);
// empty otherwise.
std::string PlatformKeyName(const std::string& name);
// The value of $(Platform) for the platform: its key name, but "Android" for Android32.
std::string PlatformMacroValue(const std::string& platform);
