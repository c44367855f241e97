/*
 * Tests the answers file. They parse texts with their mix of case, blanks, comments, line endings
 * and the UTF-8 mark. They check the exact one-line errors, including the line number, and that a
 * failed parse leaves the caller's answers untouched. They reject and accept folders through
 * FolderProblem, and refuse short names with a real folder made in a temporary directory. Finally
 * they save, read back and overwrite files, and check that failed writes leave the old file and no
 * temporary file behind.
 */
#include "AnswersFile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "AnsiText.h"
#include "Categories.h"
#include "TestSupport.h"
#include "TextFile.h"

namespace {

// The parse is expected to succeed. On failure the test is marked and default answers come back,
// because ParseAnswers fills them only on success.
Answers Parsed(const std::string& text) {
  Answers answers;
  std::string error;
  EXPECT_TRUE(ParseAnswers(text, "a.ini", &answers, &error)) << error;
  return answers;
}

// An unknown name marks the test as failed and falls back to the first category, so that indexing
// stays in range.
size_t Index(const char* section) {
  for (size_t c = 0; c < kAnswerCategories.size(); ++c)
    if (std::string(kAnswerCategories[c]) == section) return c;
  ADD_FAILURE() << section;
  return 0;
}

}  // namespace

// The sections are the setup's own category folders, in its order.
TEST(AnswersFile, SectionsAreTheSetupCategories) {
  // Ties the file's sections to the setup's own categories. The two tables have to keep the same
  // length and order.
  ASSERT_EQ(kAnswerCategories.size(), kCategories.size());
  for (size_t c = 0; c < kCategories.size(); ++c) EXPECT_STREQ(kAnswerCategories[c], kCategories[c].sourceFolder);
}

TEST(AnswersFile, ReadsEveryKeyIgnoringCaseBlanksAndComments) {
  // Mixes CRLF, a lone LF and a lone CR after the Units folder. The mixed case of section and key
  // names also shows that neither is case-sensitive.
  Answers answers = Parsed(
      "\xEF\xBB\xBF; made by hand\r\n"
      "[setup]\r\n"
      "  Palette = My Components \r\n"
      "ADDON=True\r\n"
      "\r\n"
      "# the units\n"
      "[ Units ]\n"
      "Install=no\n"
      "folder=C:\\Program Files\\Comps\\Units\\\r"
      "[Demos]\r\n"
      "Install=1\r\n"
      "[Source]\r\n"
      "Folder=$(BDSCOMMONDIR)\\Source");
  EXPECT_EQ(answers.palette, std::optional<std::string>("My Components"));
  EXPECT_EQ(answers.addOn, std::optional<bool>(true));
  EXPECT_EQ(answers.categories[Index("Units")].install, std::optional<bool>(false));
  // A trailing backslash on a folder is kept as written.
  EXPECT_EQ(answers.categories[Index("Units")].folder, std::optional<std::string>("C:\\Program Files\\Comps\\Units\\"));
  EXPECT_EQ(answers.categories[Index("Demos")].install, std::optional<bool>(true));
  EXPECT_FALSE(answers.categories[Index("Demos")].folder.has_value());
  EXPECT_EQ(answers.categories[Index("Source")].folder, std::optional<std::string>("$(BDSCOMMONDIR)\\Source"));
  EXPECT_FALSE(answers.categories[Index("Package")].install.has_value());
}

TEST(AnswersFile, AFileWithTheUtf8MarkIsReadAsUtf8) {
  // The expected single bytes are those of code page 1252, so on any other page the conversion
  // would give other text.
  if (GetACP() != 1252) GTEST_SKIP() << "needs the ANSI code page 1252, this one is " << GetACP();
  EXPECT_EQ(Parsed("\xEF\xBB\xBF[Doc]\r\nFolder=C:\\R\xC3\xA9sum\xC3\xA9\r\n").categories[Index("Doc")].folder,
            std::optional<std::string>("C:\\R\xE9sum\xE9"));
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"no UTF-8", "\xEF\xBB\xBF[Doc]\r\nFolder=C:\\R\xE9sum\xE9\r\n"},
      {"not in code page 1252", "\xEF\xBB\xBF[Doc]\r\nFolder=C:\\\xE4\xB8\xAD\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answers answers;
    std::string error;
    EXPECT_FALSE(ParseAnswers(c.text, "a.ini", &answers, &error));
    EXPECT_EQ(error, "Answers file \"a.ini\" is marked as UTF-8 but is no valid UTF-8 or holds a character that the "
                     "system's code page lacks; save it in the system's code page.");
  }
}

