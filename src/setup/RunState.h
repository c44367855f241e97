#pragma once
// The state of one installation or removal run: the install log with its counters, the files
// and folders that removal had to keep, the copy's progress, and what failed.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Disk.h"
#include "EasyRegistry.h"
#include "FileCopy.h"
#include "Edition.h"

// What a failure left undone: files copied or removed, the IDE's or Windows' knowledge of
// the installation (packages, help, paths, the Add/Remove Programs entry), or the add-on that
// the installation offers.
enum class FailureKind { Files, Registration, AddOn };

// Something a run could not do, with the system's error code when there is one (0 otherwise).
struct RunFailure {
  std::string what;
  uint32_t systemError = 0;
  FailureKind kind = FailureKind::Files;
};

// A text value of the settings component's current section, or defaultText; the full edition
// stores texts as wide strings.
std::string ReadStoredText(TRegistry& settings, SetupEdition edition, const std::string& name,
                           const std::string& defaultText);

// Writes and reads the install log: numbered items ("File1", "File2" ...) below one section of the
// page's stored settings, and their counts ("FileCount"), written once at the end of a run.
class InstallLog {
 public:
  InstallLog(TRegistry& settings, SetupEdition edition) : settings_(settings), edition_(edition) {}

  // The log's section, such as "Delphi7\Log"; set once the target IDE is known.
  void SetSection(std::string section) { section_ = std::move(section); }
  const std::string& section() const { return section_; }

  // Counts the item and writes it as prefix + count. Its count is not written here: removal
  // takes the items that exist, so a run cut short before its counts can still be undone.
  void Item(const std::string& prefix, int32_t& counter, const std::string& value);
  // One value of the log section.
  void Write(const std::string& name, const Variant& value);
  // The numbered items of the given prefixes that the log holds, whatever its counts say, each
  // prefix's texts in the order of their numbers, read in one pass over the log. Only a prefix
  // (in any letter case) followed by a number from 1 without leading zeros names an item.
  std::map<std::string, std::vector<std::string>> Items(const std::vector<std::string>& prefixes);
  // A text item of the log; empty when missing.
  std::string Text(const std::string& name);
  // Deletes everything the log holds.
  void Clear();

 private:
  TRegistry& settings_;
  SetupEdition edition_;
  std::string section_;
};

class RunState {
 public:
  RunState(TRegistry& settings, SetupEdition edition) : Log(settings, edition) {}

  InstallLog Log;
  // The disk the run changes: the real one, or a preview's.
  Disk* disk = &TheSystemDisk();
  int32_t DirCounter = 0;
  // Logged folders that were there before the installation ("ExistingDir" items): the removal
  // takes what the installation put below them, never the folders themselves.
  int32_t ExistingDirCounter = 0;
  int32_t FileCounter = 0;
  int32_t PackageCounter = 0;
  int32_t ComponentCounter = 0;
  int32_t HelpCounter = 0;
  // Packages registered with the 64-bit IDE (Known Packages x64), logged as "PackageX" items.
  int32_t PackageXCounter = 0;
  // Help files in the HTML Help list of a release from XE8 on, logged as "HtmlHelp" items
  // ("<title>|<full path>").
  int32_t HtmlHelpCounter = 0;
  // Modified source files that removal moved to the recycle bin.
  int32_t RecycledCount = 0;

  // What removal could not take: files held open by another program and the folders that keep
  // them (deepest first). They are logged again, so that the next removal takes them.
  std::vector<std::string> KeptFiles;
  std::vector<std::string> KeptDirs;
  // Edited source files that no recycle bin took: they stay in place (and in KeptFiles when
  // the install log named them), and the run names them.
  std::vector<std::string> KeptEditedFiles;
  // Whether path names one of KeptEditedFiles: a copy must not replace it.
  bool IsKeptEditedFile(const std::string& path) const;
  // Logs a folder the installation makes sure of as a "Dir" item, before it is made. One that
  // was there before the installation (neither made by this run nor kept by the removal of the
  // previous installation, which had made it) is also logged as an "ExistingDir" item: the
  // removal takes what the installation put below it, never the folder itself.
  void LogFolder(const std::string& dir);
  // What a file that the copy finds at path is, once the removal ran: an edited file it kept,
  // another file it had to keep (the previous installation's), or anyone else's.
  FoundFile WhatIsFound(const std::string& path) const;

  // The copy's progress: files to copy in this run, the copier's count when it began, and when
  // the status bar last showed it (ms).
  int32_t FilesToCopy = 0;
  int32_t FilesCopiedBefore = 0;
  uint32_t ProgressShownAt = 0;

  // Told of what the run keeps and of every failure, as it happens: the log of an unattended
  // run, whose disk and registry report the changes themselves. Nothing when not set.
  std::function<void(const std::string&)> Journal;
  void Note(const std::string& line) const {
    if (Journal) Journal(line);
  }

  std::vector<RunFailure> Failures;
  void Fail(std::string what, uint32_t systemError, FailureKind kind = FailureKind::Files);
  bool Failed(FailureKind kind) const;

  // A new installation's items count from 1 again, but for the folders marked as there before,
  // whose numbers follow those that the removal of the previous installation wrote again.
  void ResetCounters() {
    DirCounter = FileCounter = PackageCounter = ComponentCounter = HelpCounter = PackageXCounter = HtmlHelpCounter = 0;
    madeDirs_.clear();
  }
  // Writes every counter's final count to the log.
  void WriteCounts();

 private:
  // The folders this installation logged that were not there before it.
  std::vector<std::string> madeDirs_;
};
