#pragma once
// What the program's top-level windows (the setup page, the licence window, the plan window)
// share: their window class and the screen area they are centred in.

#include <windows.h>

// Registers the class once per process: the window procedure, the arrow cursor, the program's
// icon and the background given (none: the window paints all of it). False when Windows refused.
bool RegisterTopWindowClass(HINSTANCE instance, const char* name, WNDPROC procedure, HBRUSH background);

// The primary screen's work area; the whole screen when the system does not say. Each screen
// query asks for the display settings again, so the screen is asked only then.
RECT WorkArea();

// The top-left corner of a width x height window centred in area.
POINT CentredIn(const RECT& area, int width, int height);