TEST(AnswersFile, AnEmptyPaletteMeansTheDefaultPage) {
  // An empty value is set but empty, not missing.
  EXPECT_EQ(Parsed("[Setup]\nPalette=\n").palette, std::optional<std::string>(""));
}

TEST(AnswersFile, MalformedFilesNameTheLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"[Setup]\n[Extras]\nA=1", "line 2: unknown section [Extras]; known are [Setup], [Package], [Units], "
                                 "[Include], [Source], [Demos], [Help], [Doc]"},
      {"[Setup]\nPage=Samples", "line 2: unknown key Page in [Setup]; known are Palette and AddOn"},
      {"[Doc]\nPalette=Samples", "line 2: unknown key Palette in [Doc]; known are Install and Folder"},
      {"Palette=Samples", "line 1: \"Palette=Samples\" stands before the first section"},
      {"[Setup\nAddOn=no", "line 1: a section header must end with \"]\": [Setup"},
      {"[Help]\nInstall", "line 2: expected Key=Value or [Section]: Install"},
      {"[Setup]\nAddOn=maybe", "line 2: AddOn must be yes or no, not \"maybe\""},
      {"[Help]\nInstall=", "line 2: Install in [Help] must be yes or no, not \"\""},
      {"[Help]\nInstall=yes\n[help]\ninstall=no", "line 4: key install is given twice in [Help]"},
      {"[Source]\nFolder=$(BDS\\Source", "line 2: Folder in [Source] \"$(BDS\\Source\" starts with no macro name such "
                                        "as $(DELPHI)\\Components"},
      {"[Source]\nFolder=$(BDS)Source", "line 2: Folder in [Source] \"$(BDS)Source\" starts with no macro name such "
                                        "as $(DELPHI)\\Components"},
      {"[Source]\nFolder=$(BDS)\\a|b", "line 2: Folder in [Source] \"$(BDS)\\a|b\" holds the character \"|\", which a "
                                        "path cannot hold"},
      {"[Source]\nFolder=C:\\Comps\\$(Version)", "line 2: Folder in [Source] \"C:\\Comps\\$(Version)\" holds a macro "
                                                 "that does not stand at its start"},
      {"[Source]\nFolder=Comps\\Source", "line 2: Folder in [Source] \"Comps\\Source\" is not an absolute local "
                                         "path such as C:\\Components"},
      {"[Source]\nFolder=\\\\server\\share\\Source", "line 2: Folder in [Source] \"\\\\server\\share\\Source\" is not "
                                                     "an absolute local path such as C:\\Components"},
      {"[Source]\nFolder=C:Source", "line 2: Folder in [Source] \"C:Source\" is not an absolute local path such as "
                                    "C:\\Components"},
      {"[Source]\nFolder=", "line 2: Folder in [Source] \"\" is not an absolute local path such as C:\\Components"},
      {"[Source]\nFolder=C:\\Comps\\a|b", "line 2: Folder in [Source] \"C:\\Comps\\a|b\" holds the character \"|\", "
                                          "which a path cannot hold"},
      {"[Source]\nFolder=C:\\Comps\\D:\\x", "line 2: Folder in [Source] \"C:\\Comps\\D:\\x\" holds the character "
                                            "\":\", which a path cannot hold"},
      // Two entries of the IDE's path lists, the second one relative.
      {"[Units]\nFolder=C:\\Comps;Lib", "line 2: Folder in [Units] \"C:\\Comps;Lib\" holds \";\", which would split "
                                        "it into two folders of the IDE's path lists"},
      {"[Units]\nFolder=$(DELPHI)\\Lib;C:\\x", "line 2: Folder in [Units] \"$(DELPHI)\\Lib;C:\\x\" holds \";\", which "
                                              "would split it into two folders of the IDE's path lists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Answers answers;
    // A sentinel value, so the test can see that a failed parse copies nothing into the answers.
    answers.palette = "unchanged";
    std::string error;
    EXPECT_FALSE(ParseAnswers(c.text, "a.ini", &answers, &error));
    EXPECT_EQ(error, std::string("Answers file \"a.ini\", ") + c.error);
    EXPECT_EQ(answers.palette, std::optional<std::string>("unchanged"));  // nothing taken from a bad file
  }
}

