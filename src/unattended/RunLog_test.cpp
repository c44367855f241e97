#include "RunLog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <regex>

#include "TestSupport.h"

namespace {

// The lines of a log with their time stamps checked and cut off.
std::vector<std::string> Texts(const std::string& log) {
  std::vector<std::string> texts;
  static const std::regex line("(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) ([^\r\n]*)\r\n");
  std::string rest = log;
  std::smatch match;
  while (std::regex_search(rest, match, line, std::regex_constants::match_continuous)) {
    texts.push_back(match[2]);
    rest = match.suffix();
  }
  EXPECT_EQ(rest, "") << "not a log line";
  return texts;
}

}  // namespace

TEST(RunLog, WritesUtf8FromTheAnsiCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "needs the ANSI code page 1252, this one is " << GetACP();
  TempDir dir;
  RunLog log;
  std::string error;
  ASSERT_TRUE(log.Open(dir / "run.log", &error)) << error;
  log.Line("Copied C:\\Comps\\R\xE9sum\xE9.pas");  // "Résumé" in code page 1252
  EXPECT_EQ(Texts(ReadTextFile(dir / "run.log")),
            std::vector<std::string>{"Copied C:\\Comps\\R\xC3\xA9sum\xC3\xA9.pas"});
}

TEST(RunLog, EachLineIsInTheFileAtOnceAndAppended) {
  TempDir dir;
  ASSERT_TRUE(WriteTextFile(dir / "run.log", "2026-01-01 10:00:00 an earlier run\r\n"));
  RunLog log;
  std::string error;
  ASSERT_TRUE(log.Open(dir / "run.log", &error)) << error;
  log.Line("Start");
  // Read while the log is still open: nothing waits in a buffer of the program.
  EXPECT_EQ(Texts(ReadTextFile(dir / "run.log")), (std::vector<std::string>{"an earlier run", "Start"}));
  log.Line("Finish page:\r\nFirst paragraph\nSecond\r\n");
  EXPECT_EQ(Texts(ReadTextFile(dir / "run.log")),
            (std::vector<std::string>{"an earlier run", "Start", "Finish page:", "First paragraph", "Second"}));
  log.Line("");
  EXPECT_EQ(Texts(ReadTextFile(dir / "run.log")).back(), "");
  EXPECT_FALSE(log.writeFailed());
}

// A log named by the program itself (in the temporary folder, which other programs of the
// session can write) is always a new file: what has its name, a file or a link, is left alone.
TEST(RunLog, ANewLogIsMadeBesideWhatIsThereNeverInIt) {
  TempDir dir;
  ASSERT_TRUE(WriteTextFile(dir / "Norvik Setup.log", "theirs\r\n"));
  ASSERT_TRUE(WriteTextFile(dir / "Norvik Setup (2).log", "theirs too\r\n"));
  RunLog log;
  std::string opened, error;
  ASSERT_TRUE(log.OpenNew(dir / "Norvik Setup.log", &opened, &error)) << error;
  EXPECT_EQ(opened, dir / "Norvik Setup (3).log");
  log.Line("Start");
  EXPECT_EQ(Texts(ReadTextFile(opened)), std::vector<std::string>{"Start"});
  EXPECT_EQ(ReadTextFile(dir / "Norvik Setup.log"), "theirs\r\n");
  EXPECT_EQ(ReadTextFile(dir / "Norvik Setup (2).log"), "theirs too\r\n");

  RunLog fresh;
  ASSERT_TRUE(fresh.OpenNew(dir / "Other.log", &opened, &error)) << error;
  EXPECT_EQ(opened, dir / "Other.log");
}

// A link planted in the log's place points at a file elsewhere: it is not followed.
TEST(RunLog, ALinkInTheNewLogsPlaceIsNotFollowed) {
  TempDir dir;
  std::string opened, error;
  ASSERT_TRUE(WriteTextFile(dir / "elsewhere.txt", "kept\r\n"));
  if (!MakeFileLink(dir / "Linked Setup.log", dir / "elsewhere.txt")) GTEST_SKIP() << "no link could be made here";
  RunLog linked;
  ASSERT_TRUE(linked.OpenNew(dir / "Linked Setup.log", &opened, &error)) << error;
  EXPECT_EQ(opened, dir / "Linked Setup (2).log");
  linked.Line("Start");
  EXPECT_EQ(ReadTextFile(dir / "elsewhere.txt"), "kept\r\n");
}

