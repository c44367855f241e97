// The two text parsers fed a hundred thousand generated and mutated inputs each: the settings
// file (lines, lookup, section walk, Language split) and the add-on script (line parser and
// whole runs of the add-on installer). Each input is checked against what must hold for any
// text, not only for "no crash"; a failure names the input's number.

#include <gtest/gtest.h>
#include <windows.h>

#include <iostream>

#include "AnsiText.h"
#include "InputGenerator.h"
#include "MemoryRegistry.h"
#include "PathList.h"
#include "ScriptedInteraction.h"
#include "SettingsFile.h"
#include "TVLSetup.h"
#include "TestSupport.h"

namespace {

// Inputs per test: the settings and script line tests run exactly this many; the add-on run test
// stops once its scripts hold at least this many lines in total.
constexpr int kInputs = 100000;

// The seed that Mutate changes in about half the settings inputs, with CR LF line ends, a Language
// line and both sections.
const char kSampleIni[] =
    "Component=Norvik\r\nComponentVersion=4.2\r\nLanguage=Delphi 7\r\n"
    "PrimaryDirectory=C:\\Components\\Norvik\r\nRegistrySection=Norvik\\Install\r\n\r\n"
    "[DELETE]\r\nFILE=PelmoraOld*.dcu\r\nCOMPONENT=TPelmoraOldGrid\r\nPACKAGE=PelmoraOld\r\n\r\n"
    "[REGISTER]\r\nCOMPONENT=TPelmoraGrid\r\nPACKAGE=dclPelmoraD7.bpl Norvik Pelmora\r\nHELP=Pelmora.hlp\r\n";

const char kSampleScript[] =
    "TITLE=Tavrel\r\nONSUCCESS=Done#Restart\r\nONERROR=Failed#Again\r\nCOPYFILE=tvl.dll\r\n"
    "COPYFILE=*.txt\r\nLINKAS=Tavrel Readme\r\nMESSAGE=Hello#there\r\nPLUGIN=Tavrel 2\r\nDELETE=old.dll\r\n";

// True for the empty text, or when neither end byte is a control byte or blank (32 or below);
// bytes from 128 up pass as they are compared unsigned, and inner blanks are not looked at.
bool IsTrimmed(const std::string& text) {
  return text.empty() || (static_cast<unsigned char>(text.front()) > 32 && static_cast<unsigned char>(text.back()) > 32);
}

// Only ASCII a to z count, so a keyword holding accented letters still passes as upper-cased.
bool HasLowerAscii(const std::string& text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return true;
  return false;
}

// What must hold for the lines of any text; empty when it does.
std::string CheckLines(const std::string& text, const SettingsFile& file) {
  // Everything from the first NUL on is dropped before counting: "Key=a\0Key=b" must give the
  // single line "Key=a".
  std::string kept = text.substr(0, text.find('\0'));
  // A lone CR, a lone LF and a CR LF pair each end one line; "\rKey=a\r\rKey=b" has three breaks
  // and an open last line, so four lines.
  size_t breaks = 0;
  std::string withoutBreaks;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (kept[i] == '\r') {
      ++breaks;
      if (i + 1 < kept.size() && kept[i + 1] == '\n') ++i;
    } else if (kept[i] == '\n') {
      ++breaks;
    } else {
      withoutBreaks += kept[i];
    }
  }
  // A last line without its own line end still counts, while a text ending in a break gets no
  // empty line after it; an empty text must give no lines.
  bool openLast = !kept.empty() && kept.back() != '\r' && kept.back() != '\n';
  if (file.lines().size() != breaks + (openLast ? 1 : 0)) return "line count";
  std::string joined;
  for (const std::string& line : file.lines()) {
    // The three-byte string puts the NUL in the search set; a plain "\r\n\0" literal would end at
    // the NUL.
    if (line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return "a line holds a line end or NUL";
    joined += line;
  }
  // Joined, the lines must give back every kept byte in order, so the parser may neither trim nor
  // drop anything but line ends.
  if (joined != withoutBreaks) return "lines differ from the text as written";
  return "";
}

// Value(key) for a key taken from the line at index: the text after the first "=" of the
// first line whose name matches, which is at the latest the first line with this very name.
std::string CheckLookup(const SettingsFile& file, size_t index) {
  const std::vector<std::string>& lines = file.lines();
  // The key is the line's text up to its first "=", which may be empty.
  std::string key = lines[index].substr(0, lines[index].find('='));
  std::string value = file.Value(key);
  // Walks the lines up to index in order: the first line with "=" whose value equals the result
  // passes whatever its name, so a name in another case may match first; a line with exactly this
  // name and another value before any match fails.
  for (size_t i = 0; i <= index; ++i) {
    size_t equals = lines[i].find('=');
    if (equals == std::string::npos) continue;
    std::string name = lines[i].substr(0, equals);
    if (value == lines[i].substr(equals + 1)) return "";
    if (name == key) return "Value skipped the first line named " + key;
  }
  return "Value gave text of no matching line";
}

// The [DELETE] walk: trimmed, upper-cased keywords without "=", trimmed values, exactly one
// entry per line with "=" inside the section.
std::string CheckWalk(const SettingsFile& file) {
  std::vector<SectionEntry> entries;
  // Gathers every entry the walk reports, so they can be counted and checked afterwards.
  WalkSection(file, "[DELETE]", [&](const SectionEntry& entry) { entries.push_back(entry); });
  size_t expected = 0;
  // The expected count is made independently: a trimmed line equal to [DELETE] in any ASCII case
  // opens the section, any later line beginning with "[" closes it.
  bool inside = false;
  for (const std::string& raw : file.lines()) {
    std::string line = Trim(raw);
    // Blank and whitespace-only lines neither open nor close a section and are never entries.
    if (line.empty()) continue;
    if (line[0] == '[') inside = UpperAscii(line) == "[DELETE]";
    else if (inside && line.find('=') != std::string::npos) ++expected;
  }
  if (entries.size() != expected) return "walk visited " + std::to_string(entries.size()) + " of " + std::to_string(expected);
  for (const SectionEntry& entry : entries) {
    if (!IsTrimmed(entry.keyword) || !IsTrimmed(entry.value)) return "untrimmed entry";
    // A keyword holding "=" would mean the entry was not split at its first "=".
    if (HasLowerAscii(entry.keyword) || entry.keyword.find('=') != std::string::npos) return "keyword not upper-cased";
  }
  return "";
}

std::string CheckLanguage(const std::string& language) {
  IdeTarget target = SplitLanguage(language);
  size_t blank = language.find(' ');
  // Without a blank the whole text must be the name and the version 0.
  if (blank == std::string::npos) return target.name == language && target.version == 0 ? "" : "no-blank split";
  // With a blank, the name is the text before it, trimmed and without blanks.
  if (!IsTrimmed(target.name) || target.name.find(' ') != std::string::npos) return "IDE name not cut at the blank";
  // A nonzero version must show up as digits at or after the blank; a negative one is looked for
  // by its digits without the minus sign.
  if (target.version != 0 &&
      language.find(std::to_string(target.version < 0 ? -int64_t{target.version} : target.version), blank) ==
          std::string::npos)
    return "version not taken from the text after the blank";
  return "";
}

TEST(SettingsFileInputs, AnyTextKeepsItsLinesAndLooksUpAsWritten) {
  // A fixed seed, so the input number named by a failure can be generated again.
  InputGenerator generate(20240514);
  for (int i = 0; i < kInputs; ++i) {
    // About half the inputs are generated text, the rest mutations of kSampleIni.
    std::string text = generate.OneIn(2) ? generate.Text() : generate.Mutate(kSampleIni);
    SettingsFile file = SettingsFile::FromText(text);
    std::string failure = CheckLines(text, file);
    // The lookup is checked only when the lines came out right and there is one; a random line is
    // picked and only a line holding "=" yields a key.
    if (failure.empty() && !file.lines().empty()) {
      size_t index = generate.Below(file.lines().size());
      if (file.lines()[index].find('=') != std::string::npos) failure = CheckLookup(file, index);
    }
    if (failure.empty()) failure = CheckWalk(file);
    // The split is checked on whatever Value gives for Language, also when the input has no such
    // line.
    if (failure.empty()) failure = CheckLanguage(file.Value("Language"));
    // ASSERT stops at the first failing input and names its number and size, not its text.
    ASSERT_EQ(failure, "") << "input #" << i << " of " << text.size() << " bytes";
  }
}

TEST(SettingsFileInputs, EdgeLinesAsWritten) {
  std::string megabyte(1 << 20, 'v');
  // Each case gives a text, a key and the value it must give: an empty name, a name-only line
  // before the real one, a NUL ending the text, lone CRs as line ends, a megabyte value, and a
  // lower-case name met first whose value keeps its second "=".
  struct Case {
    std::string text, key, value;
  } cases[] = {
      {"=\r\n", "", ""},
      {"=alone", "", "alone"},
      {"Key\r\nKey=\r\n", "Key", ""},
      {std::string("Key=a\0Key=b", 11), "Key", "a"},
      {"\rKey=a\r\rKey=b", "Key", "a"},
      {"Language=" + megabyte, "Language", megabyte},
      {"language=Delphi 7=x\r\nLanguage=BDS 2006", "Language", "Delphi 7=x"},
  };
  for (const Case& c : cases) {
    // Only the first 40 bytes name the case, so the megabyte case leaves a short trace.
    SCOPED_TRACE(c.text.substr(0, 40));
    SettingsFile file = SettingsFile::FromText(c.text);
    EXPECT_EQ(file.Value(c.key), c.value);
    EXPECT_EQ(CheckLines(c.text, file), "");
  }
  // Thousands of sections, each with one entry: every entry is visited once.
  std::string many;
  // Odd i give a lower-case [delete] section with a padded "file = a<i>" entry, even i an [X]
  // section whose FILE entry must not be visited: 5000 sections, 2500 visits.
  for (int i = 0; i < 5000; ++i) many += (i % 2 ? "[delete]\r\nfile = a" + std::to_string(i) + "\r\n" : "[X]\r\nFILE=b\r\n");
  int visited = 0;
  WalkSection(SettingsFile::FromText(many), "[DELETE]", [&](const SectionEntry& entry) {
    // The padded lower-case keyword must arrive trimmed and upper-cased.
    EXPECT_EQ(entry.keyword, "FILE");
    ++visited;
  });
  EXPECT_EQ(visited, 2500);
  // A digit run far beyond any integer range must give version 0 rather than a wrapped number.
  EXPECT_EQ(SplitLanguage("Delphi " + std::string(2000, '7')).version, 0);  // 1000 digits are no number
}

// What must hold for the parse of any script line.
std::string CheckScriptLine(const std::string& line) {
  ScriptLine parsed = ParseScriptLine(line);
  ScriptLine again = ParseScriptLine(line);
  // Two parses of one line must agree, so the parse keeps nothing between calls.
  if (parsed.kind != again.kind || parsed.value != again.value) return "two parses differ";
  if (parsed.kind < lkPlugin || parsed.kind > lkUnknown) return "kind out of range";
  if (parsed.value.size() > 1000) return "value longer than 1000";
  if (!IsTrimmed(parsed.value)) return "value not trimmed";
  size_t equals = line.find('=');
  // Without "=" the whole line, untrimmed, is the keyword; with one, the trimmed text before it.
  std::string keyword = equals == std::string::npos ? line : Trim(line.substr(0, equals));
  bool known = false;
  // known ends true only when the keyword matches entry k and the kind is k + 1; a match with a
  // wrong kind, or a kind other than unknown with no match, fails the next check.
  for (size_t k = 0; k < ScriptKeywords.size(); ++k)
    if (UpperAscii(keyword) == ScriptKeywords[k]) known = parsed.kind == static_cast<int>(k + 1);
  if (known != (parsed.kind != lkUnknown)) return "kind does not match the keyword";
  if (equals == std::string::npos) return parsed.value.empty() ? "" : "value without =";
  // The value must lie within the first 1000 bytes after the first "=", so a trimmed and cut value
  // passes.
  if (line.substr(equals + 1, 1000).find(parsed.value) == std::string::npos) return "value not from the first 1000 after =";
  return "";
}

TEST(ScriptInputs, AnyLineParsesAlikeTwiceWithinLimits) {
  InputGenerator generate(7);
  std::vector<std::string> sampleLines = SplitPathList(kSampleScript);
  for (int i = 0; i < kInputs; ++i) {
    // Half the lines are generated, half mutations of one of the first eight keywords followed by
    // "=v".
    std::string line = generate.OneIn(2) ? generate.Line() : generate.Mutate(ScriptKeywords[generate.Below(8)] + std::string("=v"));
    std::string failure = CheckScriptLine(line);
    ASSERT_EQ(failure, "") << "line #" << i << " of " << line.size() << " bytes";
  }
  // A megabyte TITLE value must still come out trimmed and at most 1000 bytes.
  EXPECT_EQ(CheckScriptLine("TITLE=" + std::string(1 << 20, 'x')), "");
  EXPECT_EQ(ParseScriptLine("=").kind, lkUnknown);
  // A NUL inside a value is kept, unlike in the settings file, where it ends the text.
  EXPECT_EQ(ParseScriptLine(std::string("COPYFILE=a\0b", 12)).value, std::string("a\0b", 3));
}

// Paths stay inside the test's folders: no drive, folder or parent reference in a script.
std::string WithoutPaths(std::string line) {
  // Every colon and slash becomes "_", so no generated line names a drive or folder.
  for (char& c : line)
    if (c == ':' || c == '\\' || c == '/') c = '_';
  // Replaces the first dot of a ".." pair until none is left: "..." becomes "_.." and then "__.".
  for (size_t at; (at = line.find("..")) != std::string::npos;) line[at] = '_';
  return line;
}

// A quarter of the lines are raw generated lines, a quarter mutated keyword=value lines, half
// well-formed ones.
std::string ScriptLineFor(InputGenerator& generate) {
  // A missing file ends a run; it comes up rarely so that most runs read their script through.
  static const char* const values[] = {"tvl.dll", "readme.txt", "*.txt", "*", "cxRemove.exe", "T?L.DLL", "missing.bin"};
  static const char* const keywords[] = {"COPYFILE", "TITLE", "PLUGIN", "MESSAGE", "LINKAS", "ONERROR", "ONSUCCESS", "DELETE"};
  switch (generate.Below(4)) {
    case 0: return generate.Line();
    case 1: return generate.Mutate(std::string(keywords[generate.Below(8)]) + "=" + values[generate.Below(7)]);
    // The well-formed lines take values from the first six, reaching missing.bin one time in
    // twenty; a third of them get "#x" appended.
    default: return std::string(keywords[generate.Below(8)]) + "=" + values[generate.Below(generate.OneIn(20) ? 7 : 6)] + (generate.OneIn(3) ? "#x" : "");
  }
}

class AddOnRunInputs : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"tvl.dll", "readme.txt", "notes.txt", "cxRemove.exe"})
      ASSERT_TRUE(WriteTextFile(medium + "\\tvl\\" + name, name));
    // The folder handed to the add-on as its Windows directory.
    CreateDirectoryA(windows.c_str(), nullptr);
  }
  TempDir temp;
  std::string medium = temp / "Medium";
  // The trailing backslash makes the prefix checks below match only paths inside this folder.
  std::string addOnDir = temp / "AddOn\\";
  std::string windows = temp / "Windows";
};

