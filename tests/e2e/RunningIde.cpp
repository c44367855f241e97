// Stands in for a running IDE: a top-level window titled as the IDE's Language value
// ("Delphi 7"), open until it is closed or the program is ended. With --class, the window is of
// that window class (the later IDEs' main window is a "TAppBuilder" whatever its caption).
//
//   RunningIde [--class CLASS] TITLE

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  const char* className = "RunningIde";
  if (argc == 4 && std::string(argv[1]) == "--class") {
    className = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc != 2) {
    fprintf(stderr, "usage: RunningIde [--class CLASS] TITLE\n");
    return 2;
  }
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  windowClass.lpszClassName = className;
  if (!RegisterClassA(&windowClass)) return 1;
  HWND window = CreateWindowExA(0, className, argv[1], WS_OVERLAPPEDWINDOW, 0, 0, 420, 160, nullptr, nullptr,
                                instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, SW_SHOWNOACTIVATE);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