TEST(RunLog, ALogThatCannotBeOpenedSaysSoOnceAndWritesNothing) {
  TempDir dir;
  RunLog log;
  std::string error;
  EXPECT_FALSE(log.Open(dir / "no such folder\\run.log", &error));
  EXPECT_EQ(error.rfind("Cannot open log file \"" + (dir / "no such folder\\run.log") + "\". ", 0), 0u) << error;
  EXPECT_FALSE(log.fileOpen());
  log.Line("goes nowhere");  // and does not fail
  EXPECT_FALSE(DirectoryExists(dir / "no such folder"));
}

TEST(RunLog, MirrorThatIsNoConsoleGetsTheSameUtf8Lines) {
  if (GetACP() != 1252) GTEST_SKIP() << "needs the ANSI code page 1252, this one is " << GetACP();
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  UniqueFile reader(read);
  RunLog log;  // no file: the console alone
  log.MirrorTo(UniqueFile(write));
  log.Line("Caf\xE9");
  char buffer[256];
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(reader.get(), buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(Texts(std::string(buffer, got)), std::vector<std::string>{"Caf\xC3\xA9"});
}

namespace {

// Starts this test binary again for the one test, with variable set, and returns its exit code.
DWORD RunThisTestAgain(const char* variable, DWORD creationFlags) {
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  std::string command =
      std::string("\"") + program + "\" --gtest_filter=RunLog.AProgramWithoutAConsoleWritesToItsParentsConsole";
  SetEnvironmentVariableA(variable, "1");
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  BOOL started =
      CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, creationFlags, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableA(variable, nullptr);
  if (!started) return 1000;
  UniqueKernelHandle child(process.hProcess);
  UniqueKernelHandle thread(process.hThread);
  if (WaitForSingleObject(child.get(), 30000) != WAIT_OBJECT_0) return 1001;
  DWORD exitCode = 1002;
  GetExitCodeProcess(child.get(), &exitCode);
  return exitCode;
}

bool Given(const char* variable) {
  char value[8];
  return GetEnvironmentVariableA(variable, value, sizeof value) != 0;
}

}  // namespace

// Three processes, so that the test runner's own console stays as it is: the test starts a
// "console owner" with a fresh console, which starts a "writer" without any; the writer attaches
// to the owner's console and logs a line, and the owner finds it on its screen.
TEST(RunLog, AProgramWithoutAConsoleWritesToItsParentsConsole) {
  if (Given("RUNLOG_CONSOLE_WRITER")) {
    RunLog log;
    ASSERT_TRUE(log.AttachParentConsole());
    log.Line("from the writer \xE9");
    return;
  }
  if (Given("RUNLOG_CONSOLE_OWNER")) {
    ASSERT_EQ(RunThisTestAgain("RUNLOG_CONSOLE_WRITER", DETACHED_PROCESS), 0u);
    UniqueFile screen(CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(screen.valid());
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(screen.get(), &info));
    std::wstring text(static_cast<size_t>(info.dwSize.X) * info.dwSize.Y, L' ');
    DWORD read = 0;
    ASSERT_TRUE(ReadConsoleOutputCharacterW(screen.get(), text.data(), static_cast<DWORD>(text.size()), COORD{0, 0}, &read));
    ASSERT_NE(text.find(L" from the writer \u00E9"), std::wstring::npos);
    return;
  }
  if (GetACP() != 1252) GTEST_SKIP() << "needs the ANSI code page 1252, this one is " << GetACP();
  EXPECT_EQ(RunThisTestAgain("RUNLOG_CONSOLE_OWNER", CREATE_NEW_CONSOLE), 0u);
}
