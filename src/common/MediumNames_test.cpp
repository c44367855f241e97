/*
 * Tests the medium-name checks: names with look-alike separators, real separators or letters
 * missing from the code page are refused, plain names convert unchanged, refused names display
 * with "?", and LiesBelow is judged on resolved paths, including "..", "." and "/" steps.
 */
#include "MediumNames.h"

#include <gtest/gtest.h>

#include "AnsiText.h"

TEST(MediumNames, NamesTheCodePageCannotHoldExactlyAreRefused) {
  struct Case {
    const wchar_t* name;
    const char* why;
  } refused[] = {
      {L"a\xFF0F" L"b.pas", "fullwidth solidus, best fit \"/\""},
      {L"a\xFF3C" L"b.pas", "fullwidth reverse solidus, best fit \"\\\""},
      {L"a\x2215" L"b.pas", "division slash"},
      {L"\x4E00\x4E8C.pas", "no such letters in a European code page either"},
      {L"a/b.pas", "separator"},
      {L"a\\b.pas", "separator"},
      {L"c:b.pas", "drive or stream"},
      {L"", "empty"},
  };
  // The look-alike and letter cases assume a European code page, so the test is skipped under the
  // two code pages named here.
  if (GetACP() == 932 || GetACP() == 936) GTEST_SKIP() << "the table assumes a European code page";
  for (const Case& c : refused) {
    SCOPED_TRACE(c.why);
    EXPECT_FALSE(ExactAnsiName(c.name).has_value());
  }
}

TEST(MediumNames, NamesOfTheCodePageComeBackUnchanged) {
  EXPECT_EQ(ExactAnsiName(L"Unit1.pas"), std::optional<std::string>("Unit1.pas"));
  EXPECT_EQ(ExactAnsiName(L"My Grid (v2).dcu"), std::optional<std::string>("My Grid (v2).dcu"));
  // Placed after the two plain-ASCII checks so that those still run under a UTF-8 code page.
  if (GetACP() == CP_UTF8) GTEST_SKIP();
  // A letter of whatever the code page is: byte 0xE9 and back.
  std::string ansi = "Caf\xE9.pas";
  EXPECT_EQ(ExactAnsiName(AnsiToWide(ansi)), std::optional<std::string>(ansi));
}

TEST(MediumNames, RefusedNamesAreShownWithQuestionMarks) {
  // Without best fit, the fullwidth solidus becomes the code page's default character instead of
  // "/".
  EXPECT_EQ(DisplayAnsiName(L"a\xFF0F" L"b.pas"), "a?b.pas");
  EXPECT_EQ(DisplayAnsiName(L"Unit1.pas"), "Unit1.pas");
}

TEST(MediumNames, LiesBelowComparesTheResolvedPaths) {
  struct Case {
    const char* path;
    const char* folder;
    bool below;
  } cases[] = {
      {"C:\\Target\\a.pas", "C:\\Target", true},
      {"C:\\Target\\sub\\a.pas", "C:\\Target\\", true},
      {"c:\\TARGET\\a.pas", "C:\\Target", true},
      {"C:\\Target\\sub\\..\\a.pas", "C:\\Target", true},
      {"C:\\Target\\..\\a.pas", "C:\\Target", false},
      {"C:\\Target\\sub\\..\\..\\a.pas", "C:\\Target", false},
      {"C:\\Target\\.\\..\\Other\\a.pas", "C:\\Target", false},
      {"C:\\Target/../a.pas", "C:\\Target", false},
      {"C:\\TargetX\\a.pas", "C:\\Target", false},  // a sibling that starts alike
      {"C:\\Target", "C:\\Target", false},          // the folder itself
      {"C:\\Target\\", "C:\\Target", false},
      {"C:\\a.pas", "C:\\", true},
      {"", "C:\\Target", false},
      {"C:\\Target\\a.pas", "", false},
  };
  // "C:\" stays the root after its trailing "\" is stripped and put back; an empty path or folder
  // cannot be resolved and is never below.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " below " + c.folder);
    EXPECT_EQ(LiesBelow(c.path, c.folder), c.below);
  }
}
