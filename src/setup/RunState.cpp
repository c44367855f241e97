#include "RunState.h"

#include <algorithm>
#include <optional>

#include "AnsiText.h"
#include "FileSystem.h"
#include "TextFile.h"
#include "TrustedPaths.h"

bool RunState::IsKeptEditedFile(const std::string& path) const { return NamesSamePath(KeptEditedFiles, path); }

void RunState::LogFolder(const std::string& dir) {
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
  if (Journal) Changed("Failed: " + what + (systemError ? ": " + SystemErrorText(systemError) : std::string()));
  Failures.push_back({std::move(what), systemError, kind});
}

void RunState::WatchFiles(const std::vector<std::string>& files, const std::function<void()>& step) const {
  if (!Journal) {
    step();
    return;
  }
  // A file that cannot be read counts as missing, before and after alike.
  auto contentOf = [](const std::string& file) {
    std::string content, error;
    return IsFile(file) && ReadWholeFile(file, &content, &error) ? std::optional<std::string>(content) : std::nullopt;
  };
  std::vector<std::optional<std::string>> before;
  for (const std::string& file : files) before.push_back(contentOf(file));
  step();
  for (size_t i = 0; i < files.size(); ++i) {
    std::optional<std::string> after = contentOf(files[i]);
    if (after == before[i]) continue;
    Changed((!before[i] ? "File created: " : !after ? "File deleted: " : "File changed: ") + files[i]);
  }
}
