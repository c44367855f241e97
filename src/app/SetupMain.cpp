// The program entry of both editions; SETUP_EDITION_CLASSIC selects the classic one.

#include <windows.h>

#include <string>

#include "Edition.h"
#include "SettingsFile.h"

namespace {

#ifdef SETUP_EDITION_CLASSIC
constexpr SetupEdition kEdition = SetupEdition::Classic;
#else
constexpr SetupEdition kEdition = SetupEdition::Full;
#endif

std::string ProgramPath() {
  std::string path(MAX_PATH, '\0');
  while (true) {
    DWORD got = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (got < path.size()) {
      path.resize(got);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  (void)kEdition;
  std::string error;
  std::string iniPath = ProgramFileWithExtension(ProgramPath(), ".ini");
  std::optional<SettingsFile> config = SettingsFile::Load(iniPath, &error);
  if (!config) {
    MessageBoxA(nullptr, error.c_str(), "Setup", MB_OK | MB_ICONERROR);
    return 1;
  }
  std::string caption = config->Value("Component") + " " + config->Value("ComponentVersion") + " - Setup";

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = "TSetupForm";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(WS_EX_DLGMODALFRAME, "TSetupForm", caption.c_str(),
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                                CW_USEDEFAULT, 481, 448, nullptr, nullptr, instance, nullptr);
  ShowWindow(window, showCommand);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
