#pragma once
// The IDE's component palette, up to 2007: each page a value of the Palette key listing its
// classes. The releases from 2009 on take the page from the package's own registration.

#include <string>
#include <vector>

#include "InstallLog.h"
#include "LibraryInstall.h"

class Palette {
 public:
  explicit Palette(TComponentInstall& ide) : ide_(ide) {}

  // Whether this program writes the IDE's palette at all: not for the releases from 2009 on.
  bool Written() const { return ide_.Release == nullptr; }

  // The class logged (a Component record), then put on the page; nothing for an IDE whose
  // palette is not written.
  void Apply(InstallLog& log, const std::string& page, const std::string& className);
  // Undoes one logged class: taken out of every page that lists it.
  void Undo(const std::string& className) { Remove(className); }

  bool Add(const std::string& page, const std::string& className);
  // Moves the page right after "Data Controls", never risking the page list: each page is
  // copied into backupKey (below HKEY_CURRENT_USER; the product's own key, never the IDE's)
  // before it is deleted, and the backup is deleted once the pages are in order.
  void PlacePage(const std::string& page, const std::string& backupKey);
  // Puts back the pages that a PlacePage cut short left only in its backup, backupKey or the
  // Palette key's "Setup Backup" subkey where earlier builds kept it, and deletes each backup
  // whose pages the palette then has.
  void RestorePages(const std::string& backupKey);
  // The pages a user may choose: the palette's pages without the hidden ones.
  std::vector<std::string> PageChoices() const;
  // Takes the class out of every page that lists it; pages that cannot be read stay.
  void Remove(const std::string& className);

 private:
  // Puts back the pages that the palette lacks from one backup key (a full path below
  // HKEY_CURRENT_USER), and deletes that key once the palette has them all.
  void RestorePagesFrom(const std::string& backupKey);

  TComponentInstall& ide_;
};

// Takes every entry naming className (with or without a "Unit." prefix, ignoring case) out of
// a ";"-separated class list, which is then rewritten without empty entries. True when an
// entry was removed; list is left as it was otherwise.
bool RemoveClassFromList(std::string& list, const std::string& className);