TEST_F(AddOnRunInputs, GeneratedScriptsEndInOneTrueSummaryAndLogOnlyTheAddOnFolder) {
  InputGenerator generate(99);
  int lines = 0;
  int runs = 0, succeeded = 0, failed = 0, cancelled = 0;
  // Runs go on until the scripts reach kInputs lines, so the number of runs depends on the seed.
  for (int run = 0; lines < kInputs; ++run) {
    ++runs;
    std::string script;
    // 1 to 100 lines per script; one line end in twenty is a bare LF.
    int count = 1 + static_cast<int>(generate.Below(100));
    for (int n = 0; n < count; ++n) script += WithoutPaths(ScriptLineFor(generate)) + (generate.OneIn(20) ? "\n" : "\r\n");
    lines += count;
    ASSERT_TRUE(WriteTextFile(medium + "\\tvl\\Setup.dat", script));

    MemoryRegistry registry;
    // A dll value inside addOnDir is stored first; after the run it must still start with
    // addOnDir.
    SetRegString(registry, RegRoot::CurrentUser, kAddOnKey, "dll", addOnDir + "tvl.dll");
    ScriptedInteraction ui;
    if (generate.OneIn(10)) ui.QueueAnswer(MessageAnswer::Cancel);  // the first PLUGIN box, if any
    ui.AnswerEveryFurtherBoxWith(MessageAnswer::Ok);  // MESSAGE and PLUGIN boxes, as many as generated
    std::vector<std::string> delivered;
    TAddOnSetup addOn(registry, ui, medium);
    addOn.SetWindowsDir(windows);
    addOn.SetMessageSink([&](const std::string& text) { delivered.push_back(text); });
    addOn.RunAddOnSetup();

    SCOPED_TRACE("run #" + std::to_string(run));
    const AddOnRunState& state = addOn.State();
    (ui.exited() ? cancelled : state.ScriptSucceeded ? succeeded : failed)++;
    if (ui.exited()) {
      ASSERT_TRUE(delivered.empty());
    } else {
      ASSERT_EQ(delivered.size(), 1u);
      // Otherwise exactly one summary: the title, " Installation", two CRs and the success or
      // failure text.
      ASSERT_EQ(delivered[0], state.AddOnTitle + " Installation\r\r" + (state.ScriptSucceeded ? state.SuccessText : state.FailureText));
    }
    for (const ScriptedInteraction::Message& message : ui.messages())
      ASSERT_EQ(message.buttons == MessageButtons::Ok && message.text.find('#') != std::string::npos, false);
    std::string dll = GetRegString(registry, RegRoot::CurrentUser, kAddOnKey, "dll");
    ASSERT_TRUE(StartsWithAscii(dll, addOnDir)) << dll;
    // Reads the log kept under "Tavrel Add-On": every logged file and folder, stamp stripped, must
    // lie inside addOnDir.
    TInstaller log(registry, "Tavrel Add-On", addOnDir, windows);
    for (const std::string& file : log.Files()) ASSERT_TRUE(StartsWithAscii(StripStamp(file), addOnDir)) << file;
    // Folders get a backslash added so the add-on folder itself matches its own prefix.
    for (const std::string& dir : log.Directories()) ASSERT_TRUE(StartsWithAscii(AddBackslash(StripStamp(dir)), addOnDir)) << dir;
  }
  std::cout << lines << " script lines in " << runs << " runs: " << succeeded << " succeeded, " << failed
            << " failed, " << cancelled << " cancelled at PLUGIN\n";
}

}  // namespace
