#pragma once
// The settings file that ships beside the program: its lines, kept exactly as written, the
// keyed lookup, and the walk through the [DELETE] and [REGISTER] sections.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class SettingsFile {
 public:
  SettingsFile() = default;
  explicit SettingsFile(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  // Splits text into lines: CR LF, a lone CR and a lone LF end a line, a NUL ends the text,
  // and a line break at the very end opens no further line.
  static SettingsFile FromText(const std::string& text);
  // Reads the file; on failure error says which file and why ("Cannot open file ...").
  static std::optional<SettingsFile> Load(const std::string& path, std::string* error);

  const std::vector<std::string>& lines() const { return lines_; }

  // The value of the first line whose text before its first "=" equals key, ignoring case;
  // everything after that "=", untrimmed. Empty when no line matches.
  std::string Value(const std::string& key) const;
  // The index in lines() of the line that Value(key) reads; nothing when no line matches.
  std::optional<size_t> LineOf(const std::string& key) const;

 private:
  std::vector<std::string> lines_;
};

// One entry of a section: the keyword upper-cased (a to z), the value trimmed.
struct SectionEntry {
  std::string keyword;
  std::string value;
};

// One line as the section walk sees it, the lines it passes over included.
struct SectionLine {
  size_t number = 0;   // from 1
  std::string text;    // trimmed; empty for a blank line
  bool header = false; // begins with "[": a section line
  std::string section; // the section line in force, trimmed ("" above the first one)
  bool hasEquals = false;
  SectionEntry entry;  // keyword and value when hasEquals
};
// Every line of the file in order, as WalkSection reads them.
std::vector<SectionLine> SectionLines(const SettingsFile& file);

// Calls visit, in file order, for every line with "=" that stands inside a section whose
// header equals header (such as "[DELETE]") ignoring the case of a to z. The section may
// appear more than once; any other header ends it.
void WalkSection(const SettingsFile& file, const std::string& header,
                 const std::function<void(const SectionEntry&)>& visit);

// The target IDE as the Language value names it: "Delphi 7", "BDS 2006".
struct IdeTarget {
  std::string name;
  int32_t version = 0;
};
IdeTarget SplitLanguage(const std::string& language);

// The path of the running program with its extension replaced (".ini", ".txt").
std::string ProgramFileWithExtension(const std::string& programPath, const std::string& extension);

// Where the medium's files lie: its folder and the name its own files are named after, the
// program's ("Setup" gives Setup.ini and Setup.txt). Beside the program, or, for a packed
// download, the folder its medium was unpacked into.
struct MediumPlace {
  std::string folder;  // with its trailing "\"
  std::string name;
  std::string FileWithExtension(const std::string& extension) const { return folder + name + extension; }
};
// The medium beside the program at programPath.
MediumPlace MediumBeside(const std::string& programPath);
