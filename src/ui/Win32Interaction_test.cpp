#include "Win32Interaction.h"

#include <gtest/gtest.h>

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
