#include "Win32Interaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TestSupport.h"

namespace {

// Plays the user of the shell's folder chooser from a thread timer, which fires inside the
// chooser's and the message boxes' own loops.
struct ChooserUser {
  std::string typed;         // put into the edit box before "OK"; empty: "OK" as it is
  const char* answer = "";   // the button pressed in the question box
  std::string question;      // the question that was asked
  std::string shown;         // "OK" only once the edit box shows this (the chooser selects late)
  int ticks = 0;
  bool typedDone = false;
  bool newFolderButton = false;  // the chooser showed its "Make New Folder" button
};
ChooserUser* user;

std::string TextOf(HWND window) {
  char text[1024] = {};
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

HWND VisibleDialog(const char* caption) {
  HWND dialog = FindWindowA("#32770", caption);
  return dialog && IsWindowVisible(dialog) ? dialog : nullptr;
}

void PressButton(HWND dialog, const char* text) {
  std::string wanted = text;
  EnumChildWindows(dialog, [](HWND child, LPARAM data) CALLBACK -> BOOL {
    std::string caption = TextOf(child);
    std::string plain;
    for (char c : caption)
      if (c != '&') plain += c;
    if (plain == *reinterpret_cast<std::string*>(data)) {
      PostMessageA(child, BM_CLICK, 0, 0);
      return FALSE;
    }
    return TRUE;
  }, reinterpret_cast<LPARAM>(&wanted));
}

void CALLBACK PlayUser(HWND, UINT, UINT_PTR, DWORD) {
  if (HWND question = VisibleDialog("Confirm")) {
    user->question = TextOf(GetDlgItem(question, 0xFFFF));
    PressButton(question, user->answer);
    return;
  }
  HWND chooser = FindWindowA("#32770", nullptr);
  if (!chooser || !IsWindowVisible(chooser) || user->typedDone) return;
  EnumChildWindows(chooser, [](HWND child, LPARAM) CALLBACK -> BOOL {
    std::string plain;
    for (char c : TextOf(child))
      if (c != '&') plain += c;
    if (plain == "Make New Folder" && IsWindowVisible(child)) user->newFolderButton = true;
    return TRUE;
  }, 0);
  HWND edit = nullptr;
  EnumChildWindows(chooser, [](HWND child, LPARAM data) CALLBACK -> BOOL {
    char className[32] = {};
    GetClassNameA(child, className, sizeof(className));
    if (lstrcmpiA(className, "Edit") != 0) return TRUE;
    *reinterpret_cast<HWND*>(data) = child;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&edit));
  // The chooser selects its start folder late, later still on a loaded machine: up to 30 s.
  if (!user->shown.empty() && TextOf(edit) != user->shown && ++user->ticks < 200) return;
  if (!user->typed.empty()) SetWindowTextA(edit, user->typed.c_str());
  user->typedDone = true;
  PostMessageA(chooser, WM_COMMAND, IDOK, 0);
}

std::optional<std::string> Choose(ChooserUser& played, const std::string& start, bool makesFolders = true) {
  user = &played;
  UINT_PTR timer = SetTimer(nullptr, 0, 150, PlayUser);
  Win32Interaction interaction(GetModuleHandleA(nullptr), 96);
  interaction.AllowNewFolders(makesFolders);
  std::optional<std::string> folder = interaction.ChooseFolder(start);
  KillTimer(nullptr, timer);
  return folder;
}

}  // namespace

TEST(Win32Interaction, MessageBoxFlagsAndAnswers) {
  EXPECT_EQ(MessageBoxFlags(MessageIcon::Warning, MessageButtons::YesNo), UINT(MB_YESNO | MB_ICONWARNING));
  EXPECT_EQ(MessageBoxFlags(MessageIcon::Information, MessageButtons::Ok), UINT(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(MessageBoxFlags(MessageIcon::Error, MessageButtons::OkCancel), UINT(MB_OKCANCEL | MB_ICONERROR));
  EXPECT_EQ(MessageBoxFlags(MessageIcon::None, MessageButtons::Ok), UINT(MB_OK));
  EXPECT_EQ(AnswerOf(IDYES, MessageButtons::YesNo), MessageAnswer::Yes);
  EXPECT_EQ(AnswerOf(IDNO, MessageButtons::YesNo), MessageAnswer::No);
  EXPECT_EQ(AnswerOf(IDCANCEL, MessageButtons::OkCancel), MessageAnswer::Cancel);
  EXPECT_EQ(AnswerOf(IDOK, MessageButtons::Ok), MessageAnswer::Ok);
  // A box that could not be shown (result 0) never counts as consent.
  EXPECT_EQ(AnswerOf(0, MessageButtons::YesNo), MessageAnswer::No);
  EXPECT_EQ(AnswerOf(0, MessageButtons::OkCancel), MessageAnswer::Cancel);
}

TEST(Win32Interaction, TypedFolderNames) {
  struct Case {
    const char* typed;
    const char* base;
    const char* folder;
  } cases[] = {
      {"C:\\New\\Folder", "D:\\Other", "C:\\New\\Folder"},
      {"  C:\\Padded  ", "", "C:\\Padded"},
      {"Sub\\Dir", "D:\\Base", "D:\\Base\\Sub\\Dir"},
      {"Sub", "D:\\Base\\", "D:\\Base\\Sub"},
      {"\\From\\Root", "D:\\Base", "D:\\From\\Root"},
      {"\\\\server\\share\\x", "D:\\Base", "\\\\server\\share\\x"},
      {"Relative", "", ""},
      {"   ", "D:\\Base", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(TypedFolder(c.typed, c.base), c.folder);
  }
}

TEST(Win32Interaction, FolderPathsForTheChooser) {
  struct Case {
    const char* path;
    const char* normal;
  } cases[] = {
      {"C:\\Program Files\\Borland\\Delphi7\\\\Norvik", "C:\\Program Files\\Borland\\Delphi7\\Norvik"},
      {"C:\\Tools\\", "C:\\Tools"},
      {"C:\\", "C:\\"},
      {"C:\\\\x\\\\\\y", "C:\\x\\y"},
      {"\\\\server\\share\\\\dir", "\\\\server\\share\\dir"},
      {"Relative\\\\Sub\\", "Relative\\Sub"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(NormalFolderPath(c.path), c.normal);
  }
}

TEST(Win32Interaction, FindsTopLevelWindowsIgnoringCase) {
  HWND window = CreateWindowExA(0, "STATIC", "Norvik Window Probe", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(window);
  Win32Interaction interaction(GetModuleHandleA(nullptr), 96);
  EXPECT_TRUE(interaction.TopLevelWindowExists("Norvik Window Probe"));
  EXPECT_TRUE(interaction.TopLevelWindowExists("NORVIK window probe"));
  EXPECT_FALSE(interaction.TopLevelWindowExists("Norvik Window"));
  DestroyWindow(window);
  EXPECT_FALSE(interaction.TopLevelWindowExists("Norvik Window Probe"));
}

// The IDE's main window is known by its class: its title changes with a start option.
TEST(Win32Interaction, FindsTopLevelWindowsByClassWhateverTheirTitle) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "NorvikProbeBuilder";
  ASSERT_TRUE(RegisterClassA(&windowClass));
  HWND window = CreateWindowExA(0, "NorvikProbeBuilder", "Any caption at all", WS_OVERLAPPED, 0, 0, 50, 50, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(window);
  Win32Interaction interaction(GetModuleHandleA(nullptr), 96);
  EXPECT_TRUE(interaction.WindowOfClassExists("NorvikProbeBuilder"));
  EXPECT_FALSE(interaction.WindowOfClassExists("NorvikProbe"));
  EXPECT_FALSE(interaction.WindowOfClassExists("Any caption at all"));  // a title is no class
  DestroyWindow(window);
  EXPECT_FALSE(interaction.WindowOfClassExists("NorvikProbeBuilder"));
  UnregisterClassA("NorvikProbeBuilder", GetModuleHandleA(nullptr));
}

TEST(Win32Interaction, BareProgramNamesAreTakenFromTheWindowsDirectory) {
  char windows[MAX_PATH];
  UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(FullProgramPath("notepad.exe"), std::string(windows, length) + "\\notepad.exe");
  EXPECT_EQ(FullProgramPath("C:\\Tools\\viewer.exe"), "C:\\Tools\\viewer.exe");
  EXPECT_EQ(FullProgramPath("D:viewer.exe"), "D:viewer.exe");
}

TEST(Win32Interaction, RequestEndLeavesAQuitForTheLoop) {
  Win32Interaction interaction(GetModuleHandleA(nullptr), 96);
  EXPECT_FALSE(interaction.endRequested());
  interaction.RequestEnd();
  EXPECT_TRUE(interaction.endRequested());
  MSG message;
  bool quit = false;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    if (message.message == WM_QUIT) quit = true;
  EXPECT_TRUE(quit);
}

TEST(Win32Interaction, FolderChooserStartsAtTheFolderAndCreatesATypedOne) {
  TempDir temp;
  std::string start = temp.path() + "\\Start";
  ASSERT_TRUE(CreateDirectoryA(start.c_str(), nullptr));

  ChooserUser asIs;  // "OK" as it is: the start folder, even written with a doubled backslash
  asIs.shown = "Start";
  EXPECT_EQ(Choose(asIs, temp.path() + "\\\\Start"), start);
  EXPECT_TRUE(asIs.newFolderButton);

  ChooserUser creates;
  creates.typed = temp.path() + "\\New\\Deeper";
  creates.answer = "Yes";
  EXPECT_EQ(Choose(creates, start), creates.typed);
  EXPECT_TRUE(DirectoryExists(creates.typed));
  EXPECT_NE(creates.question.find(creates.typed), std::string::npos) << creates.question;

  ChooserUser declines;  // "No" keeps the chooser open; the timer then presses "OK" no more
  declines.typed = temp.path() + "\\Refused";
  declines.answer = "No";
  user = &declines;
  UINT_PTR closer = SetTimer(nullptr, 0, 1500, [](HWND, UINT, UINT_PTR, DWORD) CALLBACK {
    if (HWND chooser = FindWindowA("#32770", nullptr)) PostMessageA(chooser, WM_COMMAND, IDCANCEL, 0);
  });
  std::optional<std::string> refused = Choose(declines, start);
  KillTimer(nullptr, closer);
  EXPECT_FALSE(refused.has_value());
  EXPECT_FALSE(DirectoryExists(declines.typed));
  EXPECT_FALSE(declines.question.empty());
}

// A preview changes nothing, the folders it is shown included: the chooser offers no button to
// make one, and a typed folder that is not there is taken as it is, to be made by the real run.
TEST(Win32Interaction, AChooserThatMakesNoFoldersTakesATypedOneAsItIs) {
  TempDir temp;
  std::string start = temp.path() + "\\Start";
  ASSERT_TRUE(CreateDirectoryA(start.c_str(), nullptr));
  ChooserUser typed;
  typed.typed = temp.path() + "\\New\\Deeper";
  typed.answer = "Yes";
  EXPECT_EQ(Choose(typed, start, false), typed.typed);
  EXPECT_FALSE(DirectoryExists(temp.path() + "\\New"));
  EXPECT_EQ(typed.question, "");
  EXPECT_FALSE(typed.newFolderButton);
}
