/*
 * Tests line splitting and joining, reading a whole file under a limit, and the write that
 * replaces a file by moving a temporary over it. Each test works in its own TempDir scratch
 * folder. Each write test ends by listing that folder, which shows that no temporary was left
 * behind.
 */
#include "TextFile.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "TestSupport.h"
#include "UniqueHandle.h"

namespace {

TEST(SplitLines, OneRuleForEveryLineEnd) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\rtwo\nthree", {"one", "two", "three"}},
      {"one\n\rtwo", {"one", "", "two"}},
      {"\r\n\r\n", {"", ""}},
      {"  kept as written  \r\n", {"  kept as written  "}},
  };
  for (const Case& c : cases) {
    // One loop runs every case, so SCOPED_TRACE labels each failure with the input text.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitLines(c.text), c.lines);
  }
  // Joining does not undo splitting exactly: the three lines come back with a CR LF after the last
  // one too.
  EXPECT_EQ(JoinLines({"one", "", "two"}), "one\r\n\r\ntwo\r\n");
}

TEST(ReadWholeFile, ReadsEveryByteAndRefusesMissingAndOversizedFiles) {
  TempDir temp;
  const std::string file = temp / "text.txt";
  // 200000 bytes span several 64 KiB reads. The zero byte at 100 shows that bytes are copied by
  // count, not as a C string.
  std::string text(200000, 'x');
  text[100] = '\0';
  ASSERT_TRUE(WriteTextFile(file, text));
  // Prefilled so that the equality check proves the read replaced the string rather than appending
  // to it.
  std::string content = "left over";
  std::string error;
  ASSERT_TRUE(ReadWholeFile(file, &content, &error));
  EXPECT_EQ(content, text);

  // One byte under the file's size fails at the up-front size check and leaves content empty. The
  // exact size then succeeds, because the limit is inclusive.
  EXPECT_FALSE(ReadWholeFile(file, &content, &error, 199999));
  EXPECT_EQ(error, "File \"" + file + "\" is too large: more than 199999 bytes.");
  EXPECT_TRUE(content.empty());
  EXPECT_TRUE(ReadWholeFile(file, &content, &error, 200000));

  EXPECT_FALSE(ReadWholeFile(temp / "missing.txt", &content, &error));
  // rfind at position 0 tests that error starts with the prefix. The system's reason after it is
  // not compared.
  EXPECT_EQ(error.rfind("Cannot open file \"" + (temp / "missing.txt") + "\". ", 0), 0u) << error;
}

TEST(WriteFileSafely, ReplacesTheFileWholeAndKeepsItsHiddenAttribute) {
  TempDir temp;
  const std::string file = temp / "d7.ohl";
  ASSERT_TRUE(WriteTextFile(file, "a much longer old content\r\n"));
  // Hidden alone replaces the file's attributes, and the rewrite must carry it over to the
  // moved-in file.
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(WriteFileSafely(file, "new\r\n"));
  EXPECT_EQ(ReadTextFile(file), "new\r\n");
  EXPECT_TRUE(GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  // Only the target remains, because the temporary was moved over it, not copied.
  EXPECT_EQ(FolderNames(temp.path()), std::vector<std::string>{"d7.ohl"});

  // A new, empty file covers both a missing original and the skipped WriteFile for empty content.
  EXPECT_TRUE(WriteFileSafely(temp / "new.txt", ""));
  EXPECT_EQ(ReadTextFile(temp / "new.txt"), "");
}

// A write that cannot finish leaves the old file byte for byte and no temporary file behind.
TEST(WriteFileSafely, AFailedWriteLeavesTheOriginal) {
  TempDir temp;
  const std::string file = temp / "d7.cfg";
  const std::string old = "old\r\ncontent\n";
  ASSERT_TRUE(WriteTextFile(file, old));
  std::string error;

  // Read-only is refused before any temporary exists. The attribute is cleared afterwards so that
  // the next cases reach the file.
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(WriteFileSafely(file, "new", &error));
  EXPECT_EQ(error.rfind("Cannot write file \"" + file + "\". ", 0), 0u) << error;
  SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);

  {
    // Another program holds the file open without letting it be replaced.
    UniqueFile held(CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    // The held handle shares only reading, so the move over the file fails after the temporary was
    // written. This exercises the cleanup of the temporary.
    ASSERT_TRUE(held);
    EXPECT_FALSE(WriteFileSafely(file, "new", &error));
  }
  // A missing folder makes creating the temporary itself fail.
  EXPECT_FALSE(WriteFileSafely(temp / "no such folder\\x.txt", "new", &error));

  EXPECT_EQ(ReadTextFile(file), old);
  EXPECT_EQ(FolderNames(temp.path()), std::vector<std::string>{"d7.cfg"});
}

// A write killed before its swap leaves its unfinished copy; the next write or a discard takes it.
TEST(WriteFileSafely, AnUnfinishedCopyOfAnEarlierWriteIsTakenAway) {
  TempDir temp;
  const std::string file = temp / "d7.ohl";
  ASSERT_TRUE(WriteTextFile(file, "old"));
  ASSERT_TRUE(WriteTextFile(file + kUnfinishedWriteSuffix, "half"));
  // A read-only leftover checks that the discard clears the attribute before deleting.
  SetFileAttributesA((file + kUnfinishedWriteSuffix).c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(WriteFileSafely(file, "new"));
  EXPECT_EQ(ReadTextFile(file), "new");
  EXPECT_EQ(FolderNames(temp.path()), std::vector<std::string>{"d7.ohl"});

  ASSERT_TRUE(WriteTextFile(file + kUnfinishedWriteSuffix, "half"));
  // DiscardUnfinishedWrite removes only the leftover, and the real file's content stays as
  // written.
  DiscardUnfinishedWrite(file);
  EXPECT_EQ(FolderNames(temp.path()), std::vector<std::string>{"d7.ohl"});
  EXPECT_EQ(ReadTextFile(file), "new");
}

}  // namespace
