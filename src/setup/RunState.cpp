/*
 * Answers the copy's questions about the files the removal kept, and records the folders an
 * installation logs, telling the ones this run made from those there before. Failures are
 * collected in order and passed to the journal when one is set.
 */
#include "RunState.h"

#include <algorithm>

#include "AnsiText.h"
#include "FileSystem.h"
#include "TrustedPaths.h"

bool RunState::IsKeptEditedFile(const std::string& path) const { return NamesSamePath(KeptEditedFiles, path); }

void RunState::LogFolder(const std::string& dir) {
  // A folder counts as there before only if it exists and neither this run nor the previous
  // removal made it, so logging the same folder twice adds no FolderThereBefore record the second
  // time.
  const bool thereBefore = disk->IsDirectory(dir) && !NamesSamePath(madeDirs_, dir) && !NamesSamePath(KeptDirs, dir);
  Log.Add(LogRecord::Folder, dir);
  if (thereBefore)
    Log.Add(LogRecord::FolderThereBefore, dir);
  else
    madeDirs_.push_back(dir);
}

FoundFile RunState::WhatIsFound(const std::string& path) const {
  if (IsKeptEditedFile(path)) return FoundFile::EditedAndKept;
  return NamesSamePath(KeptFiles, path) ? FoundFile::Previous : FoundFile::TheirOwn;
}

bool RunState::Failed(FailureKind kind) const {
  for (const RunFailure& failure : Failures)
    if (failure.kind == kind) return true;
  return false;
}

void RunState::Fail(std::string what, uint32_t systemError, FailureKind kind) {
  if (Journal) Note("Failed: " + what + (systemError ? ": " + SystemErrorText(systemError) : std::string()));
  Failures.push_back({std::move(what), systemError, kind});
}
