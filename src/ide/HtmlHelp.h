#pragma once
// The HTML Help list of the releases from XE8 (16.0) on: each value of Help\HtmlHelp1Files below
// the user's key names one .chm (value name its title, data its full path).

#include <string>

#include "InstallLog.h"
#include "LibraryInstall.h"

class HtmlHelp {
 public:
  explicit HtmlHelp(TComponentInstall& ide) : ide_(ide) {}

  // What Apply did: the title the file is listed under, and the change.
  struct Applied {
    std::string title;
    IdeChange change;
  };
  // The keys this run makes and the entry logged, then the file listed under title or, when
  // another product's file has that title, under the first free "<title> (n)".
  Applied Apply(InstallLog& log, const std::string& title, const std::string& chmPath);
  // Undoes one logged entry, and the keys the installation made once they are empty.
  void Undo(const LoggedHtmlHelp& entry, const std::string& madeKey) { Unregister(entry.title, entry.path, madeKey); }

  // Whether the IDE takes help in its HTML Help list.
  bool Supported() const;
  // The highest of Help and Help\HtmlHelp1Files that Register would have to make below the
  // user's key, as FullKey takes it ("\Help" or "\Help\HtmlHelp1Files"), or empty when both are
  // there.
  std::string KeyToMake() const;
  // The title to list chmPath under: title itself when no value has it or its value names
  // chmPath already (ignoring case), else the first of "<title> (2)", "<title> (3)", ... that is
  // free or names chmPath. Another product's value is never taken over.
  std::string TitleFor(const std::string& title, const std::string& chmPath) const;
  // Writes the value, making the keys below the user's key that are missing (never the user's
  // key itself). LeftAlone when the IDE takes no HTML Help or has no user's key.
  IdeChange Register(const std::string& title, const std::string& chmPath);
  // Deletes the value only when it still names chmPath (ignoring case); then deletes madeKey
  // (as KeyToMake gave it) and the keys between, each only when it is empty.
  void Unregister(const std::string& title, const std::string& chmPath, const std::string& madeKey);

 private:
  TComponentInstall& ide_;
};
