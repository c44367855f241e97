/*
 * Reads, checks, writes and saves the answers file. LoadAnswers rejects a folder or a missing
 * file, reads the text and hands it to ParseAnswers. ParseAnswers turns a file that starts with
 * the UTF-8 mark into ANSI, then reads it line by line into a local Answers and copies that to the
 * caller only once every line has passed. Each Folder value goes through FolderProblem, and one
 * ShortNameCheck is shared across the whole file so that its cache of long names serves every
 * line. FormatAnswers writes only the keys that are set, in a form that ParseAnswers reads back,
 * and SaveAnswers hands that text to WriteFileSafely.
 */
#include "AnswersFile.h"

#include <windows.h>

#include <vector>

#include "AnsiText.h"
#include "FileSystem.h"
#include "TextFile.h"
#include "TrustedPaths.h"
#include "UniqueHandle.h"

namespace {

constexpr const char* kSetupSection = "Setup";

// The match ignores case. Any other text, empty text included, gives nullopt, which the callers
// report as an error.
std::optional<bool> ParseBool(const std::string& text) {
  for (const char* yes : {"yes", "true", "1"})
    if (SameTextAscii(text, yes)) return true;
  for (const char* no : {"no", "false", "0"})
    if (SameTextAscii(text, no)) return false;
  return std::nullopt;
}

// The text of a file that an editor saved as UTF-8 with its mark, in the ANSI code page the
// program works in; false when it is no valid UTF-8 or holds a character that page lacks.
bool Utf8ToAnsi(const std::string& utf8, std::string* ansi) {
  if (utf8.empty()) return true;
  // The first call only measures. With MB_ERR_INVALID_CHARS, a broken byte sequence makes it
  // return 0, and that result is taken as failure.
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (length == 0) return false;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  BOOL lossy = FALSE;
  // WC_NO_BEST_FIT_CHARS stops a character from being replaced by a look-alike. A character with
  // no exact match sets lossy, so the whole file is refused.
  int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0, nullptr, &lossy);
  ansi->assign(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), length, ansi->data(), size, nullptr, &lossy);
  return !lossy;
}

// A folder name that ends in "." or " ": the system drops those, so it names another folder, or
// makes one that Explorer cannot handle.
bool HasTrimmedPart(const std::string& path) {
  // Only the end of each part before a backslash is checked here; the last part is handled below.
  // For "Comps.\Lib" the first backslash is at 6, and path[5] is '.', so the result is true.
  for (size_t end = path.find('\\'); end != std::string::npos; end = path.find('\\', end + 1))
    if (end > 0 && (path[end - 1] == '.' || path[end - 1] == ' ')) return true;
  return !path.empty() && (path.back() == '.' || path.back() == ' ');
}

}  // namespace

// Whether the part of the local path that exists is written with a short (8.3) name anywhere:
// the system then reads it as another folder's long name. That part's long name is asked for
// once: an answers file's folders mostly lie below one that exists, and each asking reads every
// folder on its way.
bool ShortNameCheck::UsesShortName(const std::string& path) {
  // A trailing backslash is dropped, except from a drive root of three characters, so that "C:\X\"
  // and "C:\X" share one cache key.
  auto withoutBackslash = [](std::string text) {
    if (text.size() > 3 && text.back() == '\\') text.pop_back();
    return text;
  };
  std::string existing = withoutBackslash(path);
  // Walks up through the parents until a path exists. For "C:\PROGRA~1\Comps\New", when only
  // "C:\PROGRA~1" exists, that is the part checked.
  while (existing.size() > 3 && GetFileAttributesA(existing.c_str()) == INVALID_FILE_ATTRIBUTES)
    existing = withoutBackslash(ExtractFilePath(existing));
  // When nothing above the drive root exists there is no name to compare, so nothing counts as
  // short.
  if (existing.size() <= 3) return false;
  auto known = resolved_.find(existing);
  if (known != resolved_.end()) return known->second;
  char buffer[MAX_PATH * 2];
  // A result of 0, or one that does not fit the buffer, leaves shortName false. Otherwise any
  // difference from the long form other than case counts; "C:\PROGRA~1" against "C:\Program Files"
  // gives true.
  DWORD length = GetLongPathNameA(existing.c_str(), buffer, sizeof buffer);
  const bool shortName = length > 0 && length < sizeof buffer && !SameTextAscii(std::string(buffer, length), existing);
  resolved_[existing] = shortName;
  return shortName;
}

