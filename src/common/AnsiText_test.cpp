/*
 * Checks the ANSI text helpers against fixed cases: only a to z fold, trimming stops above code
 * 32, the searches ignore case, parsing takes nothing but whole numbers in range, and plain text
 * converts both ways unchanged.
 */
#include "AnsiText.h"

#include <gtest/gtest.h>

TEST(AnsiText, FoldsOnlyTheLettersAToZ) {
  EXPECT_EQ(UpperAscii("Delphi 7 \xE4z"), "DELPHI 7 \xE4Z");
  EXPECT_EQ(LowerAscii("C:\\IDE\\X.BPL"), "c:\\ide\\x.bpl");
  EXPECT_TRUE(SameTextAscii("Data Controls", "DATA CONTROLS"));
  // Bytes above 127 never fold, whatever letters the code page makes of them.
  EXPECT_FALSE(SameTextAscii("\xC4", "\xE4"));
  // UTF-16 text the same way: a character the code page lacks is no look-alike of another.
  EXPECT_TRUE(SameTextAscii(L"c:\\users\\\u0141ukasz", L"C:\\Users\\\u0141UKASZ"));
  EXPECT_FALSE(SameTextAscii(L"\u0141ukasz", L"Lukasz"));
  EXPECT_FALSE(SameTextAscii(L"\u0142", L"\u0141"));
}

TEST(AnsiText, TrimRemovesControlCharactersAndBlanksAtBothEnds) {
  EXPECT_EQ(Trim(" \t\r\n a b \x01\x1f "), "a b");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");  // 160 is not a control character
  EXPECT_EQ(Trim(L" \t\u9879\u76EE \x01"), L"\u9879\u76EE");
  // Both characters lie above code 32, so the wide trim keeps them at the ends.
  EXPECT_EQ(Trim(L"\u00A0x\u3000"), L"\u00A0x\u3000");
}

TEST(AnsiText, FindIgnoresCase) {
  // The match starts at 7, just after the seven characters of "c:\ide\".
  EXPECT_EQ(FindAscii("c:\\ide\\$(delphi)\\Lib", "$(DELPHI)"), 7u);
  EXPECT_EQ(FindAscii("abc", "x"), std::string::npos);
  EXPECT_TRUE(StartsWithAscii("C:\\IDE\\Bin", "c:\\ide\\"));
  EXPECT_TRUE(EndsWithAscii("x.LNK", ".lnk"));
}

TEST(AnsiText, ParseInt32AcceptsWholeSignedNumbersThatFit) {
  struct Case {
    const char* text;
    std::optional<int32_t> expected;
  } cases[] = {
      {"7", 7},           {"2006", 2006},   {"-3", -3},         {"+4", 4},          {"007", 7},
      {"7.0", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"7a", std::nullopt},
      {" 7", std::nullopt},  {"2147483647", 2147483647}, {"2147483648", std::nullopt},
      {"-2147483648", INT32_MIN},
  };
  // SCOPED_TRACE names the text of a failing case; the cases cover leading zeros, a lone sign, a
  // leading blank and both ends of the 32-bit range.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInt32(c.text), c.expected);
  }
}

TEST(AnsiText, ConvertsBetweenCodePageAndUtf16) {
  EXPECT_EQ(AnsiToWide("Norvik"), L"Norvik");
  EXPECT_EQ(WideToAnsi(L"C:\\Program Files"), "C:\\Program Files");
  // Empty text comes back empty each way without a call to the Windows conversion.
  EXPECT_EQ(WideToAnsi(AnsiToWide("")), "");
}
