/*
 * Shows a plan as text in a resizable top-level window and runs that window modally. WindowProc
 * stores the object pointer in the window's user data at WM_NCCREATE and passes each message on to
 * Handle. Handle copies the plan on Copy, lays the controls out again on WM_SIZE, and sets done_
 * on Close or WM_CLOSE. ShowModal hands done_ to RunModalLoop, which returns once it is set.
 */
#include "PlanWindow.h"

#include <algorithm>
#include <cstring>

#include "ModalLoop.h"
#include "TopWindow.h"

namespace {

const char kClassName[] = "TPlanForm";

}  // namespace

PlanWindow::~PlanWindow() {
  if (window_) {
    // Cleared first, so the messages that DestroyWindow sends go to DefWindowProc and not to an
    // object that is being destroyed.
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

bool PlanWindow::Create(const std::string& title, const std::string& plan) {
  plan_ = plan;
  if (!RegisterTopWindowClass(instance_, kClassName, WindowProc, GetSysColorBrush(COLOR_BTNFACE))) return false;

  const RECT work = WorkArea();
  // At 120 dpi Scaled(760) is 950, so on a work area 800 pixels wide the window is made 800 wide.
  int width = std::min<int>(Scaled(760), work.right - work.left);
  int height = std::min<int>(Scaled(520), work.bottom - work.top);
  POINT place = CentredIn(work, width, height);
  window_ = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, kClassName, title.c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, place.x, place.y, width, height, nullptr, nullptr,
                            instance_, this);
  if (!window_) return false;
  // A negative height asks for the character height; the fixed-pitch font keeps the columns of the
  // plan aligned.
  font_.reset(CreateFontA(-Scaled(13), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New"));
  HFONT buttonFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  text_ = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                              ES_AUTOHSCROLL | ES_AUTOVSCROLL,
                          0, 0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), instance_,
                          nullptr);
  copy_ = CreateWindowExA(0, "BUTTON", "&Copy", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                          window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCopyId)), instance_, nullptr);
  close_ = CreateWindowExA(0, "BUTTON", "Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0,
                           window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCloseId)), instance_, nullptr);
  if (!text_ || !copy_ || !close_) return false;
  SendMessageA(text_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  SendMessageA(copy_, WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont), FALSE);
  SendMessageA(close_, WM_SETFONT, reinterpret_cast<WPARAM>(buttonFont), FALSE);
  // The limit is the plan's length plus one, so SetWindowTextA does not cut off a plan longer than
  // the edit control's default limit.
  SendMessageA(text_, EM_SETLIMITTEXT, plan.size() + 1, 0);
  SetWindowTextA(text_, plan.c_str());
  Arrange();
  return true;
}

void PlanWindow::Arrange() {
  RECT client;
  GetClientRect(window_, &client);
  // At 96 dpi: an 8-pixel margin and buttons 88 by 26.
  const int margin = Scaled(8), buttonWidth = Scaled(88), buttonHeight = Scaled(26);
  const int buttonTop = client.bottom - margin - buttonHeight;
  // For a client area 760 by 480 at 96 dpi, buttonTop is 480 - 8 - 26 = 446, and the text box is
  // 744 wide and 430 high.
  MoveWindow(text_, margin, margin, client.right - 2 * margin, buttonTop - 2 * margin, TRUE);
  MoveWindow(close_, client.right - margin - buttonWidth, buttonTop, buttonWidth, buttonHeight, TRUE);
  // Copy sits one button and one margin to the left of Close: at right - 192, with Close at right
  // - 96.
  MoveWindow(copy_, client.right - 2 * (margin + buttonWidth), buttonTop, buttonWidth, buttonHeight, TRUE);
}

bool PlanWindow::CopyToClipboard() {
  if (!OpenClipboard(window_)) return false;
  bool copied = false;
  if (EmptyClipboard()) {
    // One byte more than the plan for the terminating zero that CF_TEXT needs.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, plan_.size() + 1);
    if (void* data = memory ? GlobalLock(memory) : nullptr) {
      memcpy(data, plan_.c_str(), plan_.size() + 1);
      GlobalUnlock(memory);
      copied = SetClipboardData(CF_TEXT, memory) != nullptr;
    }
    if (memory && !copied) GlobalFree(memory);  // the clipboard owns it once it took it
  }
  CloseClipboard();
  return copied;
}

void PlanWindow::ShowModal(HWND owner) {
  if (!window_) return;
  // Reset so that a second ShowModal waits again instead of returning at once.
  done_ = false;
  // Close gets the focus; the loop's result is not needed, because a WM_QUIT has already been
  // posted again by RunModalLoop.
  RunModalLoop(window_, owner, close_, done_);
}

LRESULT CALLBACK PlanWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE brings the this pointer given to CreateWindowExA; a message that comes before it
  // finds no pointer and goes to DefWindowProc.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<PlanWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self && self->Handle(message, wParam, lParam)) return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

bool PlanWindow::Handle(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kCopyId && HIWORD(wParam) == BN_CLICKED) CopyToClipboard();
      if (LOWORD(wParam) == kCloseId) done_ = true;  // the button, Enter or Esc
      // Both ids count as handled and return 0; every other command goes to DefWindowProc.
      return LOWORD(wParam) == kCopyId || LOWORD(wParam) == kCloseId;
    case WM_SIZE:
      // WM_SIZE already arrives during CreateWindowExA, before the controls exist, so the layout
      // waits for them.
      if (text_) Arrange();
      return false;
    case WM_CLOSE:
      // Handled without DefWindowProc, so the window is not destroyed: the loop ends, hides it,
      // and the destructor destroys it later.
      done_ = true;
      return true;
  }
  return false;
}

void ShowPlanWindow(HINSTANCE instance, HWND owner, const std::string& title, const std::string& plan, int dpi) {
  // The window lives on the stack and is destroyed when the call returns.
  PlanWindow window(instance, dpi);
  if (window.Create(title, plan)) window.ShowModal(owner);
}
