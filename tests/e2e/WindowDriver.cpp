// Drives the setup's windows from inside Wine, as a person would: waits for a window by its
// caption, presses buttons by their text, answers message boxes. Prints what it finds so that
// the shell script can take screenshots of the right part of the screen.
//
//   WindowDriver wait CAPTION [MS]            prints "x y width height" of the window
//   WindowDriver click CAPTION BUTTON         presses the button (its text without "&")
//   WindowDriver install CAPTION ANSWER [MS]  presses "Install", answers every message box with
//                                             ANSWER (its button text) until "Close" shows
//   WindowDriver gone CAPTION [MS]            waits until the window is closed
//   WindowDriver dialog - [MS]                waits for a message box, prints "x y width height",
//                                             its caption and its text
//   WindowDriver answer - BUTTON              presses the button of the message box

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string WithoutAccel(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') continue;
    result += text[i];
  }
  return result;
}

std::string TextOf(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

HWND FindVisible(const std::string& caption) {
  HWND window = FindWindowA(nullptr, caption.c_str());
  return window && IsWindowVisible(window) ? window : nullptr;
}

struct ButtonSearch {
  std::string text;
  HWND found;
};

BOOL CALLBACK MatchButton(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<ButtonSearch*>(data);
  char className[64] = {};
  GetClassNameA(child, className, sizeof(className));
  if (lstrcmpiA(className, "Button") == 0 && IsWindowVisible(child) &&
      lstrcmpiA(WithoutAccel(TextOf(child)).c_str(), search->text.c_str()) == 0) {
    search->found = child;
    return FALSE;
  }
  return TRUE;
}

HWND FindButton(HWND window, const std::string& text) {
  ButtonSearch search{text, nullptr};
  EnumChildWindows(window, MatchButton, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A visible message box or dialog of any process, other than the window named.
struct DialogSearch {
  HWND found;
};
BOOL CALLBACK MatchDialog(HWND window, LPARAM data) {
  char className[64] = {};
  GetClassNameA(window, className, sizeof(className));
  if (IsWindowVisible(window) && lstrcmpA(className, "#32770") == 0) {
    reinterpret_cast<DialogSearch*>(data)->found = window;
    return FALSE;
  }
  return TRUE;
}
HWND FindDialog() {
  DialogSearch search{nullptr};
  EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitFor(const std::string& caption, DWORD timeout) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < timeout) {
    if (HWND window = FindVisible(caption)) return window;
    Sleep(100);
  }
  return nullptr;
}

bool Press(HWND button) {
  if (!button || !IsWindowEnabled(button)) return false;
  PostMessageA(button, BM_CLICK, 0, 0);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: WindowDriver wait|click|install|gone CAPTION ...\n");
    return 2;
  }
  std::string command = argv[1], caption = argv[2];
  if (command == "wait") {
    HWND window = WaitFor(caption, argc > 3 ? atoi(argv[3]) : 30000);
    if (!window) {
      fprintf(stderr, "no window \"%s\"\n", caption.c_str());
      return 1;
    }
    Sleep(700);  // let it finish painting
    RECT r;
    GetWindowRect(window, &r);
    printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return 0;
  }
  if (command == "click" && argc > 3) {
    HWND window = WaitFor(caption, 10000);
    if (!Press(FindButton(window, argv[3]))) {
      fprintf(stderr, "no button \"%s\" in \"%s\"\n", argv[3], caption.c_str());
      return 1;
    }
    return 0;
  }
  if (command == "install" && argc > 3) {
    HWND window = WaitFor(caption, 10000);
    if (!Press(FindButton(window, "Install"))) {
      fprintf(stderr, "no Install button in \"%s\"\n", caption.c_str());
      return 1;
    }
    DWORD start = GetTickCount(), timeout = argc > 4 ? atoi(argv[4]) : 120000;
    while (GetTickCount() - start < timeout) {
      Sleep(200);
      if (HWND dialog = FindDialog()) {
        printf("answered \"%s\": %s\n", TextOf(dialog).c_str(), argv[3]);
        HWND button = FindButton(dialog, argv[3]);
        if (!button) button = FindButton(dialog, "OK");
        Press(button);
        continue;
      }
      if (FindButton(window, "Close")) return 0;
    }
    fprintf(stderr, "the finish page did not show\n");
    return 1;
  }
  if (command == "answer" && argc > 3) return Press(FindButton(FindDialog(), argv[3])) ? 0 : 1;
  if (command == "dialog") {
    DWORD start = GetTickCount(), timeout = argc > 3 ? atoi(argv[3]) : 30000;
    while (GetTickCount() - start < timeout) {
      if (HWND dialog = FindDialog()) {
        Sleep(700);
        RECT r;
        GetWindowRect(dialog, &r);
        printf("%ld %ld %ld %ld\n%s\n", r.left, r.top, r.right - r.left, r.bottom - r.top, TextOf(dialog).c_str());
        // The message is the box's static text (id 0xFFFF).
        printf("%s\n", TextOf(GetDlgItem(dialog, 0xFFFF)).c_str());
        return 0;
      }
      Sleep(100);
    }
    fprintf(stderr, "no message box\n");
    return 1;
  }
  if (command == "gone") {
    DWORD start = GetTickCount(), timeout = argc > 3 ? atoi(argv[3]) : 10000;
    while (GetTickCount() - start < timeout) {
      if (!FindWindowA(nullptr, caption.c_str())) return 0;
      Sleep(100);
    }
    return 1;
  }
  fprintf(stderr, "unknown command %s\n", command.c_str());
  return 2;
}
