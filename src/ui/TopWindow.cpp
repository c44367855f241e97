/*
 * Registers the shared top-level window class unless the process already has it, and works out
 * where such windows go: the screen's work area, and the top-left corner that centres a window in
 * it.
 */
#include "TopWindow.h"

bool RegisterTopWindowClass(HINSTANCE instance, const char* name, WNDPROC procedure, HBRUSH background) {
  WNDCLASSEXA existing = {};
  existing.cbSize = sizeof(existing);
  // An existing class counts as success, so later calls register nothing.
  if (GetClassInfoExA(instance, name, &existing)) return true;
  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = name;
  return RegisterClassExA(&windowClass) != 0;
}

RECT WorkArea() {
  RECT work;
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
    work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return work;
}

POINT CentredIn(const RECT& area, int width, int height) {
  // Example: area 0–1000 and width 400 gives left 300; a window wider than the area gets a start
  // before the area's left edge.
  return {area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2};
}
