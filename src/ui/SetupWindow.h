#pragma once
// The setup page as a Win32 window: the controls of the layout table, created for the
// screen's dpi, with the setup's view implemented over them. Clicks are forwarded to the
// handlers; the window holds no logic of the runs.

#include <windows.h>

#include <array>
#include <functional>
#include <map>
#include <string>

#include "Edition.h"
#include "Layout.h"
#include "Resample.h"
#include "SetupView.h"
#include "UniqueHandle.h"

struct SetupWindowHandlers {
  std::function<void()> install;
  std::function<void()> cancel;  // "Cancel", Esc, and closing the window on the setup page
  std::function<void()> info;
  std::function<void(int tag)> browse;  // the Browse button's tag, 1 to 7
  std::function<void()> close;   // "Close", and closing the window on the finish page
};

class SetupWindow : public SetupView {
 public:
  // Control ids; the Browse buttons are kBrowseId + tag.
  enum : int {
    kInstallId = IDOK,
    kCancelId = IDCANCEL,
    kInfoId = 10,
    kCloseId = 11,
    kPaletteId = 20,
    kFinishId = 21,
    kStatusId = 22,
    kBrowseId = 100,
    kCheckId = 200,
    kEditId = 300,
  };

  SetupWindow(HINSTANCE instance, SetupEdition edition, int dpi);
  ~SetupWindow() override;
  SetupWindow(const SetupWindow&) = delete;
  SetupWindow& operator=(const SetupWindow&) = delete;

  // Creates the window, hidden and centred on the screen; false when Windows refused.
  bool Create();
  HWND hwnd() const { return window_; }
  void SetHandlers(SetupWindowHandlers handlers) { handlers_ = std::move(handlers); }
  // Milliseconds that wrap around as GetTickCount's do; spaces the message pumps during long
  // work. Tests hand in a clock of their own.
  using TickClock = DWORD (*)();
  void SetClock(TickClock clock) { clock_ = clock; }
  // Shows the window; a window moved off the screen stays there.
  void Show(int showCommand);
  // The side image, already fitted to SideImageSize(); an empty picture clears it.
  void SetSideImage(const RgbImage& picture);
  // The area inside the image panel's bevel: the image panel's size minus 4.
  SIZE SideImageSize() const;

  const FormLayout& layout() const { return layout_; }
  // A control by its layout name ("OKBtn", "PackageEdit", ...); nullptr when unknown.
  HWND Control(const std::string& name) const;
  // The screen's dpi (LOGPIXELSY of the screen).
  static int ScreenDpi();

  // SetupView
  void SetCaption(const std::string& caption) override;
  std::string Caption() const override;
  void SetCheckCaption(Category category, const std::string& caption) override;
  std::string CheckCaption(Category category) const override;
  void SetChecked(Category category, bool checked) override;
  bool Checked(Category category) const override;
  void SetCategoryEnabled(Category category, bool enabled) override;
  bool CategoryEnabled(Category category) const override;
  void AddChoice(Category category, const std::string& choice) override;
  std::vector<std::string> Choices(Category category) const override;
  void SetPathText(Category category, const std::string& text) override;
  std::string PathText(Category category) const override;
  void AddPaletteChoice(const std::string& page) override;
  std::vector<std::string> PaletteChoices() const override;
  void SetPaletteText(const std::string& text) override;
  std::string PaletteText() const override;
  void SetPaletteEnabled(bool enabled) override;
  bool PaletteEnabled() const override;
  void SetStatusText(const std::string& text) override;
  std::string StatusText() const override;
  void SetFinishText(const std::string& text) override;
  std::string FinishText() const override;
  void ShowPage(SetupPage page) override;
  SetupPage CurrentPage() const override { return page_; }
  void MoveOffScreen() override;
  bool IsOffScreen() const { return offScreen_; }
  void SetInstallEnabled(bool enabled) override;
  void KeepResponsive() override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // True when the message was handled, with its result.
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  void CreateControls();
  int ComboBoxHeight(int fieldHeight) const;
  int WholeRows(int listHeight) const;
  void MeasureDropDown(HWND combo, int madeHeight);
  void AddBrowseHints();
  // Created in its place with its font (the window's font when none is given).
  HWND AddControl(const char* name, const char* className, const char* text, DWORD style, int id,
                  DWORD exStyle = 0, HFONT font = nullptr);
  void OnCommand(int id, int code);
  void Run(const std::function<void()>& handler);
  void Paint();
  HWND CheckOf(Category category) const { return checks_[static_cast<size_t>(category)]; }
  HWND EditOf(Category category) const { return edits_[static_cast<size_t>(category)]; }
  HWND BrowseOf(Category category) const { return browses_[static_cast<size_t>(category)]; }

  HINSTANCE instance_;
  SetupEdition edition_;
  FormLayout layout_;
  // A combo box's drop-down list: what of the box's height at its making the list does not get,
  // the list's frame and its row height; measured on the first box.
  struct DropDownMeasure {
    int notListed = 0;
    int frame = 0;
    int row = 0;
  } dropDown_;
  HWND window_ = nullptr;
  HWND tooltip_ = nullptr;
  HWND lastFocus_ = nullptr;
  std::map<std::string, HWND> controls_;
  std::array<HWND, 7> checks_{};
  std::array<HWND, 7> edits_{};
  std::array<HWND, 7> browses_{};
  UniqueGdiObject font_;
  UniqueGdiObject boldFont_;
  UniqueGdiObject sideImage_;
  SIZE sideImageSize_{0, 0};
  SetupWindowHandlers handlers_;
  SetupPage page_ = SetupPage::Setup;
  std::string finishText_;
  bool offScreen_ = false;
  bool inHandler_ = false;
  TickClock clock_ = &SystemTicks;
  bool pumped_ = false;
  DWORD lastPump_ = 0;

  static DWORD SystemTicks();
};

// Runs the message loop of a window with dialog keys (Tab, Enter, Esc, access keys) until
// WM_QUIT; returns its exit code.
int RunMessageLoop(HWND window);
// Creates a bitmap from a 24-bit picture; an empty handle when that fails.
UniqueGdiObject MakeBitmap(const RgbImage& picture);
// The pixels of a picture stored compressed: a 24-bit bitmap file in the LZMA coder's "lzma"
// file form (its 5 bytes of properties, 8 for a length, then the stream with its end mark), as
// the build stores the side image. An empty picture when it cannot be read whole.
RgbImage DecodeStoredBitmap(const std::string& stored);
// The picture of such an RCDATA resource; an empty picture when it is missing or cannot be read.
RgbImage LoadStoredBitmapResource(HINSTANCE instance, int resourceId);
