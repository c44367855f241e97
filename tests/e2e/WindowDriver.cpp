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
//   WindowDriver answer BOX BUTTON            presses the button of the message box captioned BOX
//                                             ("-": any message box)
//   WindowDriver next CAPTION [MS]            waits for what the run shows next and prints it:
//                                             "dialog", "x y width height", its caption, its text;
//                                             or "finish", "x y width height" once "Close" shows;
//                                             or "gone" when the window closed
//   WindowDriver type CAPTION LABEL TEXT      types TEXT into the combo box of LABEL (a check box
//                                             above it or a label beside it) and prints it back
//   WindowDriver check CAPTION LABEL 0|1      unchecks or checks the check box LABEL by a click
//   WindowDriver page CAPTION                 prints the page as a person reads it: per check box
//                                             "check|LABEL|0/1|enabled", per combo box
//                                             "combo|LABEL|text|enabled|choice;choice"
//   WindowDriver finish CAPTION               prints the text of the finish page

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <climits>
#include <string>
#include <vector>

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

std::string ClassOf(HWND window) {
  char className[64] = {};
  GetClassNameA(window, className, sizeof(className));
  return className;
}

// The window's text of any length; read through WM_GETTEXT, which Windows carries across processes.
std::string LongTextOf(HWND window) {
  if (!window) return "";
  LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  LRESULT got = SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(got));
  return text;
}

std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM data) CALLBACK -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

RECT RectOf(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  return r;
}

bool IsCheckBox(HWND control) {
  LONG type = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
  return lstrcmpiA(ClassOf(control).c_str(), "Button") == 0 &&
         (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE);
}

bool IsLabel(HWND control) {
  return IsCheckBox(control) || lstrcmpiA(ClassOf(control).c_str(), "Static") == 0;
}

// A visible check box or label of the window by its text, without "&".
HWND FindLabel(HWND window, const std::string& text) {
  for (HWND child : ChildrenOf(window))
    if (IsWindowVisible(child) && IsLabel(child) && lstrcmpiA(WithoutAccel(TextOf(child)).c_str(), text.c_str()) == 0)
      return child;
  return nullptr;
}

// The combo box a person takes to belong to a label: the one beside it on the same row, else the
// nearest one below it that starts under it.
HWND ComboOf(HWND window, HWND label) {
  RECT l = RectOf(label);
  LONG middle = (l.top + l.bottom) / 2;
  HWND beside = nullptr, below = nullptr;
  LONG besideDistance = LONG_MAX, belowDistance = LONG_MAX;
  for (HWND child : ChildrenOf(window)) {
    if (!IsWindowVisible(child) || lstrcmpiA(ClassOf(child).c_str(), "ComboBox") != 0) continue;
    RECT c = RectOf(child);
    if (c.top <= middle && middle <= c.top + (l.bottom - l.top) + 8 && c.left >= l.right - 2 &&
        c.left - l.right < besideDistance) {
      beside = child;
      besideDistance = c.left - l.right;
    } else if (c.top >= l.bottom - 2 && c.left <= l.left + 8 && c.right > l.left && c.top - l.bottom < belowDistance) {
      below = child;
      belowDistance = c.top - l.bottom;
    }
  }
  return beside ? beside : below;
}

// The label a combo box belongs to, the inverse of ComboOf.
std::string LabelOf(HWND window, HWND combo) {
  for (HWND child : ChildrenOf(window))
    if (IsWindowVisible(child) && IsLabel(child) && ComboOf(window, child) == combo) return WithoutAccel(TextOf(child));
  return "";
}

std::string ChoicesOf(HWND combo) {
  std::string choices;
  LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // Wine carries CB_GETLBTEXT across processes in its Unicode form only.
    wchar_t item[1024] = {};
    LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
    if (length < 0 || length >= static_cast<LRESULT>(sizeof(item) / sizeof(item[0]))) continue;
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
    char ansi[2048] = {};
    WideCharToMultiByte(CP_ACP, 0, item, -1, ansi, sizeof(ansi), nullptr, nullptr);
    if (i) choices += ";";
    choices += ansi;
  }
  return choices;
}

// The finish page: the visible read-only multi-line text of the window.
HWND FinishText(HWND window) {
  for (HWND child : ChildrenOf(window)) {
    LONG style = GetWindowLongA(child, GWL_STYLE);
    if (IsWindowVisible(child) && lstrcmpiA(ClassOf(child).c_str(), "Edit") == 0 && (style & ES_MULTILINE) &&
        (style & ES_READONLY))
      return child;
  }
  return nullptr;
}

HWND FindDialogCaptioned(const std::string& caption) {
  HWND dialog = FindDialog();
  if (!dialog || caption == "-" || TextOf(dialog) == caption) return dialog;
  return nullptr;
}

void PrintGeometry(HWND window) {
  RECT r = RectOf(window);
  printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
}

