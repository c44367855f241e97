/*
 * Checks that every code in kExitCodes has a known text of its own, and that the README named by
 * SETUP_README carries a table row "| n | text |" for each of them.
 */
#include "ExitCode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

TEST(ExitCode, EveryCodeHasItsOwnLine) {
  std::set<std::string> texts;
  for (ExitCode code : kExitCodes) {
    std::string text = ExitCodeText(code);
    EXPECT_NE(text, "unknown exit code") << static_cast<int>(code);
    // insert gives false in second when an equal text is already in the set, so two codes sharing
    // one wording fail here.
    EXPECT_TRUE(texts.insert(text).second) << "twice: " << text;
  }
  EXPECT_EQ(ExitCodeLine(ExitCode::LicenseNotAccepted), "Exit code 3: the licence was not accepted");
}

// The README's table is the texts of the program, row by row.
TEST(ExitCode, ReadmeTableHoldsEveryCode) {
  std::ifstream file("Z:" SETUP_README);
  ASSERT_TRUE(file) << SETUP_README;
  std::stringstream text;
  text << file.rdbuf();
  for (ExitCode code : kExitCodes) {
    std::string row = "| " + std::to_string(static_cast<int>(code)) + " | " + ExitCodeText(code) + " |";
    EXPECT_NE(text.str().find(row), std::string::npos) << "missing row: " << row;
  }
}
