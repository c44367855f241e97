/*
 * Holds the settings file as lines and answers keyed lookups and section walks over them. FromText
 * cuts the text at a NUL before splitting it. LineOf and Value compare the part before the first =
 * ignoring case under the user's locale. SectionLines trims each line, upper-cases the keywords
 * and tracks the section in force, and WalkSection picks out one section's entries from that.
 */
#include "SettingsFile.h"

#include <windows.h>

#include "AnsiText.h"
#include "FileSystem.h"
#include "PathList.h"
#include "TextFile.h"

namespace {

bool SameTextLocale(const std::string& a, const std::string& b) {
  // Lengths are passed explicitly, so the comparison needs no terminating NUL, and case is folded
  // as the user's locale folds it, not only for a to z.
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

std::optional<size_t> SettingsFile::LineOf(const std::string& key) const {
  for (size_t index = 0; index < lines_.size(); ++index) {
    const std::string& line = lines_[index];
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    // The key part is not trimmed: the line "Name =x" does not match the key Name.
    if (SameTextLocale(line.substr(0, equals), key)) return index;
  }
  return std::nullopt;
}

std::string SettingsFile::Value(const std::string& key) const {
  std::optional<size_t> index = LineOf(key);
  if (!index) return std::string();
  const std::string& line = lines_[*index];
  // Everything after the first =, so "A=b=c" gives "b=c".
  return line.substr(line.find('=') + 1);
}

std::vector<SectionLine> SectionLines(const SettingsFile& file) {
  std::vector<SectionLine> lines;
  std::string section;
  for (const std::string& raw : file.lines()) {
    SectionLine line;
    // Counted before the push, so the first line is number 1.
    line.number = lines.size() + 1;
    line.text = Trim(raw);
    line.header = !line.text.empty() && line.text[0] == '[';
    if (line.header) section = line.text;
    line.section = section;
    size_t equals = line.text.find('=');
    // A header line never carries an entry, even "[A=B]".
    line.hasEquals = !line.header && equals != std::string::npos;
    if (line.hasEquals)
      line.entry = {UpperAscii(Trim(line.text.substr(0, equals))), Trim(line.text.substr(equals + 1))};
    lines.push_back(std::move(line));
  }
  return lines;
}

void WalkSection(const SettingsFile& file, const std::string& header,
                 const std::function<void(const SectionEntry&)>& visit) {
  for (const SectionLine& line : SectionLines(file))
    if (line.hasEquals && SameTextAscii(line.section, header)) visit(line.entry);
}

IdeTarget SplitLanguage(const std::string& language) {
  IdeTarget target;
  target.name = TextBefore(language, " ");
  // "Delphi 7" gives name Delphi and version 7; when the text after the space does not parse as a
  // number, the version is 0.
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
  // A dot in a folder name is no extension: "C:\a.b\Setup" with ".ini" gives "C:\a.b\Setup.ini".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return programPath + extension;
  return programPath.substr(0, dot) + extension;
}
