#pragma once
// The message loop of a window shown modally over its owner.

#include <windows.h>

// Shows window, gives focus its focus, disables owner (may be null) and dispatches messages, the
// dialog keys included, until done is set. False when a WM_QUIT ended the wait instead: it is
// posted again for the program's own loop. Afterwards the window is hidden and the owner, enabled
// again, comes to the front.
bool RunModalLoop(HWND window, HWND owner, HWND focus, const bool& done);
