/*
 * Tests the settings-file reader: splitting text into lines, key lookup, the section walk, the
 * language split, loading from disk and the per-line view. Most tests build a SettingsFile from an
 * in-memory string with FromText, and only the Load test writes a real file, into a temporary
 * folder. Each table of cases runs under SCOPED_TRACE, so a failure names its case.
 */
#include "SettingsFile.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

using Lines = std::vector<std::string>;

// Each of CR, LF and the pair CR LF ends one line. So "a\r\r\nb" has an empty line between a and
// b, and LF followed by CR counts as two ends, not one. Blank lines and blanks around the text are
// kept.
TEST(SettingsFile, LineEndsAndTheEndOfText) {
  struct Case {
    const char* name;
    std::string text;
    Lines lines;
  } cases[] = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lone cr and lone lf", "a\rb\nc", {"a", "b", "c"}},
      {"blank lines kept", "a\r\n\r\n  \r\nb", {"a", "", "  ", "b"}},
      {"cr then crlf", "a\r\r\nb", {"a", "", "b"}},
      {"lf then cr", "a\n\rb", {"a", "", "b"}},
      {"nul ends the text", std::string("a=1\r\nb=2\0c=3\r\n", 15), {"a=1", "b=2"}},
      {"empty", "", {}},
      {"lines kept as written", " Component = X \t\r\n", {" Component = X \t"}},
  };
  // The nul case is built with an explicit length so the embedded nul stays inside the string. The
  // reader stops at it and drops c=3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SettingsFile::FromText(c.text).lines(), c.lines);
  }
}

// Value returns the text after the first "=" of the first line whose name matches ignoring case,
// so the 1.0 line wins. The name is not trimmed, so "Language =" does not match and the later
// lowercase line is used. A missing key gives an empty string, and so does a line without "=".
TEST(SettingsFile, LookupTakesTheFirstMatchingNameIgnoringCase) {
  SettingsFile file = SettingsFile::FromText(
      "[REGISTER]\r\n"
      "COMPONENT=TPelmoraGrid\r\n"  // a section line above the key is found by the key
      "Component=Norvik\r\n"
      "Language =Delphi 5\r\n"      // a blank before "=" is part of the name
      "language=Delphi 7\r\n"
      "Message= Thanks =  \r\n"
      "ComponentVersion=1.0\r\n"
      "componentversion=2.0\r\n"
      "NoEquals\r\n");
  EXPECT_EQ(file.Value("Component"), "TPelmoraGrid");
  EXPECT_EQ(file.Value("Language"), "Delphi 7");
  EXPECT_EQ(file.Value("Message"), " Thanks =  ");  // not trimmed, later "=" belong to it
  EXPECT_EQ(file.Value("ComponentVersion"), "1.0");
  EXPECT_EQ(file.Value("DocType"), "");
  EXPECT_EQ(file.Value("NoEquals"), "");
}

// Only lines under a header equal to the given one, ignoring case and after trimming, are visited.
// Keywords come upper-cased and values trimmed. A ";" line is still an entry, and lines without
// "=" are skipped. A bracketed line with trailing text is a different header and closes the
// section.
TEST(SettingsFile, SectionWalkFollowsHeadersInFileOrder) {
  SettingsFile file = SettingsFile::FromText(
      "FILE=above.dcu\r\n"                 // above the first section: no section
      "[delete]\r\n"                       // lower case opens it
      "FILE = Pel*.dcu \r\n"
      "; COMPONENT=comment\r\n"
      "component=TOld\r\n"
      "plain line\r\n"
      "[REGISTER]\r\n"
      "PACKAGE=x.bpl\r\n"
      "[DELETE] old\r\n"                   // text after the bracket: not the header, ends the section
      "FILE=skipped.dcu\r\n"
      "  [Delete]  \r\n"                   // trimmed first: opens it again
      "package = Pelmora \r\n");
  std::vector<std::string> seen;
  WalkSection(file, "[DELETE]", [&](const SectionEntry& entry) { seen.push_back(entry.keyword + "|" + entry.value); });
  EXPECT_EQ(seen, (Lines{"FILE|Pel*.dcu", "; COMPONENT|comment", "COMPONENT|TOld", "PACKAGE|Pelmora"}));
}

