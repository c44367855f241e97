#include "RunState.h"

#include <algorithm>

#include "AnsiText.h"
#include "FileSystem.h"
#include "TrustedPaths.h"

std::string ReadStoredText(TRegistry& settings, SetupEdition edition, const std::string& name,
                           const std::string& defaultText) {
  Variant fallback =
      edition == SetupEdition::Full ? Variant::Wide(AnsiToWide(defaultText)) : Variant::String(defaultText);
  Variant value = settings.ReadValue(name, fallback);
  return value.basicType() == varOleStr ? WideToAnsi(value.wideText) : value.text;
}

namespace {

// The number of an item name "<prefix><n>": n from 1 without leading zeros, up to the largest
// 32-bit number; 0 for any other text.
int32_t ItemNumber(const std::string& digits) {
  if (digits.empty() || digits.size() > 10 || digits[0] == '0') return 0;
  int64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number <= INT32_MAX ? static_cast<int32_t>(number) : 0;
}

}  // namespace

std::map<std::string, std::vector<std::string>> InstallLog::Items(const std::vector<std::string>& prefixes) {
  std::map<std::string, std::vector<std::pair<int32_t, std::string>>> numbered;
  settings_.SetSection(section_);
  for (const auto& [name, text] : settings_.ReadTexts()) {
    size_t digits = name.find_first_of("0123456789");
    if (digits == std::string::npos) continue;
    int32_t number = ItemNumber(name.substr(digits));
    if (number == 0) continue;
    for (const std::string& prefix : prefixes)
      if (SameTextAscii(name.substr(0, digits), prefix)) numbered[prefix].emplace_back(number, text);
  }
  std::map<std::string, std::vector<std::string>> items;
  for (const std::string& prefix : prefixes) {
    auto& found = numbered[prefix];
    std::sort(found.begin(), found.end());
    std::vector<std::string>& texts = items[prefix];
    for (auto& item : found) texts.push_back(std::move(item.second));
  }
  return items;
}

std::string InstallLog::Text(const std::string& name) {
  settings_.SetSection(section_);
  return ReadStoredText(settings_, edition_, name, "");
}

void InstallLog::Clear() { settings_.ClearSection(section_); }

void InstallLog::Item(const std::string& prefix, int32_t& counter, const std::string& value) {
  settings_.SetSection(section_);
  ++counter;
  settings_.WriteValue(prefix + std::to_string(counter), Variant::String(value));
}

void InstallLog::Write(const std::string& name, const Variant& value) {
  settings_.SetSection(section_);
  settings_.WriteValue(name, value);
}

bool RunState::IsKeptEditedFile(const std::string& path) const { return NamesSamePath(KeptEditedFiles, path); }

void RunState::LogFolder(const std::string& dir) {
  const bool thereBefore = disk->IsDirectory(dir) && !NamesSamePath(madeDirs_, dir) && !NamesSamePath(KeptDirs, dir);
  Log.Item("Dir", DirCounter, dir);
  if (thereBefore)
    Log.Item("ExistingDir", ExistingDirCounter, dir);
  else
    madeDirs_.push_back(dir);
}

FoundFile RunState::WhatIsFound(const std::string& path) const {
  if (IsKeptEditedFile(path)) return FoundFile::EditedAndKept;
  return NamesSamePath(KeptFiles, path) ? FoundFile::Previous : FoundFile::TheirOwn;
}

void RunState::WriteCounts() {
  Log.Write("DirCount", Variant::Integer(DirCounter));
  Log.Write("FileCount", Variant::Integer(FileCounter));
  Log.Write("PackageCount", Variant::Integer(PackageCounter));
  Log.Write("ComponentCount", Variant::Integer(ComponentCounter));
  Log.Write("HelpCount", Variant::Integer(HelpCounter));
  // Only where the 64-bit IDE got packages: the logs of every other IDE stay as they were.
  if (PackageXCounter) Log.Write("PackageXCount", Variant::Integer(PackageXCounter));
  if (HtmlHelpCounter) Log.Write("HtmlHelpCount", Variant::Integer(HtmlHelpCounter));
  if (ExistingDirCounter) Log.Write("ExistingDirCount", Variant::Integer(ExistingDirCounter));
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