// A folder is taken as the system would take it only when written in its own full form: what
// the system would rewrite ("..", trailing dots or blanks) or turn into a device is refused.
TEST(AnswersFile, FoldersMustBeInTheirOwnFullForm) {
  const std::string notFull = "\" is not written in its own full form (no \".\" or \"..\" parts, trailing dots or "
                              "blanks, device names or short 8.3 names)";
  // Each of these is refused with the same message, whether it stands after a drive or after a
  // macro.
  for (const char* folder : {"C:\\Comps\\..\\Windows", "C:\\Comps\\.\\Lib", "C:\\Comps.\\Lib", "C:\\Comps \\Lib",
                             "C:\\Comps\\NUL", "C:\\Comps\\com1.txt\\Lib", "$(DELPHI)\\..\\..\\Windows",
                             "$(DELPHI)\\Lib.."}) {
    SCOPED_TRACE(folder);
    Answers answers;
    std::string error;
    EXPECT_FALSE(ParseAnswers(std::string("[Doc]\r\nFolder=") + folder, "a.ini", &answers, &error));
    EXPECT_EQ(error, "Answers file \"a.ini\", line 2: Folder in [Doc] \"" + std::string(folder) + notFull);
  }
  // "C:\Console" shows that a name which only starts like a device name is accepted. "$(DELPHI)"
  // alone stands for a root.
  for (const char* folder : {"C:\\Comps\\Lib", "C:\\Comps\\Lib\\", "C:\\", "$(DELPHI)", "$(DELPHI)\\Lib",
                             "C:\\Comps\\My.Lib", "C:\\Console"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(FolderProblem(folder), "");
  }
}

// A short name stands for another folder's long one: the answers must name the folder itself.
TEST(AnswersFile, AShortNameOfAnExistingFolderIsRefused) {
  TempDir dir;
  const std::string longFolder = dir / "Long Folder Name Of Components";
  ASSERT_TRUE(CreateDirectoryA(longFolder.c_str(), nullptr));
  char shortForm[MAX_PATH] = {};
  DWORD length = GetShortPathNameA(longFolder.c_str(), shortForm, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::string shortFolder(shortForm, length);
  // On a volume with 8.3 names turned off, the short form equals the long form, and there would be
  // nothing to test.
  if (SameTextAscii(shortFolder, longFolder)) GTEST_SKIP() << "this file system makes no short names";
  EXPECT_NE(FolderProblem(shortFolder + "\\Lib").find("short 8.3 names"), std::string::npos) << shortFolder;
  EXPECT_EQ(FolderProblem(longFolder + "\\Lib"), "");
  // A folder still to be made has no short name, whatever it looks like.
  EXPECT_EQ(FolderProblem(dir / "NEWFOL~1\\Lib"), "");
  // One file names the folder both ways: each is judged by its own spelling.
  Answers answers;
  std::string error;
  // Both folders are checked with one shared cache. The long spelling passes and the short one
  // fails, so the error names the second section.
  EXPECT_FALSE(ParseAnswers("[Package]\nFolder=" + longFolder + "\\Lib\n[Units]\nFolder=" + shortFolder + "\\Lib\n",
                            "answers.ini", &answers, &error));
  EXPECT_NE(error.find("Folder in [Units]"), std::string::npos) << error;
}

TEST(AnswersFile, WrittenFileReadsBackTheSameChoices) {
  TempDir dir;
  Answers answers;
  answers.palette = "Pelmora Extra";
  answers.addOn = false;
  answers.categories[Index("Package")] = {true, std::string("C:\\Comps\\Package")};
  answers.categories[Index("Help")] = {false, std::nullopt};
  // Raw ANSI bytes in a folder name are written as they are, and read back the same because there
  // is no UTF-8 mark.
  answers.categories[Index("Doc")] = {std::nullopt, std::string("D:\\Docs \xE9t\xE9")};
  std::string error;
  ASSERT_TRUE(SaveAnswers(dir / "answers.ini", answers, &error)) << error;
  // Expected text: sections come in category order, with no section for the categories that have
  // nothing set and CRLF line endings.
  EXPECT_EQ(ReadTextFile(dir / "answers.ini"),
            "; Answers for an unattended installation (/Answers=FILE)\r\n"
            "[Setup]\r\nPalette=Pelmora Extra\r\nAddOn=no\r\n"
            "[Package]\r\nInstall=yes\r\nFolder=C:\\Comps\\Package\r\n"
            "[Help]\r\nInstall=no\r\n"
            "[Doc]\r\nFolder=D:\\Docs \xE9t\xE9\r\n");
  Answers back;
  ASSERT_TRUE(LoadAnswers(dir / "answers.ini", &back, &error)) << error;
  EXPECT_EQ(back.palette, answers.palette);
  EXPECT_EQ(back.addOn, answers.addOn);
  for (size_t c = 0; c < kAnswerCategories.size(); ++c) {
    SCOPED_TRACE(kAnswerCategories[c]);
    EXPECT_EQ(back.categories[c].install, answers.categories[c].install);
    EXPECT_EQ(back.categories[c].folder, answers.categories[c].folder);
  }
  // A second save replaces the file whole and leaves no temporary file beside it.
  answers.palette = "Other";
  ASSERT_TRUE(SaveAnswers(dir / "answers.ini", answers, &error)) << error;
  EXPECT_NE(ReadTextFile(dir / "answers.ini").find("Palette=Other\r\n"), std::string::npos);
  WIN32_FIND_DATAA found;
  int files = 0;
  HANDLE find = FindFirstFileA((dir / "*").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  // "." and ".." count as folders, so only real files are counted. The one expected is the answers
  // file, which shows the temporary file was removed.
  do files += (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
  while (FindNextFileA(find, &found));
  FindClose(find);
  EXPECT_EQ(files, 1);
}

TEST(AnswersFile, LoadingAMissingOrBadFileSaysWhich) {
  TempDir dir;
  Answers answers;
  std::string error;
  EXPECT_FALSE(LoadAnswers(dir / "none.ini", &answers, &error));
  EXPECT_EQ(error, "Answers file \"" + (dir / "none.ini") + "\" does not exist.");
  EXPECT_FALSE(LoadAnswers(dir.path(), &answers, &error));
  EXPECT_EQ(error, "Answers file \"" + dir.path() + "\" is a folder.");
  ASSERT_TRUE(WriteTextFile(dir / "bad.ini", "[Units]\r\nFolder=Lib\\Units\r\n"));
  EXPECT_FALSE(LoadAnswers(dir / "bad.ini", &answers, &error));
  EXPECT_EQ(error, "Answers file \"" + (dir / "bad.ini") +
                       "\", line 2: Folder in [Units] \"Lib\\Units\" is not an absolute local path such as "
                       "C:\\Components");
}

TEST(AnswersFile, AFileLockedByAnotherProgramIsUnreadable) {
  TempDir dir;
  ASSERT_TRUE(WriteTextFile(dir / "locked.ini", "[Setup]\r\nAddOn=yes\r\n"));
  // Share mode 0 keeps other opens out while this handle lives, which makes the read fail.
  HANDLE locked = CreateFileA((dir / "locked.ini").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  Answers answers;
  std::string error;
  EXPECT_FALSE(LoadAnswers(dir / "locked.ini", &answers, &error));
  // rfind with position 0 checks that the message starts with the file's prefix followed by the
  // reader's own message.
  EXPECT_EQ(error.rfind("Answers file \"" + (dir / "locked.ini") + "\" cannot be read. Cannot open file", 0), 0u)
      << error;
  CloseHandle(locked);
}

TEST(AnswersFile, AFailedWriteLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir / "answers.ini";
  const std::string old = "[Setup]\r\nPalette=Old\r\n";
  ASSERT_TRUE(WriteTextFile(path, old));
  // A read-only target makes the save fail, and the old content has to survive.
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  Answers answers;
  answers.palette = "New";
  std::string error;
  EXPECT_FALSE(SaveAnswers(path, answers, &error));
  EXPECT_EQ(error.rfind("Cannot write file \"" + path + "\".", 0), 0u) << error;
  EXPECT_EQ(ReadTextFile(path), old);
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  // The temporary file is gone again.
  WIN32_FIND_DATAA found;
  // The name of the temporary file is the target plus kUnfinishedWriteSuffix, and it has to be
  // gone after the failure.
  HANDLE find = FindFirstFileA((path + kUnfinishedWriteSuffix).c_str(), &found);
  EXPECT_EQ(find, INVALID_HANDLE_VALUE);
  if (find != INVALID_HANDLE_VALUE) FindClose(find);

  // The move itself fails where a folder holds the name: the folder stays, the temporary file goes.
  ASSERT_TRUE(CreateDirectoryA((dir / "taken.ini").c_str(), nullptr));
  EXPECT_FALSE(SaveAnswers(dir / "taken.ini", answers, &error));
  EXPECT_EQ(error.rfind("Cannot write file \"" + (dir / "taken.ini") + "\".", 0), 0u) << error;
  EXPECT_TRUE(DirectoryExists(dir / "taken.ini"));
  find = FindFirstFileA((dir / "taken.ini" + kUnfinishedWriteSuffix).c_str(), &found);
  EXPECT_EQ(find, INVALID_HANDLE_VALUE);
  if (find != INVALID_HANDLE_VALUE) FindClose(find);

  // A folder that does not exist: nothing is written at all.
  EXPECT_FALSE(SaveAnswers(dir / "missing\\answers.ini", answers, &error));
  EXPECT_FALSE(FileExists(dir / "missing\\answers.ini"));
}
