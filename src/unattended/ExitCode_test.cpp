#include "ExitCode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

TEST(ExitCode, EveryCodeHasItsOwnLine) {
  std::set<std::string> texts;
  for (int value = 0; value < kExitCodeCount; ++value) {
    std::string text = ExitCodeText(static_cast<ExitCode>(value));
    EXPECT_NE(text, "unknown exit code") << value;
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
  for (int value = 0; value < kExitCodeCount; ++value) {
    std::string row = "| " + std::to_string(value) + " | " + ExitCodeText(static_cast<ExitCode>(value)) + " |";
    EXPECT_NE(text.str().find(row), std::string::npos) << "missing row: " << row;
  }
}
