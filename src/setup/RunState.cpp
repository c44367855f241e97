#include "RunState.h"

#include <optional>

#include "AnsiText.h"
#include "FileSystem.h"
#include "TextFile.h"

std::string ReadStoredText(TRegistry& settings, SetupEdition edition, const std::string& name,
                           const std::string& defaultText) {
  Variant fallback =
      edition == SetupEdition::Full ? Variant::Wide(AnsiToWide(defaultText)) : Variant::String(defaultText);
  Variant value = settings.ReadValue(name, fallback);
  return value.basicType() == varOleStr ? WideToAnsi(value.wideText) : value.text;
}

std::string InstallLog::Text(const std::string& name) {
  settings_.SetSection(section_);
  return ReadStoredText(settings_, edition_, name, "");
}

int32_t InstallLog::Count(const std::string& name) {
  settings_.SetSection(section_);
  Variant value = settings_.ReadValue(name, Variant::Integer(0));
  return value.basicType() == varInteger ? static_cast<int32_t>(value.integer) : 0;
}

void InstallLog::Clear() { settings_.ClearSection(section_); }

void InstallLog::Item(const std::string& prefix, int32_t& counter, const std::string& value) {
  settings_.SetSection(section_);
  ++counter;
  settings_.WriteValue(prefix + std::to_string(counter), Variant::String(value));
  settings_.WriteValue(prefix + "Count", Variant::Integer(counter));
}

void InstallLog::Write(const std::string& name, const Variant& value) {
  settings_.SetSection(section_);
  settings_.WriteValue(name, value);
}

void RunState::WriteCounts() {
  Log.Write("DirCount", Variant::Integer(DirCounter));
  Log.Write("FileCount", Variant::Integer(FileCounter));
  Log.Write("PackageCount", Variant::Integer(PackageCounter));
  Log.Write("ComponentCount", Variant::Integer(ComponentCounter));
  Log.Write("HelpCount", Variant::Integer(HelpCounter));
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
