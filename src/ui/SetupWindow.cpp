#include "SetupWindow.h"

#include <commctrl.h>

#include "ByteStream.h"
#include "Categories.h"
#include "Lzma.h"
#include "TopWindow.h"

namespace {

const char kClassName[] = "TSetupForm";
constexpr DWORD kPumpInterval = 30;  // ms between two message pumps during long work

std::string WindowText(HWND window) {
  int length = GetWindowTextLengthA(window);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int got = GetWindowTextA(window, text.data(), length + 1);
  text.resize(got > 0 ? got : 0);
  return text;
}

// A text set again unchanged is left alone: each new text makes the control lay out and redraw
// it (a combo box its edit field too), which costs trips to the window server at start-up.
void SetTextIfChanged(HWND window, const std::string& text) {
  if (WindowText(window) != text) SetWindowTextA(window, text.c_str());
}

std::vector<std::string> ComboItems(HWND combo) {
  std::vector<std::string> items;
  LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, i, 0);
    if (length == CB_ERR) continue;
    std::string item(static_cast<size_t>(length) + 1, '\0');
    LRESULT got = SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    item.resize(got == CB_ERR ? 0 : static_cast<size_t>(got));
    items.push_back(item);
  }
  return items;
}

// An edit control breaks lines only at CR LF; a lone LF or CR is shown as a break too.
std::string WithCrLf(const std::string& text) {
  std::string result;
  result.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      result += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      result += "\r\n";
    } else {
      result += c;
    }
  }
  return result;
}

HFONT MakeFont(int height, bool bold) {
  return CreateFontA(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                     "MS Shell Dlg 2");
}

}  // namespace

SetupWindow::SetupWindow(HINSTANCE instance, SetupEdition edition, int dpi)
    : instance_(instance), edition_(edition), layout_(ScaleLayout(SetupFormLayout(edition), dpi)) {}

