/*
 * Builds and runs the borderless licence window. The constructor scales the licence layout to the
 * screen dpi once. Create makes the popup and its three child controls at the layout's rectangles
 * and streams the content into the viewer, and ShowModal then loops until Finish sets done_. The
 * window procedure reaches the form through the pointer stored in the window's user data at
 * WM_NCCREATE, which the destructor clears. Paint draws the frame and the two panels that exist
 * only as layout rectangles.
 */
#include "LicenseUnit.h"

#include <richedit.h>

#include <string>

#include "ModalLoop.h"
#include "TopWindow.h"

namespace {

const char kClassName[] = "TLicenseForm";

// By full path from the system folder: a library of the same name beside the program (as in a
// download folder) must never be the one loaded.
HMODULE LoadSystemLibrary(const char* name) {
  // GetSystemDirectoryA returns 0 on failure and MAX_PATH or more when the buffer is too small;
  // both leave no usable folder.
  char folder[MAX_PATH];
  UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  return LoadLibraryA((std::string(folder, length) + "\\" + name).c_str());
}

// The newest viewer that this Windows has: Msftedit's, else the one of Riched20.
const char* RichEditClass() {
  // The static makes the choice once per process. The loaded library is never freed, which keeps
  // the viewer class it registers available.
  static const char* name = [] {
    if (LoadSystemLibrary("Msftedit.dll")) return "RICHEDIT50W";
    if (LoadSystemLibrary("Riched20.dll")) return "RichEdit20A";
    return "EDIT";
  }();
  return name;
}

// Points at the caller's string, which must outlive the EM_STREAMIN call; position carries over
// between callback calls.
struct StreamSource {
  const std::string* text;
  size_t position;
};

// Gives at most wanted bytes per call and returns 0 to continue; a call that gives 0 bytes ends
// the stream. For 10000 bytes with 4096 wanted, the calls give 4096, 4096, 1808, then 0.
DWORD CALLBACK ReadStream(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
  auto* source = reinterpret_cast<StreamSource*>(cookie);
  size_t left = source->text->size() - source->position;
  size_t count = left < static_cast<size_t>(wanted) ? left : static_cast<size_t>(wanted);
  memcpy(buffer, source->text->data() + source->position, count);
  source->position += count;
  *given = static_cast<LONG>(count);
  return 0;
}

}  // namespace

TLicenseForm::TLicenseForm(HINSTANCE instance, int dpi)
    : instance_(instance), layout_(ScaleLayout(LicenseFormLayout(), dpi)) {}