// The name is the part before the first blank, and the rest is read as a whole number with extra
// blanks allowed. A leading blank leaves an empty name. No blank at all, or a version with a dot,
// gives version 0.
TEST(SettingsFile, LanguageSplitsAtItsFirstBlank) {
  struct Case {
    const char* language;
    const char* name;
    int32_t version;
  } cases[] = {
      {"Delphi 7", "Delphi", 7},  {"BDS 2006", "BDS", 2006}, {"delphi 7", "delphi", 7},
      {"Delphi  7", "Delphi", 7}, {" Delphi 7", "", 0},      {"Delphi7", "Delphi7", 0},
      {"Delphi 7.0", "Delphi", 0}, {"", "", 0},               {"BCB 6 ", "BCB", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    IdeTarget target = SplitLanguage(c.language);
    EXPECT_EQ(target.name, c.name);
    EXPECT_EQ(target.version, c.version);
  }
}

// On failure Load returns no value and puts into error the quoted path followed by the system's
// reason. That is why the message is checked to be more than 20 characters longer than the path.
TEST(SettingsFile, LoadReadsTheFileOrSaysWhyNot) {
  TempDir dir;
  ASSERT_TRUE(WriteTextFile(dir / "Setup.ini", "Component=Norvik\r\nLanguage=Delphi 7\r\n"));
  std::string error;
  std::optional<SettingsFile> file = SettingsFile::Load(dir / "Setup.ini", &error);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Value("Language"), "Delphi 7");

  EXPECT_FALSE(SettingsFile::Load(dir / "Missing.ini", &error));
  EXPECT_NE(error.find("Cannot open file \"" + (dir / "Missing.ini") + "\""), std::string::npos) << error;
  EXPECT_GT(error.size(), (dir / "Missing.ini").size() + 20) << "the system's reason follows: " << error;
}

// Only the last path part's extension changes: dots in folder names are left alone, and a name
// without an extension gets one appended.
TEST(SettingsFile, FileNamesBesideTheProgram) {
  EXPECT_EQ(ProgramFileWithExtension("D:\\Medium\\Setup.exe", ".ini"), "D:\\Medium\\Setup.ini");
  EXPECT_EQ(ProgramFileWithExtension("D:\\v1.2\\Install", ".txt"), "D:\\v1.2\\Install.txt");
  EXPECT_EQ(ProgramFileWithExtension("D:\\x.y\\Setup.Classic.exe", ".ini"), "D:\\x.y\\Setup.Classic.ini");
}

// What the section walk passes over stays visible with its line number: blank lines, lines
// without "=", section lines, and the section each line stands in. LineOf names the line a key
// is read from.
TEST(SettingsFile, SectionLinesShowWhatTheWalkSkips) {
  SettingsFile file = SettingsFile::FromText(
      "Language=Delphi 7\r\n"
      "\r\n"
      "[Delete] \r\n"
      "plain line\r\n"
      " file = Old*.dcu \r\n"
      "[REGISTER] x\r\n"
      "Component=Norvik\r\n");
  // Every line gets an entry, blank ones included. The text is trimmed, and a bracketed line is a
  // header even with text after it, becoming the section of the lines below. number counts from 1,
  // but LineOf gives a zero-based index, so Component, numbered 7, is at 6.
  const std::vector<SectionLine> lines = SectionLines(file);
  ASSERT_EQ(lines.size(), 7u);
  struct Expected {
    const char* text;
    bool header;
    const char* section;
    bool hasEquals;
    const char* keyword;
    const char* value;
  } expected[] = {
      {"Language=Delphi 7", false, "", true, "LANGUAGE", "Delphi 7"},
      {"", false, "", false, "", ""},
      {"[Delete]", true, "[Delete]", false, "", ""},
      {"plain line", false, "[Delete]", false, "", ""},
      {"file = Old*.dcu", false, "[Delete]", true, "FILE", "Old*.dcu"},
      {"[REGISTER] x", true, "[REGISTER] x", false, "", ""},
      {"Component=Norvik", false, "[REGISTER] x", true, "COMPONENT", "Norvik"},
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(lines[i].number, i + 1);
    EXPECT_EQ(lines[i].text, expected[i].text);
    EXPECT_EQ(lines[i].header, expected[i].header);
    EXPECT_EQ(lines[i].section, expected[i].section);
    EXPECT_EQ(lines[i].hasEquals, expected[i].hasEquals);
    EXPECT_EQ(lines[i].entry.keyword, expected[i].keyword);
    EXPECT_EQ(lines[i].entry.value, expected[i].value);
  }
  EXPECT_EQ(file.LineOf("language"), std::optional<size_t>(0));
  EXPECT_EQ(file.LineOf("Component"), std::optional<size_t>(6));
  EXPECT_EQ(file.LineOf("DocType"), std::nullopt);
}