SetupWindow::~SetupWindow() {
  if (window_) {
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

int SetupWindow::ScreenDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

bool SetupWindow::Create() {
  INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  if (!RegisterTopWindowClass(instance_, kClassName, WindowProc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)))
    return false;

  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT frame = {0, 0, layout_.clientWidth, layout_.clientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  POINT place = CentredIn(WorkArea(), width, height);
  window_ = CreateWindowExA(exStyle, kClassName, "Setup", style, place.x, place.y, width, height, nullptr, nullptr,
                            instance_, this);
  if (!window_) return false;
  font_.reset(MakeFont(layout_.fontHeight, false));
  boldFont_.reset(MakeFont(layout_.boldFontHeight, true));
  CreateControls();
  ShowPage(SetupPage::Setup);
  return true;
}

HWND SetupWindow::AddControl(const char* name, const char* className, const char* text, DWORD style, int id,
                             DWORD exStyle, HFONT font) {
  const LayoutItem* item = layout_.Find(name);
  if (!item) return nullptr;
  LayoutRect r = item->rect;
  if (item->pages & kPage1) style |= WS_VISIBLE;  // the page shown first; its window is still hidden
  const bool combo = std::string(className) == WC_COMBOBOXA;
  const int height = combo ? ComboBoxHeight(r.height) : r.height;  // a combo box with its drop-down list
  HWND control = CreateWindowExA(exStyle, className, text, WS_CHILD | style, r.left, r.top, r.width, height,
                                 window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  if (!control) return nullptr;
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : font_.get()), FALSE);
  if (combo && dropDown_.row == 0) MeasureDropDown(control, height);
  controls_[name] = control;
  return control;
}

// A drop-down list that trims itself to whole rows moves its window again after every layout of
// its combo box, and that window is a top-level one: each move costs several trips to the window
// server. So the lists keep the height they are given (CBS_NOINTEGRALHEIGHT), and each box is
// made so that its list is whole rows high, as the trimming would have left it.
int SetupWindow::ComboBoxHeight(int fieldHeight) const {
  const int height = fieldHeight + layout_.comboListHeight;
  const int list = height - dropDown_.notListed;
  return height - (list - WholeRows(list));
}

// What a list that trims itself to whole rows leaves of a list height.
int SetupWindow::WholeRows(int listHeight) const {
  if (dropDown_.row <= 0 || listHeight <= dropDown_.frame) return listHeight;
  return listHeight - (listHeight - dropDown_.frame) % dropDown_.row;
}

// Measured on the first combo box, made before anything was known: what its list is given of the
// height it was made with, the list's frame and its row height. That box is fitted here.
void SetupWindow::MeasureDropDown(HWND combo, int madeHeight) {
  COMBOBOXINFO info = {};
  info.cbSize = sizeof(info);
  RECT dropped = {}, list, listClient, box;
  SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  const int row = static_cast<int>(SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0));
  if (!GetComboBoxInfo(combo, &info) || !GetWindowRect(info.hwndList, &list) ||
      !GetClientRect(info.hwndList, &listClient) || !GetWindowRect(combo, &box) || row <= 0)
    return;
  const int listHeight = dropped.bottom - dropped.top;
  dropDown_ = {madeHeight - listHeight, (list.bottom - list.top) - listClient.bottom, row};
  const int wholeRows = WholeRows(listHeight);
  if (wholeRows == listHeight) return;
  // A combo box made higher than its field takes the difference as its list's height.
  SetWindowPos(combo, nullptr, 0, 0, box.right - box.left, box.bottom - box.top + wholeRows,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetupWindow::CreateControls() {
  const DWORD combo = WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_NOINTEGRALHEIGHT;
  AddControl("Label1", WC_STATICA, "Component palette page", SS_LEFT, -1);
  HWND palette = AddControl("PaletteEdit", WC_COMBOBOXA, "", combo, kPaletteId);

  for (size_t i = 0; i < kCategories.size(); ++i) {
    const CategoryInfo& info = kCategories[i];
    const char* caption = edition_ == SetupEdition::Classic ? info.classicCaption : info.fullCaption;
    checks_[i] = AddControl(info.checkName, WC_BUTTONA, caption, WS_TABSTOP | BS_AUTOCHECKBOX, kCheckId + info.browseTag);
    SendMessageA(checks_[i], BM_SETCHECK, BST_CHECKED, 0);  // checked in the layout
    edits_[i] = AddControl(info.editName, WC_COMBOBOXA, "", combo, kEditId + info.browseTag);
    browses_[i] = AddControl(info.browseName, WC_BUTTONA, "...", WS_TABSTOP | BS_PUSHBUTTON, kBrowseId + info.browseTag);
  }
  AddControl("OKBtn", WC_BUTTONA, "Install", WS_TABSTOP | BS_DEFPUSHBUTTON, kInstallId);
  AddControl("CancelBtn", WC_BUTTONA, "Cancel", WS_TABSTOP | BS_PUSHBUTTON, kCancelId);
  AddControl("InfoBtn", WC_BUTTONA, "Info...", WS_TABSTOP | BS_PUSHBUTTON, kInfoId);

  AddControl("FinishLabel", WC_EDITA, "", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
             kFinishId, 0, static_cast<HFONT>(boldFont_.get()));
  AddControl("CloseBtn", WC_BUTTONA, "Close", WS_TABSTOP | BS_DEFPUSHBUTTON, kCloseId);

  // Placed by the layout, not by the status bar's own idea of its place.
  AddControl("StatusBar", STATUSCLASSNAMEA, "", CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, kStatusId);
  SendMessageA(Control("StatusBar"), SB_SIMPLE, TRUE, 0);

  // The selection field of each combo box as high as the layout says. A combo box that its font
  // already made that high is left alone: every new field height lays the box out again,
  // its drop-down list included, and that list is a window of its own on the desktop.
  int boxHeight = layout_.RectOf("PaletteEdit").height;
  int fieldHeight = boxHeight - 6;
  for (HWND c : {palette, edits_[0], edits_[1], edits_[2], edits_[3], edits_[4], edits_[5], edits_[6]}) {
    if (!c || fieldHeight <= 0) continue;
    RECT box;
    if (GetWindowRect(c, &box) && box.bottom - box.top == boxHeight) continue;
    if (SendMessageA(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0) != fieldHeight)
      SendMessageA(c, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), fieldHeight);
  }
}

HWND SetupWindow::Control(const std::string& name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : it->second;
}

void SetupWindow::Show(int showCommand) {
  if (!window_) return;
  ShowWindow(window_, offScreen_ ? SW_SHOWNOACTIVATE : showCommand);
  UpdateWindow(window_);
  AddBrowseHints();
}

// The hints show only under the mouse: made once the page is on the screen, they keep out of
// the time it takes to appear.
void SetupWindow::AddBrowseHints() {
  if (tooltip_) return;
  tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
  if (!tooltip_) return;
  for (HWND browse : browses_) {
    if (!browse) continue;
    TTTOOLINFOA tool = {};
    tool.cbSize = TTTOOLINFOA_V1_SIZE;  // understood by every version of the common controls
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(browse);
    tool.lpszText = const_cast<char*>("Browse");
    SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

SIZE SetupWindow::SideImageSize() const {
  LayoutRect panel = layout_.RectOf("ImagePanel");
  return {panel.width - 4, panel.height - 4};
}

void SetupWindow::SetSideImage(const RgbImage& picture) {
  sideImage_ = MakeBitmap(picture);
  sideImageSize_ = sideImage_ ? SIZE{picture.width, picture.height} : SIZE{0, 0};
  if (window_) {
    LayoutRect panel = layout_.RectOf("ImagePanel");
    RECT area = {panel.left, panel.top, panel.right(), panel.bottom()};
    InvalidateRect(window_, &area, FALSE);
  }
}

void SetupWindow::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  LayoutRect panel = layout_.RectOf("ImagePanel");
  RECT area = {panel.left, panel.top, panel.right(), panel.bottom()};
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DrawEdge(dc, &area, EDGE_SUNKEN, BF_RECT);  // the lowered 2-pixel bevel
  if (sideImage_) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, sideImage_.get());
    int innerWidth = panel.width - 4, innerHeight = panel.height - 4;
    int x = panel.left + 2 + (innerWidth - sideImageSize_.cx) / 2;  // centred
    int y = panel.top + 2 + (innerHeight - sideImageSize_.cy) / 2;
    IntersectClipRect(dc, panel.left + 2, panel.top + 2, panel.right() - 2, panel.bottom() - 2);
    BitBlt(dc, x, y, sideImageSize_.cx, sideImageSize_.cy, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  EndPaint(window_, &paint);
}

LRESULT CALLBACK SetupWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<SetupWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  if (message == WM_NCCREATE) self->window_ = window;
  LRESULT result = 0;
  if (self->Handle(message, wParam, lParam, &result)) return result;
  return DefWindowProcA(window, message, wParam, lParam);
}

bool SetupWindow::Handle(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return true;
    case DM_GETDEFID:  // what Enter presses, asked by IsDialogMessage
      *result = MAKELRESULT(page_ == SetupPage::Setup ? kInstallId : kCloseId, DC_HASDEFID);
      return true;
    case WM_PAINT:
      Paint();
      return true;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(window_, focus)) lastFocus_ = focus;
      } else {
        HWND target = lastFocus_ && IsWindowVisible(lastFocus_) && IsWindowEnabled(lastFocus_)
                          ? lastFocus_
                          : Control(page_ == SetupPage::Setup ? "OKBtn" : "CloseBtn");
        if (target) SetFocus(target);
        return true;
      }
      return false;
    case WM_CLOSE:
      if (inHandler_) return true;  // not while a run is going on
      if (page_ == SetupPage::Setup && handlers_.cancel)
        Run(handlers_.cancel);
      else if (page_ == SetupPage::Finish && handlers_.close)
        Run(handlers_.close);
      else
        PostQuitMessage(0);
      return true;
    case WM_DESTROY:
      window_ = nullptr;
      return false;
  }
  return false;
}

