#pragma once
// The install log: what an installation changed, written below the page's stored settings as it
// goes, so that its removal (or the next installation's) can undo it. Numbered records
// ("File1", "File2" ...) with their counts ("FileCount"), written once at the end of a run, and a
// few single values: the entries added to each library path and to the IDE's PATH override, the
// HTML Help key made, the medium's folder and the paths flag. This unit alone knows the stored
// names: installations made by earlier builds are read as they were written.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "EasyRegistry.h"
#include "Edition.h"
#include "LibraryInstall.h"

// A text value of the settings component's current section, or defaultText; the full edition
// stores texts as wide strings.
std::string ReadStoredText(TRegistry& settings, SetupEdition edition, const std::string& name,
                           const std::string& defaultText);

// The kinds of numbered records.
enum class LogRecord {
  Folder,             // a folder the installation made sure of, made or there before
  FolderThereBefore,  // also a Folder, there before the installation: its removal leaves it
  File,               // a file copied
  KeptFile,           // a file a removal had to leave (held open, or edited and kept)
  KeptFolder,         // a folder that keeps a kept file
  Package,            // a design package in Known Packages
  Package64,          // one in Known Packages x64 (the 64-bit IDE)
  Component,          // a component class on the palette
  Help,               // a help file in the IDE's help configuration
  HtmlHelp,           // a .chm in the HTML Help list of a release from XE8 on
};

// A file in the IDE's HTML Help list, under the title it is listed with.
struct LoggedHtmlHelp {
  std::string title;
  std::string path;
};

// What a log holds, read in one pass. Its counts are only a record, which anyone may have changed
// (or a run cut short not yet written): every numbered record that is there is read, each kind's
// in the order of its numbers. Nothing here is trusted: the removal checks each path it takes.
struct LoggedInstallation {
  std::vector<std::string> folders;
  std::vector<std::string> foldersThereBefore;
  std::vector<std::string> files;
  std::vector<std::string> keptFiles;
  std::vector<std::string> keptFolders;
  std::vector<std::string> packages;
  std::vector<std::string> packages64;
  std::vector<std::string> components;
  std::vector<std::string> helpFiles;
  std::vector<LoggedHtmlHelp> htmlHelp;
  // The key of the HTML Help list that the installation made; empty when it was there.
  std::string htmlHelpKeyMade;
  // The entries put on the IDE's PATH override, and whether the value was made for them.
  std::vector<std::string> pathOverride;
  bool pathOverrideMade = false;
  // The entries added to each library path, by LibraryPathLogName.
  std::map<std::string, std::vector<std::string>> libraryPaths;
  // The removal program kept for this installation (it also has its File record); empty when
  // the installation ran from a medium that stays.
  std::string removalProgram;

  std::vector<std::string> LibraryPathEntries(LibraryPath which, const std::string& platform = std::string()) const;
};

// The stored name of the entries a run added to a library path: "SearchPath", "BrowsePath" and
// "IncludePath" for the IDE's default platform (an empty platform, or Win32), "SearchPath_Win64"
// and the like for the others.
std::string LibraryPathLogName(LibraryPath which, const std::string& platform = std::string());

class InstallLog {
 public:
  InstallLog(TRegistry& settings, SetupEdition edition) : settings_(settings), edition_(edition) {}

  // The log's section, such as "Delphi7\Log"; set once the target IDE is known.
  void SetSection(std::string section) { section_ = std::move(section); }
  const std::string& section() const { return section_; }

  // The writer. A record is written before the change it names, so that a run cut short can
  // still be undone; the counts are written once, at the end.
  void Add(LogRecord kind, const std::string& value);
  void AddHtmlHelp(const LoggedHtmlHelp& entry);
  // The HTML Help list's key, made by this installation; a key already logged stays.
  void NoteHtmlHelpKeyMade(const std::string& key);
  // An entry of a library path (of a platform), added to those logged before.
  void AddLibraryPathEntry(LibraryPath which, const std::string& platform, const std::string& entry);
  // An entry of the IDE's PATH override; valueMade when the value was made for it.
  void AddPathOverrideEntry(const std::string& entry, bool valueMade);
  // The IDE must read its library paths again ("EnvOptionsUpdate").
  void NotePathsChanged();
  // The removal program kept for a run from a packed download ("RemovalProgram").
  void NoteRemovalProgram(const std::string& path);
  // The medium's folder the installation ran from ("SourceDir").
  void NoteSourceDir(const std::string& dir);
  // The counts of every kind; a kind that only some IDEs have is counted only where it was used.
  void WriteCounts();
  // A new installation's records count from 1 again, but for the folders marked as there before,
  // whose numbers follow those that the removal of the previous installation wrote again.
  void StartInstallation();
  int32_t Count(LogRecord kind) const;

  // The reader.
  LoggedInstallation Read();
  std::string SourceDir();

  // Deletes everything the log holds.
  void Clear();
  // After a removal: the log holds only what it had to leave, so that the next removal takes it:
  // the files, the folders that keep them (given deepest first, written outermost first), and
  // which of those folders were there before the installation.
  void KeepLeftovers(const std::vector<std::string>& keptFiles, const std::vector<std::string>& keptFolders,
                     const std::vector<std::string>& foldersThereBefore);

 private:
  std::string Text(const std::string& name);
  void Write(const std::string& name, const std::string& value);

  TRegistry& settings_;
  SetupEdition edition_;
  std::string section_;
  std::map<LogRecord, int32_t> counts_;
};
