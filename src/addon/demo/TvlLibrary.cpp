// The demo add-on library shipped in the sample medium's "tvl" folder: a small DLL that the
// add-on script installs. It does nothing but answer its version.
#include <windows.h>

extern "C" __declspec(dllexport) int __stdcall TvlVersion() { return 0x0201; }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