void SetupWindow::Run(const std::function<void()>& handler) {
  if (!handler || inHandler_) return;
  inHandler_ = true;
  handler();
  inHandler_ = false;
}

void SetupWindow::OnCommand(int id, int code) {
  if (code != BN_CLICKED && code != 0) return;
  if (inHandler_) return;  // a click that arrives while long work pumps messages
  if (id == kInstallId) {
    // Enter on the finish page is asked for IDOK when nothing else is the default.
    if (page_ == SetupPage::Setup) {
      if (IsWindowEnabled(Control("OKBtn"))) Run(handlers_.install);
    } else {
      Run(handlers_.close);
    }
  } else if (id == kCancelId) {
    if (page_ == SetupPage::Setup) Run(handlers_.cancel);  // Esc on the finish page does nothing
  } else if (id == kInfoId) {
    Run(handlers_.info);
  } else if (id == kCloseId) {
    Run(handlers_.close);
  } else if (id > kBrowseId && id <= kBrowseId + 7) {
    int tag = id - kBrowseId;
    if (handlers_.browse) Run([&] { handlers_.browse(tag); });
  }
}

void SetupWindow::SetCaption(const std::string& caption) { SetTextIfChanged(window_, caption); }
std::string SetupWindow::Caption() const { return WindowText(window_); }

