#pragma once
// The answers file: the setup page's choices as an ini file, read by "/Answers=FILE" and written
// by "/SaveAnswers=FILE". Text in the system's ANSI code page, like the settings file; a file
// that starts with the UTF-8 mark (as editors save it) is read as UTF-8.
//
//   ; Comment lines start with ";" or "#"; blank lines are ignored; names ignore case.
//   [Setup]
//   ; The palette page; empty means the product's default page.
//   Palette=My Components
//   ; Install the add-on: yes/no, true/false or 1/0.
//   AddOn=yes
//   ; One section per category: Package, Units, Include, Source, Demos, Help, Doc.
//   [Package]
//   Install=yes
//   Folder=C:\Components\Package
//
// A value runs to the end of its line (no comment after it).
// Every key is optional: what the file leaves out stays as the page would show it at start (the
// saved choices, else the defaults). A Folder is an absolute local path ("C:\...") or starts with
// one of the IDE's macros ("$(DELPHI)\Components", as the page shows it); the run checks that the
// IDE knows the macro (AnsweredFolderProblem). Any other section or key, a key given twice, a bad
// yes/no or a bad folder is an error naming the file and the line, and the run ends with
// ExitCode::BadCommandLine.

#include <array>
#include <map>
#include <optional>
#include <string>

#include "ExitCode.h"

// The section names, in the order of the setup's categories.
inline constexpr std::array<const char*, 7> kAnswerCategories = {"Package", "Units",   "Include", "Source",
                                                                 "Demos",   "Help",    "Doc"};

struct CategoryAnswer {
  std::optional<bool> install;
  std::optional<std::string> folder;
};

struct Answers {
  std::array<CategoryAnswer, kAnswerCategories.size()> categories;
  std::optional<std::string> palette;
  std::optional<bool> addOn;
};

inline constexpr ExitCode kAnswersErrorExitCode = ExitCode::BadCommandLine;

// Parses the file's text; source names the file in errors. On failure error is one line:
// Answers file "<source>", line <n>: <what is wrong>
bool ParseAnswers(const std::string& text, const std::string& source, Answers* answers, std::string* error);
// Reads and parses the file; a missing or unreadable file is an error too.
bool LoadAnswers(const std::string& path, Answers* answers, std::string* error);

// The file's text for answers: only the keys that are set, sections in category order.
std::string FormatAnswers(const Answers& answers);
// Writes the file through a temporary file in the same folder that replaces it in one move,
// so a failed write leaves an existing file as it was.
bool SaveAnswers(const std::string& path, const Answers& answers, std::string* error);

// Whether the part of a local path that exists is written with a short (8.3) name anywhere; the
// long name of each such part is asked for once per check.
class ShortNameCheck {
 public:
  bool UsesShortName(const std::string& path);

 private:
  std::map<std::string, bool> resolved_;
};

// Empty when folder is usable as a category folder, else why not.
std::string FolderProblem(const std::string& folder);
// The same, the short names checked through shortNames.
std::string FolderProblem(const std::string& folder, ShortNameCheck& shortNames);
