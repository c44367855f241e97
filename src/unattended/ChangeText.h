#pragma once
// The words for a change, in the two forms a user or a script reads:
//   the run log's sentence:  "File copied: PATH", "Folder created: PATH",
//     "Registry value set: KEY "NAME" = NEW (was OLD)" / "(new)", "Registry value deleted: ...",
//     "Registry key created: KEY" ...
//   the preview's plan line: "+ folder PATH", "+ file PATH", "~ file PATH", "- file PATH",
//     "+ key KEY", "- key KEY", "+ value [KEY] NAME = NEW", "~ value [KEY] NAME = NEW (was OLD)",
//     "- value [KEY] NAME (was OLD)"; NAME "@" for a key's default value; a note in parentheses
//     may follow a file.

#include <functional>
#include <string>

#include "Change.h"
#include "Registry.h"

// "HKEY_CURRENT_USER\Software\..." for a change.
std::string KeyName(RegRoot root, const std::string& path);
// A value as a change shows it: text in quotes, a list of texts in brackets, numbers in
// decimal, anything else in hex.
std::string ValueText(const RegValue& value);

std::string LogSentence(const Change& change);
// Without the plan's leading indent.
std::string PlanLine(const Change& change);

// Writes each change as its log sentence.
class ChangeSentences : public ChangeSink {
 public:
  explicit ChangeSentences(std::function<void(const std::string&)> line) : line_(std::move(line)) {}
  void Record(const Change& change) override {
    if (line_) line_(LogSentence(change));
  }

 private:
  std::function<void(const std::string&)> line_;
};
