#include "RunState.h"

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