bool Press(HWND button) {
  if (!button || !IsWindowEnabled(button)) return false;
  PostMessageA(button, BM_CLICK, 0, 0);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: WindowDriver COMMAND CAPTION ... (see the top of WindowDriver.cpp)\n");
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
    DWORD start = GetTickCount(), timeout = argc > 4 ? atoi(argv[4]) : 120000, closeSince = 0;
    while (GetTickCount() - start < timeout) {
      Sleep(200);
      if (HWND dialog = FindDialog()) {
        printf("answered \"%s\": %s\n", TextOf(dialog).c_str(), argv[3]);
        HWND button = FindButton(dialog, argv[3]);
        if (!button) button = FindButton(dialog, "OK");
        Press(button);
        closeSince = 0;
        continue;
      }
      // The add-on's questions follow the finish page: done once "Close" has shown for a
      // second with no message box.
      if (!FindButton(window, "Close")) {
        closeSince = 0;
      } else if (closeSince == 0) {
        closeSince = GetTickCount();
      } else if (GetTickCount() - closeSince >= 1000) {
        return 0;
      }
    }
    fprintf(stderr, "the finish page did not show\n");
    return 1;
  }
  if (command == "answer" && argc > 3) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 10000) {
      if (HWND dialog = FindDialogCaptioned(caption)) return Press(FindButton(dialog, argv[3])) ? 0 : 1;
      Sleep(100);
    }
    fprintf(stderr, "no message box \"%s\"\n", caption.c_str());
    return 1;
  }
  if (command == "next") {
    HWND window = WaitFor(caption, 10000);
    DWORD start = GetTickCount(), timeout = argc > 3 ? atoi(argv[3]) : 120000, quietSince = 0;
    while (GetTickCount() - start < timeout) {
      if (HWND dialog = FindDialog()) {
        quietSince = 0;
        Sleep(500);  // let it finish painting
        printf("dialog\n");
        PrintGeometry(dialog);
        printf("%s\n%s\n", TextOf(dialog).c_str(), LongTextOf(GetDlgItem(dialog, 0xFFFF)).c_str());
        return 0;
      }
      if (!window || !IsWindow(window)) {
        printf("gone\n");
        return 0;
      }
      // The run is over once the finish page has shown and the page stays quiet: no box comes
      // and the window answers at once, for 1.5 s (the add-on offer follows the page).
      DWORD_PTR ignored;
      if (FindButton(window, "Close") &&
          SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 200, &ignored)) {
        if (!quietSince) quietSince = GetTickCount();
        if (GetTickCount() - quietSince >= 1500) {
          printf("finish\n");
          PrintGeometry(window);
          return 0;
        }
      } else {
        quietSince = 0;
      }
      Sleep(100);
    }
    fprintf(stderr, "nothing new in \"%s\"\n", caption.c_str());
    return 1;
  }
  if (command == "type" && argc > 4) {
    HWND window = WaitFor(caption, 10000);
    HWND label = window ? FindLabel(window, argv[3]) : nullptr;
    HWND combo = label ? ComboOf(window, label) : nullptr;
    if (!combo || !IsWindowEnabled(combo)) {
      fprintf(stderr, "no combo box for \"%s\" in \"%s\"\n", argv[3], caption.c_str());
      return 1;
    }
    SendMessageA(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4]));
    std::string shown = LongTextOf(combo);
    printf("%s\n", shown.c_str());
    return shown == argv[4] ? 0 : 1;
  }
  if (command == "check" && argc > 4) {
    HWND window = WaitFor(caption, 10000);
    HWND box = window ? FindLabel(window, argv[3]) : nullptr;
    if (!box || !IsCheckBox(box) || !IsWindowEnabled(box)) {
      fprintf(stderr, "no check box \"%s\" in \"%s\"\n", argv[3], caption.c_str());
      return 1;
    }
    LRESULT wanted = atoi(argv[4]) ? BST_CHECKED : BST_UNCHECKED;
    if (SendMessageA(box, BM_GETCHECK, 0, 0) != wanted) Press(box);
    for (int i = 0; i < 50 && SendMessageA(box, BM_GETCHECK, 0, 0) != wanted; ++i) Sleep(100);
    return SendMessageA(box, BM_GETCHECK, 0, 0) == wanted ? 0 : 1;
  }
  if (command == "page") {
    HWND window = WaitFor(caption, 10000);
    if (!window) {
      fprintf(stderr, "no window \"%s\"\n", caption.c_str());
      return 1;
    }
    for (HWND child : ChildrenOf(window)) {
      if (!IsWindowVisible(child)) continue;
      std::string kind = ClassOf(child);
      if (IsCheckBox(child)) {
        printf("check|%s|%d|%d\n", WithoutAccel(TextOf(child)).c_str(),
               SendMessageA(child, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0, IsWindowEnabled(child) ? 1 : 0);
      } else if (lstrcmpiA(kind.c_str(), "ComboBox") == 0) {
        printf("combo|%s|%s|%d|%s\n", LabelOf(window, child).c_str(), LongTextOf(child).c_str(),
               IsWindowEnabled(child) ? 1 : 0, ChoicesOf(child).c_str());
      }
    }
    return 0;
  }
  if (command == "finish") {
    HWND window = WaitFor(caption, 10000);
    HWND text = window ? FinishText(window) : nullptr;
    if (!text) {
      fprintf(stderr, "no finish page in \"%s\"\n", caption.c_str());
      return 1;
    }
    printf("%s", LongTextOf(text).c_str());
    return 0;
  }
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
