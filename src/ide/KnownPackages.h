#pragma once
// The IDE's Known Packages (and, for the 64-bit IDE of 12.3 on, Known Packages x64): the value
// name is the package file, its data the description.

#include <string>

#include "InstallLog.h"
#include "LibraryInstall.h"

// The two IDEs that load design-time packages from 12.3 on: the 32-bit IDE, which reads
// Known Packages, and the 64-bit one, which reads Known Packages x64.
enum class PackageIde { Ide32, Ide64 };

class KnownPackages {
 public:
  explicit KnownPackages(TComponentInstall& ide) : ide_(ide) {}

  // The package logged (a Package or Package64 record), then registered.
  IdeChange Apply(InstallLog& log, const std::string& path, const std::string& description,
                  PackageIde ide = PackageIde::Ide32);
  // Undoes one logged package: its entry named in full, not another product's that merely
  // contains its text.
  void Undo(const std::string& path, PackageIde ide = PackageIde::Ide32) { Unregister(path, ide); }

  // Whether the 64-bit IDE is installed: the user's Known Packages x64 key exists (it is never
  // created by this program).
  bool Has64BitIde() const;
  // Failed, with the system's reason, when the entry could not be written. For the releases
  // from 2009 on, the package is also taken out of the same IDE's Disabled Packages and its
  // Package Cache entry is deleted, so the IDE loads it afresh.
  IdeChange Register(const std::string& path, const std::string& description, PackageIde ide = PackageIde::Ide32);
  // Deletes the entry that names path in full (ignoring case), and for the releases from 2009
  // on the package's Package Cache entry; no other entry that merely contains its text.
  void Unregister(const std::string& path, PackageIde ide = PackageIde::Ide32);
  // Deletes every Known Packages entry whose file name (the last part of its path, wherever
  // it lies) contains text, ignoring the case of a to z; the text must begin in the name
  // before its extension, so folder names and an extension alone match nothing. An empty text
  // deletes nothing.
  void RemoveMatching(const std::string& text);
  // The same for a settings file's [DELETE] text, which names the product's old release, also
  // one registered from the IDE's own Bin; a text that is empty, "." or "\" deletes nothing.
  // For a release from 2009 on the 64-bit IDE's Known Packages x64 is cleaned the same way
  // when that key exists.
  void RemoveObsolete(const std::string& text);

 private:
  // Deletes the IDE's Package Cache entry of the package file that path names.
  void DeletePackageCache(const std::string& path);

  TComponentInstall& ide_;
};
