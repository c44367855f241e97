#pragma once
// The preview's window: the plan in a read-only text box that scrolls both ways, "Copy" (the
// whole plan to the clipboard) and "Close". Shown modally over its owner; resizable.

#include <windows.h>

#include <string>

#include "UniqueHandle.h"

class PlanWindow {
 public:
  enum : int { kCopyId = 200, kCloseId = IDCANCEL, kTextId = 202 };

  PlanWindow(HINSTANCE instance, int dpi) : instance_(instance), dpi_(dpi) {}
  ~PlanWindow();
  PlanWindow(const PlanWindow&) = delete;
  PlanWindow& operator=(const PlanWindow&) = delete;

  // Creates the hidden window, centred on the screen, with the plan (lines ended by CR LF) in
  // it. False when Windows refused.
  bool Create(const std::string& title, const std::string& plan);
  // Shows the window and waits until it is closed; owner (may be null) is disabled meanwhile. A
  // WM_QUIT that arrives meanwhile closes it and is passed on.
  void ShowModal(HWND owner);
  // Puts the whole plan on the clipboard as text; false when the clipboard refused.
  bool CopyToClipboard();

  HWND hwnd() const { return window_; }
  HWND text() const { return text_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Arrange();
  int Scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }

  HINSTANCE instance_;
  int dpi_;
  std::string plan_;
  HWND window_ = nullptr;
  HWND text_ = nullptr;
  HWND copy_ = nullptr;
  HWND close_ = nullptr;
  UniqueGdiObject font_;
  bool done_ = false;
};

// The plan window for plan, owned by owner; returns when it is closed.
void ShowPlanWindow(HINSTANCE instance, HWND owner, const std::string& title, const std::string& plan, int dpi);
