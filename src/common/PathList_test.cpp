/*
 * Tests the path-list helpers through tables: the text before and after the first separator, the
 * 1000-character cap of TextAfter, splitting into trimmed pieces in both 8-bit and UTF-16 form,
 * joining without empty items, and adding a backslash only where one is missing.
 */
#include "PathList.h"

#include <gtest/gtest.h>

using Items = std::vector<std::string>;

TEST(PathList, TextBeforeAndAfterTheFirstSeparator) {
  struct Case {
    const char* text;
    const char* separator;
    const char* before;
    const char* after;
  } cases[] = {
      {"Delphi 7", " ", "Delphi", "7"},
      {"Delphi  7", " ", "Delphi", "7"},         // two blanks: the same as one
      {" Delphi 7", " ", "", "Delphi 7"},        // a leading blank is the first one
      {"Delphi7", " ", "Delphi7", ""},           // no separator: whole text, nothing after
      {" Delphi7 ", "=", " Delphi7 ", ""},       // untrimmed when the separator is missing
      {"a.bpl Comps !! x", " !!", "a.bpl Comps", "x"},
      {"key = v = w ", "=", "key", "v = w"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " | " + c.separator);
    EXPECT_EQ(TextBefore(c.text, c.separator), c.before);
    EXPECT_EQ(TextAfter(c.text, c.separator), c.after);
  }
}

TEST(PathList, TextAfterKeepsAtMostAThousandCharacters) {
  std::string value = "x " + std::string(1200, 'v');
  // The 1200 characters after the blank are cut to their first 1000.
  EXPECT_EQ(TextAfter(value, " "), std::string(1000, 'v'));
  // Cut first, trimmed afterwards: blanks at the cut disappear.
  std::string padded = "x " + std::string(999, 'v') + "  tail";
  // The cut keeps 999 "v" and one blank; the trim then takes the blank, and "tail" lies beyond the
  // cut.
  EXPECT_EQ(TextAfter(padded, " "), std::string(999, 'v'));
}

TEST(PathList, SplitKeepsEveryPieceTrimmed) {
  struct Case {
    const char* text;
    Items items;
  } cases[] = {
      {"a;b", {"a", "b"}},
      {"a;;b;", {"a", "", "b", ""}},
      {"", {""}},
      {" a ; \t;b;", {"a", "", "b", ""}},
      {"Pelmora;;Extra;", {"Pelmora", "", "Extra", ""}},
      {";", {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitPathList(c.text), c.items);
    // The UTF-16 form cuts alike.
    std::vector<std::wstring> wide;
    // The expected UTF-16 items widen each character of the ASCII table, so both forms must split
    // identically.
    for (const std::string& item : c.items) wide.push_back(std::wstring(item.begin(), item.end()));
    const std::string text = c.text;
    EXPECT_EQ(SplitWidePathList(std::wstring(text.begin(), text.end())), wide);
  }
  // Letters outside ASCII survive the wide split; only the blanks around each entry go.
  EXPECT_EQ(SplitWidePathList(std::wstring(L" C:\\\u0141ukasz ;D:\\\u9879\u76EE")),
            (std::vector<std::wstring>{L"C:\\\u0141ukasz", L"D:\\\u9879\u76EE"}));
}

TEST(PathList, JoinDropsEmptyItems) {
  EXPECT_EQ(JoinPathList({"a", "", "b", ""}), "a;b");
  EXPECT_EQ(JoinPathList({"", ""}), "");
  EXPECT_EQ(JoinPathList({}), "");
  // A split followed by a join drops the blank and empty entries.
  EXPECT_EQ(JoinPathList(SplitPathList(" a ; ;b;")), "a;b");
  EXPECT_EQ(JoinWidePathList(SplitWidePathList(std::wstring(L" \u0141 ; ;b;"))), L"\u0141;b");
}

TEST(PathList, AddBackslashOnlyWhereOneIsMissing) {
  // An empty text stays empty rather than becoming a bare "\".
  EXPECT_EQ(AddBackslash(""), "");
  EXPECT_EQ(AddBackslash("C:\\X\\"), "C:\\X\\");
  EXPECT_EQ(AddBackslash("C:\\X"), "C:\\X\\");
}