void SetupWindow::SetCheckCaption(Category c, const std::string& caption) {
  SetTextIfChanged(CheckOf(c), caption);
}
std::string SetupWindow::CheckCaption(Category c) const { return WindowText(CheckOf(c)); }

void SetupWindow::SetChecked(Category c, bool checked) {
  SendMessageA(CheckOf(c), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}
bool SetupWindow::Checked(Category c) const { return SendMessageA(CheckOf(c), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetupWindow::SetCategoryEnabled(Category c, bool enabled) {
  EnableWindow(CheckOf(c), enabled);
  EnableWindow(EditOf(c), enabled);
  EnableWindow(BrowseOf(c), enabled);
}
bool SetupWindow::CategoryEnabled(Category c) const { return IsWindowEnabled(CheckOf(c)) != FALSE; }

void SetupWindow::AddChoice(Category c, const std::string& choice) {
  SendMessageA(EditOf(c), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.c_str()));
}
std::vector<std::string> SetupWindow::Choices(Category c) const { return ComboItems(EditOf(c)); }
void SetupWindow::SetPathText(Category c, const std::string& text) { SetTextIfChanged(EditOf(c), text); }
std::string SetupWindow::PathText(Category c) const { return WindowText(EditOf(c)); }

void SetupWindow::AddPaletteChoice(const std::string& page) {
  SendMessageA(Control("PaletteEdit"), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(page.c_str()));
}
std::vector<std::string> SetupWindow::PaletteChoices() const { return ComboItems(Control("PaletteEdit")); }
void SetupWindow::SetPaletteText(const std::string& text) { SetTextIfChanged(Control("PaletteEdit"), text); }
std::string SetupWindow::PaletteText() const { return WindowText(Control("PaletteEdit")); }
void SetupWindow::SetPaletteEnabled(bool enabled) { EnableWindow(Control("PaletteEdit"), enabled); }
bool SetupWindow::PaletteEnabled() const { return IsWindowEnabled(Control("PaletteEdit")) != FALSE; }

void SetupWindow::SetStatusText(const std::string& text) {
  SendMessageA(Control("StatusBar"), SB_SETTEXTA, SB_SIMPLEID, reinterpret_cast<LPARAM>(text.c_str()));
}
std::string SetupWindow::StatusText() const {
  HWND bar = Control("StatusBar");
  // In simple mode the text is read as part 0; Wine answers nothing for SB_SIMPLEID here.
  LRESULT length = LOWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, 0, 0));
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text.data()));
  text.resize(strlen(text.c_str()));
  return text;
}

void SetupWindow::SetFinishText(const std::string& text) {
  finishText_ = text;
  HWND finish = Control("FinishLabel");
  SetWindowTextA(finish, WithCrLf(text).c_str());
  // Keep the newest paragraph in sight while messages arrive on the shown page.
  if (page_ == SetupPage::Finish) {
    int end = GetWindowTextLengthA(finish);
    SendMessageA(finish, EM_SETSEL, end, end);
    SendMessageA(finish, EM_SCROLLCARET, 0, 0);
  }
}
std::string SetupWindow::FinishText() const { return finishText_; }

void SetupWindow::ShowPage(SetupPage page) {
  page_ = page;
  for (const LayoutItem& item : layout_.items) {
    HWND control = Control(item.name);
    if (!control) continue;
    bool visible = (item.pages & (page == SetupPage::Setup ? kPage1 : kPage2)) != 0;
    bool shown = (GetWindowLongPtrA(control, GWL_STYLE) & WS_VISIBLE) != 0;
    if (visible != shown) ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
  }
  HWND focus = Control(page == SetupPage::Setup ? "OKBtn" : "CloseBtn");
  lastFocus_ = focus;
  if (window_ && GetActiveWindow() == window_ && focus) SetFocus(focus);
}

