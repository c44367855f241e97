/*
 * Tests the plan window: its text and caption come out exactly as given, Copy puts the whole plan
 * on the clipboard, and a queued Close ends the modal wait.
 */
#include "PlanWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kPlan =
    "Preview of the installation of Norvik for Delphi 7\r\n\r\nFiles and folders\r\n"
    "  + file C:\\Components\\Norvik\\Units\\PelmoraGrid.dcu\r\n";

std::string WindowText(HWND window) {
  // One byte more for the terminator; then the string is cut to the count that was really read.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(window, &text[0], static_cast<int>(text.size()))));
  return text;
}

std::string ClipboardText() {
  std::string text;
  // A marker text that no plan matches, so an unopenable clipboard makes the comparison fail
  // visibly.
  if (!OpenClipboard(nullptr)) return "<clipboard closed>";
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* chars = static_cast<const char*>(GlobalLock(data))) text = chars;
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

}  // namespace

// The whole plan is shown read-only, "Copy" puts all of it on the clipboard, and "Close" ends
// the modal wait.
TEST(PlanWindow, ShowsThePlanCopiesItAndCloses) {
  PlanWindow window(GetModuleHandleA(nullptr), 96);
  ASSERT_TRUE(window.Create("Setup - Preview", kPlan));
  EXPECT_EQ(WindowText(window.text()), kPlan);
  EXPECT_TRUE(GetWindowLongA(window.text(), GWL_STYLE) & ES_READONLY);
  EXPECT_EQ(WindowText(window.hwnd()), "Setup - Preview");

  // Emptied first so that a plan left on the clipboard earlier cannot make the check pass.
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  // SendMessageA runs the handler before it returns, so the clipboard is filled by the next line.
  SendMessageA(window.hwnd(), WM_COMMAND, MAKEWPARAM(PlanWindow::kCopyId, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(window.hwnd(), PlanWindow::kCopyId)));
  EXPECT_EQ(ClipboardText(), kPlan);

  // Posted beforehand, because ShowModal does not return until Close is handled.
  PostMessageA(window.hwnd(), WM_COMMAND, MAKEWPARAM(PlanWindow::kCloseId, BN_CLICKED), 0);
  window.ShowModal(nullptr);  // returns once Close is pressed
  EXPECT_FALSE(IsWindowVisible(window.hwnd()));
}
