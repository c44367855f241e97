#include "RunState.h"

#include "AnsiText.h"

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
