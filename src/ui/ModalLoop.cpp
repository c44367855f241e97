/*
 * Runs a window modally: the owner is disabled meanwhile, and a WM_QUIT is posted again so the
 * outer loop still ends.
 */
#include "ModalLoop.h"

bool RunModalLoop(HWND window, HWND owner, HWND focus, const bool& done) {
  // An owner that was already disabled is left disabled afterwards.
  bool ownerEnabled = owner && IsWindowEnabled(owner);
  if (ownerEnabled) EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(focus);
  bool quit = false;
  MSG message;
  while (!done) {
    BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got <= 0) {
      // A failed GetMessage (-1) ends the wait as well, but only a real WM_QUIT (0) is posted
      // again.
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      quit = true;
      break;
    }
    if (!IsDialogMessageA(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  if (ownerEnabled) EnableWindow(owner, TRUE);
  ShowWindow(window, SW_HIDE);
  if (owner) SetForegroundWindow(owner);
  return !quit;
}