// Clearing the pointer first routes messages sent during DestroyWindow to DefWindowProc rather
// than to this object while it is torn down.
TLicenseForm::~TLicenseForm() {
  if (window_) {
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

HWND TLicenseForm::Control(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

bool TLicenseForm::Create(const std::string& content) {
  // Resolved before any window is made, so the library registering the viewer's class is loaded
  // when the child is created.
  const char* viewerClass = RichEditClass();
  if (!RegisterTopWindowClass(instance_, kClassName, WindowProc, nullptr)) return false;

  // A popup without border or caption has a client area equal to its window size, so the layout's
  // client size serves as the window size.
  int width = layout_.clientWidth, height = layout_.clientHeight;
  POINT place = CentredIn(WorkArea(), width, height);
  // No border and no caption bar; the caption still names the window for the task bar.
  window_ = CreateWindowExA(WS_EX_APPWINDOW | WS_EX_CONTROLPARENT, kClassName, "License Agreement",
                            WS_POPUP | WS_CLIPCHILDREN, place.x, place.y, width, height, nullptr, nullptr, instance_,
                            this);
  if (!window_) return false;
  frameBrush_.reset(CreateSolidBrush(RGB(128, 0, 0)));  // maroon
  // A negative height requests that character height in pixels, matching the layout's fontHeight.
  font_.reset(CreateFontA(-layout_.fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                          "MS Shell Dlg 2"));

  struct Spec {
    const char* name;
    const char* className;
    const char* text;
    DWORD style;
    int id;
  } specs[] = {
      {"RichEdit", viewerClass, "",
       WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, kTextId},
      {"OKBtn", "BUTTON", "I &Agree", WS_TABSTOP | BS_PUSHBUTTON, kAgreeId},
      {"CancelBtn", "BUTTON", "I &Don't Agree", WS_TABSTOP | BS_PUSHBUTTON, kDeclineId},
  };
  for (const Spec& spec : specs) {
    // The spec names must match licence layout items, or RectOf yields an empty rectangle.
    LayoutRect r = layout_.RectOf(spec.name);
    HWND control = CreateWindowExA(spec.id == kTextId ? WS_EX_CLIENTEDGE : 0, spec.className, spec.text,
                                   WS_CHILD | WS_VISIBLE | spec.style, r.left, r.top, r.width, r.height, window_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)), instance_, nullptr);
    if (!control) return false;
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    controls_[spec.name] = control;
  }
  LoadContent(content);
  return true;
}

void TLicenseForm::LoadContent(const std::string& content) {
  HWND viewer = Control("RichEdit");
  richText_ = content.compare(0, 5, "{\\rtf") == 0;
  // Raises the viewer's text limit above the content's length so a long licence is not cut off.
  SendMessageA(viewer, EM_EXLIMITTEXT, 0, static_cast<LPARAM>(content.size() + 4096));
  StreamSource source = {&content, 0};
  EDITSTREAM stream = {};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
  stream.pfnCallback = ReadStream;
  SendMessageA(viewer, EM_STREAMIN, richText_ ? SF_RTF : SF_TEXT, reinterpret_cast<LPARAM>(&stream));
  SendMessageA(viewer, EM_SETSEL, 0, 0);
  // Wrapped at the viewer's width although it has a horizontal scroll bar: a licence read
  // sideways is not read.
  SendMessageA(viewer, EM_SETTARGETDEVICE, 0, 0);
}

bool TLicenseForm::ShowModal(HWND owner) {
  if (!window_) return false;
  done_ = false;
  agreed_ = false;
  // A WM_QUIT meanwhile declines.
  return RunModalLoop(window_, owner, Control("RichEdit"), done_) && agreed_;
}

void TLicenseForm::Finish(bool agreed) {
  agreed_ = agreed;
  done_ = true;
}

void TLicenseForm::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  RECT client;
  GetClientRect(window_, &client);
  // The whole client area is filled maroon first. The panels are painted over it, leaving their
  // 4-pixel margins as the visible frame.
  FillRect(dc, &client, static_cast<HBRUSH>(frameBrush_.get()));  // the frame of BorderPanel
  for (const char* name : {"MainPanel", "ButtonPanel"}) {
    LayoutRect r = layout_.RectOf(name);
    RECT area = {r.left, r.top, r.right(), r.bottom()};
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &area, BDR_RAISEDINNER, BF_RECT);
  }
  EndPaint(window_, &paint);
}

LRESULT CALLBACK TLicenseForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is the first message carrying lpCreateParams, the this passed to CreateWindowExA;
  // any earlier message finds no pointer and goes to DefWindowProc. window_ is set here so Handle
  // can use it before CreateWindowExA returns.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TLicenseForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCCREATE) self->window_ = window;
  LRESULT result = 0;
  if (self->Handle(message, wParam, lParam, &result)) return result;
  return DefWindowProcA(window, message, wParam, lParam);
}

bool TLicenseForm::Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT*) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kAgreeId && HIWORD(wParam) == BN_CLICKED) Finish(true);
      // kDeclineId is IDCANCEL, the id sent for Esc, so it needs no BN_CLICKED test. Returning
      // true for every WM_COMMAND swallows the IDOK that Enter sends.
      if (LOWORD(wParam) == kDeclineId) Finish(false);  // the button, or Esc
      return true;  // Enter alone agrees to nothing
    case WM_NEXTDLGCTL:  // Tab out of the viewer
      // A nonzero low word of lParam means wParam is the control to focus. Otherwise a nonzero
      // wParam asks for the previous tab stop rather than the next.
      if (LOWORD(lParam)) {
        SetFocus(reinterpret_cast<HWND>(wParam));
      } else {
        HWND next = GetNextDlgTabItem(window_, GetFocus(), wParam != 0);
        if (next) SetFocus(next);
      }
      return true;
    case WM_PAINT:
      Paint();
      return true;
    case WM_CLOSE:  // Alt+F4, Esc in the viewer, the task bar
      Finish(false);
      return true;
    case WM_DESTROY:
      // Cleared so the destructor does not destroy the window again; returning false still lets
      // DefWindowProc run.
      window_ = nullptr;
      return false;
  }
  return false;
}

bool ShowLicenseWindow(HINSTANCE instance, HWND owner, const std::string& content, int dpi) {
  // The form lives on the stack, so its window is destroyed when this returns, whatever the
  // answer.
  TLicenseForm form(instance, dpi);
  if (!form.Create(content)) return false;
  return form.ShowModal(owner);
}