void SetupWindow::MoveOffScreen() {
  offScreen_ = true;
  RECT frame;
  GetWindowRect(window_, &frame);
  SetWindowPos(window_, nullptr, GetSystemMetrics(SM_CXSCREEN) + 10, frame.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetupWindow::SetInstallEnabled(bool enabled) { EnableWindow(Control("OKBtn"), enabled); }

// GetTickCount, not GetTickCount64, which Windows XP lacks; differences survive the wrap.
DWORD SetupWindow::SystemTicks() { return GetTickCount(); }

void SetupWindow::KeepResponsive() {
  DWORD now = clock_();
  if (pumped_ && now - lastPump_ < kPumpInterval) return;
  pumped_ = true;
  lastPump_ = now;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));  // for the main loop to see
      return;
    }
    if (!window_ || !IsDialogMessageA(window_, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

int RunMessageLoop(HWND window) {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (!IsWindow(window) || !IsDialogMessageA(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return static_cast<int>(message.wParam);
}

UniqueGdiObject MakeBitmap(const RgbImage& picture) {
  if (picture.empty() || picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height * 3)
    return UniqueGdiObject();
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return UniqueGdiObject(bitmap);
  size_t stride = (static_cast<size_t>(picture.width) * 3 + 3) & ~size_t(3);
  for (int y = 0; y < picture.height; ++y)
    memcpy(static_cast<uint8_t*>(bits) + stride * y, picture.at(0, y), static_cast<size_t>(picture.width) * 3);
  GdiFlush();
  return UniqueGdiObject(bitmap);
}

namespace {

// The pixels of a 24-bit bitmap file, from the top row down; empty for any other kind.
RgbImage BitmapFilePixels(const std::string& file) {
  BITMAPFILEHEADER head = {};
  BITMAPINFOHEADER info = {};
  if (file.size() < sizeof(head) + sizeof(info)) return {};
  memcpy(&head, file.data(), sizeof(head));
  memcpy(&info, file.data() + sizeof(head), sizeof(info));
  constexpr LONG kLargest = 1 << 14;  // far beyond any side image; keeps the sums below in range
  if (head.bfType != 0x4D42 || info.biSize < sizeof(info) || info.biPlanes != 1 || info.biBitCount != 24 ||
      info.biCompression != BI_RGB || info.biWidth <= 0 || info.biWidth > kLargest || info.biHeight == 0 ||
      std::abs(info.biHeight) > kLargest)
    return {};
  const int width = info.biWidth, height = std::abs(info.biHeight);
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
  if (head.bfOffBits > file.size() || (file.size() - head.bfOffBits) / stride < static_cast<size_t>(height)) return {};
  RgbImage picture(width, height);
  for (int y = 0; y < height; ++y) {
    // A positive height lists the rows from the bottom up.
    const size_t row = static_cast<size_t>(info.biHeight > 0 ? height - 1 - y : y);
    memcpy(picture.at(0, y), file.data() + head.bfOffBits + stride * row, static_cast<size_t>(width) * 3);
  }
  return picture;
}

}  // namespace

RgbImage DecodeStoredBitmap(const std::string& stored) {
  constexpr size_t kPropertiesSize = 5;
  constexpr size_t kLengthSize = 8;  // the coder's end mark says where the stream ends
  if (stored.size() <= kPropertiesSize + kLengthSize) return {};
  const std::string stream = stored.substr(0, kPropertiesSize) + stored.substr(kPropertiesSize + kLengthSize);
  MemorySource compressed(stream);
  StringSink file;
  if (LzmaDecompress(compressed, file) != LzmaResult::kOk) return {};
  return BitmapFilePixels(file.text);
}

RgbImage LoadStoredBitmapResource(HINSTANCE instance, int resourceId) {
  HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(resourceId), RT_RCDATA);
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return DecodeStoredBitmap(std::string(static_cast<const char*>(bytes), SizeofResource(instance, found)));
}