std::string FolderProblem(const std::string& folder) {
  // Each call gets a fresh cache, so nothing is shared between calls.
  ShortNameCheck shortNames;
  return FolderProblem(folder, shortNames);
}

std::string FolderProblem(const std::string& folder, ShortNameCheck& shortNames) {
  // A leading macro of the IDE ("$(DELPHI)\Components") is resolved by the run; what follows it
  // is checked as the rest of a path.
  std::string rest = folder;
  // For "$(BDS)Source", close is 5 and the name "BDS" passes. The character after ")" is 'S'
  // rather than a backslash, so the folder is refused.
  if (StartsWithAscii(folder, "$(")) {
    size_t close = folder.find(')');
    bool named = close != std::string::npos && close > 2;
    for (size_t i = 2; named && i < close; ++i) {
      char c = folder[i];
      named = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    }
    if (!named || (close + 1 < folder.size() && folder[close + 1] != '\\'))
      return "starts with no macro name such as $(DELPHI)\\Components";
    // The rest is checked as if it stood on drive C, so that the checks below can apply.
    // "$(DELPHI)" alone becomes "C:\", which is a root and passes.
    rest = "C:" + folder.substr(close + 1);
    if (rest == "C:") rest = "C:\\";
  }
  if (rest.find("$(") != std::string::npos) return "holds a macro that does not stand at its start";
  bool drive = rest.size() >= 3 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z')) &&
               rest[1] == ':' && rest[2] == '\\';
  if (!drive) return "is not an absolute local path such as C:\\Components";
  if (rest.find(';') != std::string::npos)
    return "holds \";\", which would split it into two folders of the IDE's path lists";
  // Starting at 2 skips the drive's own colon. A later colon, as in "C:\Comps\D:\x", is still
  // caught.
  for (size_t i = 2; i < rest.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(rest[i]);
    if (c < 32 || std::string("<>:\"/|?*").find(static_cast<char>(c)) != std::string::npos)
      return std::string("holds the character \"") + static_cast<char>(c) + "\", which a path cannot hold";
  }
  // The search starts at 2, but "C:\\x" still matches at index 2, so an empty part right after the
  // root is caught too.
  if (rest.find("\\\\", 2) != std::string::npos) return "holds an empty folder name (\"\\\\\")";
  // Taken only as the system would take it; below a macro the IDE's own folder is not known yet.
  bool ownForm = rest.size() <= 3 || (IsOwnFullPath(rest) && !HasTrimmedPart(rest.substr(3)));
  // The short-name check runs only when there was no macro. Otherwise the rest stands on an
  // invented drive C, which says nothing about real folders.
  if (!ownForm || (rest == folder && shortNames.UsesShortName(rest)))
    return "is not written in its own full form (no \".\" or \"..\" parts, trailing dots or blanks, device names or "
           "short 8.3 names)";
  return "";
}

