#pragma once
// The state of one installation or removal run: the install log, the files
// and folders that removal had to keep, the copy's progress, and what failed.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Disk.h"
#include "EasyRegistry.h"
#include "Edition.h"
#include "FileCopy.h"
#include "InstallLog.h"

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

class RunState {
 public:
  // disk: the disk the run changes, the real one or a preview's.
  RunState(TRegistry& settings, SetupEdition edition, Disk& disk) : Log(settings, edition), disk(&disk) {}

  InstallLog Log;
  Disk* disk;
  // Modified source files that removal moved to the recycle bin.
  int32_t RecycledCount = 0;

  // What removal could not take: files held open by another program and the folders that keep
  // them (deepest first). They are logged again, so that the next removal takes them.
  std::vector<std::string> KeptFiles;
  std::vector<std::string> KeptDirs;
  // Edited source files that no recycle bin took: they stay in place (and in KeptFiles when
  // the install log named them), and the run names them.
  std::vector<std::string> KeptEditedFiles;
  // The removal program that the installation kept for itself (a run from a packed download),
  // as the last removal read it from the log; empty when there was none.
  std::string LoggedRemovalProgram;
  // The logged folders that the last removal left only because the running setup's folder lies
  // in them (a removal started from the kept removal program), deepest first.
  std::vector<std::string> FoldersHoldingRemovalProgram;
  // Whether path names one of KeptEditedFiles: a copy must not replace it.
  bool IsKeptEditedFile(const std::string& path) const;
  // Logs a folder the installation makes sure of as a Folder record, before it is made. One that
  // was there before the installation (neither made by this run nor kept by the removal of the
  // previous installation, which had made it) is also a FolderThereBefore record: the removal
  // takes what the installation put below it, never the folder itself.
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

  // A new installation: its records count from 1 again (see InstallLog::StartInstallation), and
  // it has made no folder yet.
  void StartInstallation() {
    Log.StartInstallation();
    madeDirs_.clear();
  }

 private:
  // The folders this installation logged that were not there before it.
  std::vector<std::string> madeDirs_;
};
