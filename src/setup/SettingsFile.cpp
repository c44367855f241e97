#include "SettingsFile.h"

#include <windows.h>

#include "AnsiText.h"
#include "FileSystem.h"
#include "PathList.h"
#include "TextFile.h"

namespace {

bool SameTextLocale(const std::string& a, const std::string& b) {
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                        static_cast<int>(b.size())) == CSTR_EQUAL;
}

}  // namespace

SettingsFile SettingsFile::FromText(const std::string& text) {
  // A NUL ends the text, as it ends the file for the program that writes it.
  return SettingsFile(SplitLines(text.substr(0, text.find('\0'))));
}

std::optional<SettingsFile> SettingsFile::Load(const std::string& path, std::string* error) {
  std::string text;
  if (!ReadWholeFile(path, &text, error)) return std::nullopt;
  return FromText(text);
}

std::string SettingsFile::Value(const std::string& key) const {
  for (const std::string& line : lines_) {
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    if (SameTextLocale(line.substr(0, equals), key)) return line.substr(equals + 1);
  }
  return std::string();
}

void WalkSection(const SettingsFile& file, const std::string& header,
                 const std::function<void(const SectionEntry&)>& visit) {
  bool inSection = false;
  for (const std::string& raw : file.lines()) {
    std::string line = Trim(raw);
    if (line.empty()) continue;
    if (line[0] == '[') {
      inSection = SameTextAscii(line, header);
      continue;
    }
    size_t equals = line.find('=');
    if (!inSection || equals == std::string::npos) continue;
    visit({UpperAscii(Trim(line.substr(0, equals))), Trim(line.substr(equals + 1))});
  }
}

IdeTarget SplitLanguage(const std::string& language) {
  IdeTarget target;
  target.name = TextBefore(language, " ");
  target.version = ParseInt32(TextAfter(language, " ")).value_or(0);
  return target;
}

MediumPlace MediumBeside(const std::string& programPath) {
  const std::string stem = ProgramFileWithExtension(programPath, "");
  return {AddBackslash(ExtractFilePath(stem)), ExtractFileName(stem)};
}

std::string ProgramFileWithExtension(const std::string& programPath, const std::string& extension) {
  size_t slash = programPath.find_last_of("\\/:");
  size_t dot = programPath.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return programPath + extension;
  return programPath.substr(0, dot) + extension;
}