bool ParseAnswers(const std::string& text, const std::string& source, Answers* answers, std::string* error) {
  Answers parsed;
  std::string ansi = text;
  // Without the mark the text is taken as it is, in the system's code page. With the mark, the
  // mark itself is left out of the conversion.
  if (StartsWithAscii(text, "\xEF\xBB\xBF") && !Utf8ToAnsi(text.substr(3), &ansi)) {
    *error = "Answers file \"" + source + "\" is marked as UTF-8 but is no valid UTF-8 or holds a character "
             "that the system's code page lacks; save it in the system's code page.";
    return false;
  }
  const std::vector<std::string> lines = SplitLines(ansi);
  // A line that is not a header belongs to the section set by the last header. None is the state
  // before the first header and after an unknown one, and the unknown one has already failed.
  enum { None, Setup, Category } section = None;
  size_t category = 0;
  std::string sectionName;
  // Keys already given, as "SECTION/KEY", so a repeated section cannot set a key twice.
  std::vector<std::string> given;
  ShortNameCheck shortNames;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The line number counts blank and comment lines as well, because i indexes every line of the
    // file.
    auto fail = [&](const std::string& what) {
      *error = "Answers file \"" + source + "\", line " + std::to_string(i + 1) + ": " + what;
      return false;
    };
    std::string line = Trim(lines[i]);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']') return fail("a section header must end with \"]\": " + line);
      // Blanks inside the brackets are ignored, so "[ Units ]" names Units.
      sectionName = Trim(line.substr(1, line.size() - 2));
      section = None;
      if (SameTextAscii(sectionName, kSetupSection)) section = Setup;
      for (size_t c = 0; c < kAnswerCategories.size(); ++c)
        if (SameTextAscii(sectionName, kAnswerCategories[c])) {
          section = Category;
          category = c;
          // The name is replaced by the table's spelling so that "[help]" and "[Help]" give the
          // same key ids and the same wording in errors.
          sectionName = kAnswerCategories[c];
        }
      if (section == None)
        return fail("unknown section [" + sectionName +
                    "]; known are [Setup], [Package], [Units], [Include], [Source], [Demos], [Help], [Doc]");
      if (section == Setup) sectionName = kSetupSection;
      continue;
    }
    size_t equals = line.find('=');
    if (equals == std::string::npos) return fail("expected Key=Value or [Section]: " + line);
    if (section == None) return fail("\"" + line + "\" stands before the first section");
    std::string key = Trim(line.substr(0, equals));
    std::string value = Trim(line.substr(equals + 1));
    // For example "[help]" then "install" gives "HELP/INSTALL". A key repeated in a second section
    // of the same name is therefore still caught.
    std::string id = UpperAscii(sectionName + "/" + key);
    for (const std::string& earlier : given)
      if (earlier == id) return fail("key " + key + " is given twice in [" + sectionName + "]");
    given.push_back(id);

    if (section == Setup && SameTextAscii(key, "Palette")) {
      parsed.palette = value;
    } else if (section == Setup && SameTextAscii(key, "AddOn")) {
      parsed.addOn = ParseBool(value);
      // ParseBool's nullopt left in the field is what marks a bad value. The field is in the local
      // copy, so the caller's answers stay as they were.
      if (!parsed.addOn) return fail("AddOn must be yes or no, not \"" + value + "\"");
    } else if (section == Category && SameTextAscii(key, "Install")) {
      parsed.categories[category].install = ParseBool(value);
      if (!parsed.categories[category].install)
        return fail("Install in [" + sectionName + "] must be yes or no, not \"" + value + "\"");
    } else if (section == Category && SameTextAscii(key, "Folder")) {
      std::string problem = FolderProblem(value, shortNames);
      if (!problem.empty()) return fail("Folder in [" + sectionName + "] \"" + value + "\" " + problem);
      parsed.categories[category].folder = value;
    } else {
      return fail("unknown key " + key + " in [" + sectionName + "]" +
                  (section == Setup ? "; known are Palette and AddOn" : "; known are Install and Folder"));
    }
  }
  *answers = parsed;
  return true;
}

bool LoadAnswers(const std::string& path, Answers* answers, std::string* error) {
  // The folder case is checked first, so a folder gets its own message rather than the message for
  // a missing file.
  if (IsDirectory(path)) {
    *error = "Answers file \"" + path + "\" is a folder.";
    return false;
  }
  if (!IsFile(path)) {
    *error = "Answers file \"" + path + "\" does not exist.";
    return false;
  }
  std::string text;
  if (!ReadWholeFile(path, &text, error)) {
    *error = "Answers file \"" + path + "\" cannot be read. " + *error;
    return false;
  }
  return ParseAnswers(text, path, answers, error);
}

std::string FormatAnswers(const Answers& answers) {
  std::string text = "; Answers for an unattended installation (/Answers=FILE)\r\n";
  // A section header is written only when at least one of its keys is set. Answers with nothing
  // set give just the comment line.
  if (answers.palette || answers.addOn) {
    text += "[Setup]\r\n";
    if (answers.palette) text += "Palette=" + *answers.palette + "\r\n";
    if (answers.addOn) text += std::string("AddOn=") + (*answers.addOn ? "yes" : "no") + "\r\n";
  }
  for (size_t c = 0; c < kAnswerCategories.size(); ++c) {
    const CategoryAnswer& answer = answers.categories[c];
    // For example Help with only install=false gives "[Help]\r\nInstall=no\r\n". The "yes" and
    // "no" written here are among the words ParseBool reads back.
    if (!answer.install && !answer.folder) continue;
    text += std::string("[") + kAnswerCategories[c] + "]\r\n";
    if (answer.install) text += std::string("Install=") + (*answer.install ? "yes" : "no") + "\r\n";
    if (answer.folder) text += "Folder=" + *answer.folder + "\r\n";
  }
  return text;
}

bool SaveAnswers(const std::string& path, const Answers& answers, std::string* error) {
  return WriteFileSafely(path, FormatAnswers(answers), error);
}
