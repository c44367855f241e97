// The setup window under Wine: it keeps every kind of state the runs set, as the in-memory
// view does, places its controls by the layout, and forwards clicks and dialog keys.

#include "SetupWindow.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Categories.h"
#include "ByteStream.h"
#include "Lzma.h"
#include "MemorySetupView.h"
#include "TextFile.h"

namespace {

// The window's clock in these tests: time moves only when a test moves it.
DWORD fakeTicks = 0;
// Returns the global tick count so that it matches the window's clock type and can be handed to
// SetClock; tests move time by adding to fakeTicks.
DWORD FakeTicks() { return fakeTicks; }

// One parameter of the suite: the edition and the dpi handed to the window's constructor.
struct WindowCase {
  SetupEdition edition;
  int dpi;
};

// Builds the suffix of each test's name; Full at 144 gives "Full144". The result stays letters and
// digits, which gtest needs in a parameter name.
std::string Name(const WindowCase& c) {
  return std::string(c.edition == SetupEdition::Full ? "Full" : "Classic") + std::to_string(c.dpi);
}

// The same steps on any view, so that the window can be compared with the in-memory one.
void ApplySteps(SetupView& view) {
  // Several steps set a state and then change it: Demo is cleared, then checked, and Help is
  // disabled, then enabled again. A view that kept only the first setting would differ from the
  // in-memory one.
  view.SetCaption("Norvik 4.2 - Setup");
  view.SetCheckCaption(Category::Doc, "Documentation (PDF)");
  view.SetChecked(Category::Unit, false);
  view.SetChecked(Category::Demo, false);
  view.SetChecked(Category::Demo, true);
  view.SetCategoryEnabled(Category::Header, false);
  view.SetCategoryEnabled(Category::Help, false);
  view.SetCategoryEnabled(Category::Help, true);
  view.AddChoice(Category::Package, "$(DELPHI)\\Norvik");
  view.AddChoice(Category::Package, "C:\\Components\\Norvik");
  // An empty choice is added here and to the palette; Choices is compared as a whole list, so the
  // window must keep the empty entry in its place as the in-memory view does.
  view.AddChoice(Category::Package, "");
  // A non-ASCII letter and an ampersand must come back unchanged through the control's text.
  view.AddChoice(Category::Unit, "c:\\Ünits & more");
  view.SetPathText(Category::Package, "C:\\Typed\\Folder");
  view.SetPathText(Category::Source, "$(DELPHI)\\Source");
  view.AddPaletteChoice("");
  view.AddPaletteChoice("Standard");
  view.AddPaletteChoice("Norvik Extra");
  view.SetPaletteText("Norvik");
  view.SetPaletteEnabled(false);
  view.SetStatusText("Delphi 7.0 Version");
  // FinishText is compared verbatim, trailing line breaks included.
  view.SetFinishText("Norvik for Delphi 7 installed\r\n\r\n3 directories, 12 files copied\r\n\r\n");
}

// Compares every getter of the view, expected first; each category's checks run under a trace of
// its check name, so a failure says which category differs.
void ExpectSameState(const SetupView& expected, const SetupView& actual) {
  EXPECT_EQ(actual.Caption(), expected.Caption());
  for (const CategoryInfo& info : kCategories) {
    SCOPED_TRACE(info.checkName);
    Category c = info.category;
    EXPECT_EQ(actual.CheckCaption(c), expected.CheckCaption(c));
    EXPECT_EQ(actual.Checked(c), expected.Checked(c));
    EXPECT_EQ(actual.CategoryEnabled(c), expected.CategoryEnabled(c));
    EXPECT_EQ(actual.Choices(c), expected.Choices(c));
    EXPECT_EQ(actual.PathText(c), expected.PathText(c));
  }
  EXPECT_EQ(actual.PaletteChoices(), expected.PaletteChoices());
  EXPECT_EQ(actual.PaletteText(), expected.PaletteText());
  EXPECT_EQ(actual.PaletteEnabled(), expected.PaletteEnabled());
  EXPECT_EQ(actual.StatusText(), expected.StatusText());
  EXPECT_EQ(actual.FinishText(), expected.FinishText());
  EXPECT_EQ(actual.CurrentPage(), expected.CurrentPage());
}

// GetWindowRect gives screen coordinates; mapping both corners into the parent gives the rectangle
// in the parent's client space, which is the space the layout's rectangles use.
RECT ClientRectOf(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Reads a window's text into a 4096-byte buffer. Longer text comes back cut, so it suits only the
// short texts the tests compare.
std::string TextOf(HWND window) {
  char text[4096] = {};
  GetWindowTextA(window, text, sizeof(text));
  return text;
}

// Each test gets a newly created window with the clock at 1000. Each handler appends its name and
// a semicolon to calls_, so one string comparison checks which handlers ran and in what order.
class SetupWindowTest : public ::testing::TestWithParam<WindowCase> {
 protected:
  void SetUp() override {
    window_ = std::make_unique<SetupWindow>(GetModuleHandleA(nullptr), GetParam().edition, GetParam().dpi);
    // A fatal failure in SetUp stops the test before its body, so no test runs on a window that
    // was never created.
    ASSERT_TRUE(window_->Create());
    // fakeTicks is global and outlives each test, so it is reset here before the clock is handed
    // over.
    fakeTicks = 1000;
    window_->SetClock(FakeTicks);
    SetupWindowHandlers handlers;
    handlers.install = [this] { calls_ += "install;"; };
    handlers.cancel = [this] { calls_ += "cancel;"; };
    handlers.info = [this] { calls_ += "info;"; };
    handlers.browse = [this](int tag) { calls_ += "browse " + std::to_string(tag) + ";"; };
    handlers.close = [this] { calls_ += "close;"; };
    window_->SetHandlers(handlers);
  }
  void TearDown() override {
    // The window is destroyed first; the loop below then removes whatever is still queued for this
    // thread.
    window_.reset();
    MSG message;  // a quit request of one test must not end the next one's loop
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // A key as the message loop would hand it over: to IsDialogMessage first.
  void PressKey(WPARAM key) {
    HWND focus = GetFocus();
    // The message is aimed at the focused control, or at the window when nothing has focus; an
    // lParam of 1 is a repeat count of one. IsDialogMessage turns Enter and Esc into WM_COMMAND
    // messages for the window. Only keys it does not take are translated and dispatched.
    MSG message = {focus ? focus : window_->hwnd(), WM_KEYDOWN, key, 1, 0, {0, 0}};
    if (!IsDialogMessageA(window_->hwnd(), &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  void ShowAndFocus() {
    // The window is created hidden, so it is shown before focus is set.
    window_->Show(SW_SHOW);
    SetForegroundWindow(window_->hwnd());
    // Focus goes to the current page's default button, so that Enter and Esc reach the dialog
    // manager from a control inside the window.
    SetFocus(window_->Control(window_->CurrentPage() == SetupPage::Setup ? "OKBtn" : "CloseBtn"));
  }

  std::unique_ptr<SetupWindow> window_;
  std::string calls_;
};

TEST_P(SetupWindowTest, StartsLikeTheStoredLayout) {
  MemorySetupView fresh(GetParam().edition);
  EXPECT_EQ(window_->Caption(), "Setup");
  EXPECT_EQ(window_->CurrentPage(), SetupPage::Setup);
  for (const CategoryInfo& info : kCategories) {
    SCOPED_TRACE(info.checkName);
    EXPECT_TRUE(window_->Checked(info.category));
    EXPECT_TRUE(window_->CategoryEnabled(info.category));
    EXPECT_TRUE(window_->Choices(info.category).empty());
    // Before any run sets a caption, the check boxes show the caption of the edition the window
    // was made for.
    EXPECT_EQ(window_->CheckCaption(info.category),
              GetParam().edition == SetupEdition::Full ? info.fullCaption : info.classicCaption);
  }
  EXPECT_TRUE(window_->PaletteEnabled());
  EXPECT_TRUE(IsWindowEnabled(window_->Control("OKBtn")));
  EXPECT_EQ(TextOf(window_->Control("OKBtn")), "Install");
  EXPECT_EQ(TextOf(window_->Control("CancelBtn")), "Cancel");
  EXPECT_EQ(TextOf(window_->Control("InfoBtn")), "Info...");
  EXPECT_EQ(TextOf(window_->Control("CloseBtn")), "Close");
  EXPECT_EQ(TextOf(window_->Control("Label1")), "Component palette page");
  EXPECT_EQ(TextOf(window_->Control("PackageBrowse")), "...");
}

TEST_P(SetupWindowTest, KeepsEveryKindOfStateLikeTheMemoryView) {
  MemorySetupView memory(GetParam().edition);
  for (const CategoryInfo& info : kCategories)  // the window shows the edition's captions from the start
    memory.SetCheckCaption(info.category, window_->CheckCaption(info.category));
  ApplySteps(memory);
  ApplySteps(*window_);
  ExpectSameState(memory, *window_);

  // What the controls show, not only what the view answers.
  EXPECT_EQ(TextOf(window_->hwnd()), "Norvik 4.2 - Setup");
  // Disabling a category disables its check box, its path box and its Browse button together.
  EXPECT_FALSE(IsWindowEnabled(window_->Control("HeaderCheck")));
  EXPECT_FALSE(IsWindowEnabled(window_->Control("HeaderEdit")));
  EXPECT_FALSE(IsWindowEnabled(window_->Control("HeaderBrowse")));
  // Help was disabled and then enabled again, so its Browse button must be enabled once more.
  EXPECT_TRUE(IsWindowEnabled(window_->Control("HelpBrowse")));
  EXPECT_EQ(TextOf(window_->Control("FinishLabel")), memory.FinishText());

  // Install can be turned off and on again, and the OK button follows each change.
  window_->SetInstallEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(window_->Control("OKBtn")));
  window_->SetInstallEnabled(true);
  EXPECT_TRUE(IsWindowEnabled(window_->Control("OKBtn")));
}

// Counts the texts a control is sent, through a window procedure put in front of its own.
struct TextCounter {
  // The state is static because a window procedure has no pointer to an object. Only one control
  // is hooked at a time, and it is unhooked before the next one.
  static int count;
  static WNDPROC original;
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_SETTEXT is counted before it is passed on, so the control still receives and shows the
    // text.
    if (message == WM_SETTEXT) ++count;
    return CallWindowProcA(original, window, message, wParam, lParam);
  }
};
int TextCounter::count = 0;
WNDPROC TextCounter::original = nullptr;

// Each new text makes a control lay itself out and redraw; the same text again must not.
TEST_P(SetupWindowTest, TextSetAgainUnchangedIsNotSentAgain) {
  struct Case {
    const char* control;
    std::function<void(SetupView&, const std::string&)> set;
  };
  // An empty control name stands for the top-level window, whose text is the caption.
  const Case cases[] = {
      {"", [](SetupView& v, const std::string& t) { v.SetCaption(t); }},
      {"DocCheck", [](SetupView& v, const std::string& t) { v.SetCheckCaption(Category::Doc, t); }},
      {"SourceEdit", [](SetupView& v, const std::string& t) { v.SetPathText(Category::Source, t); }},
      {"PaletteEdit", [](SetupView& v, const std::string& t) { v.SetPaletteText(t); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.control ? c.control : "window");
    HWND control = *c.control ? window_->Control(c.control) : window_->hwnd();
    ASSERT_NE(control, nullptr);
    TextCounter::count = 0;
    // SetWindowLongPtrA returns the procedure it replaced; Proc forwards to it, and it is put back
    // at the end of the loop.
    TextCounter::original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TextCounter::Proc)));
    c.set(*window_, "C:\\Components\\Norvik");
    c.set(*window_, "C:\\Components\\Norvik");
    // The second set with the same text must not send anything: one WM_SETTEXT for two calls.
    EXPECT_EQ(TextCounter::count, 1);
    c.set(*window_, "C:\\Components\\Other");
    // A different text is sent, so the count rises to 2.
    EXPECT_EQ(TextCounter::count, 2);
    EXPECT_EQ(TextOf(control), "C:\\Components\\Other");
    SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TextCounter::original));
  }
}

TEST_P(SetupWindowTest, ShowsOnePageAtATime) {
  // Children count as invisible while their parent is hidden, so this check binds only if the
  // window is already shown.
  EXPECT_TRUE(IsWindowVisible(window_->Control("PackageEdit")) || !IsWindowVisible(window_->hwnd()));
  window_->Show(SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(window_->Control("OKBtn")));
  EXPECT_FALSE(IsWindowVisible(window_->Control("CloseBtn")));
  EXPECT_FALSE(IsWindowVisible(window_->Control("FinishLabel")));

  // The finish page hides the OK button and every path box and shows Close and the finish text.
  // The status bar stays visible on both pages.
  window_->ShowPage(SetupPage::Finish);
  EXPECT_EQ(window_->CurrentPage(), SetupPage::Finish);
  EXPECT_TRUE(IsWindowVisible(window_->Control("CloseBtn")));
  EXPECT_TRUE(IsWindowVisible(window_->Control("FinishLabel")));
  EXPECT_TRUE(IsWindowVisible(window_->Control("StatusBar")));
  for (const CategoryInfo& info : kCategories) EXPECT_FALSE(IsWindowVisible(window_->Control(info.editName)));
  EXPECT_FALSE(IsWindowVisible(window_->Control("OKBtn")));

  window_->ShowPage(SetupPage::Setup);
  for (const CategoryInfo& info : kCategories) EXPECT_TRUE(IsWindowVisible(window_->Control(info.editName)));
  EXPECT_TRUE(IsWindowVisible(window_->Control("StatusBar")));
  EXPECT_FALSE(IsWindowVisible(window_->Control("FinishLabel")));
}

// The height of a combo box's drop-down list when it is dropped.
int DroppedListHeight(HWND combo) {
  // Returns -1 when the box has no combo box information. Otherwise it drops the list, reads the
  // list window's height from its screen rectangle, and closes the list again.
  COMBOBOXINFO info = {};
  info.cbSize = sizeof(info);
  if (!GetComboBoxInfo(combo, &info)) return -1;
  SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
  RECT list = {};
  GetWindowRect(info.hwndList, &list);
  SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
  return list.bottom - list.top;
}

// The lists keep the height they are given; dropped with more choices than fit, each is as high
// as a list that trims itself to whole rows, made as the window makes its boxes.
TEST_P(SetupWindowTest, DroppedListsAreWholeRowsAsATrimmingListMakesThem) {
  window_->Show(SW_SHOW);
  LayoutRect box = window_->layout().RectOf("PaletteEdit");
  // A reference box made like the window's boxes: its height is the field's plus the layout's list
  // height. It lacks CBS_NOINTEGRALHEIGHT, so its list shortens itself to a whole number of rows.
  HWND trimming = CreateWindowExA(0, WC_COMBOBOXA, "", WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                                  box.left, box.top, box.width, box.height + window_->layout().comboListHeight,
                                  window_->hwnd(), nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(trimming, nullptr);
  HWND palette = window_->Control("PaletteEdit");
  // The reference gets the palette box's font, so its rows are as high as the rows of the boxes it
  // is compared with.
  SendMessageA(trimming, WM_SETFONT, SendMessageA(palette, WM_GETFONT, 0, 0), FALSE);
  std::vector<HWND> combos = {palette};
  for (const CategoryInfo& info : kCategories) combos.push_back(window_->Control(info.editName));
  std::vector<HWND> filled = combos;
  filled.push_back(trimming);
  // Forty entries are more than any list shows at once, so each dropped list is as high as it is
  // allowed to be.
  for (HWND combo : filled)
    for (int i = 0; i < 40; ++i) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("C:\\Choice"));

  const int expected = DroppedListHeight(trimming);
  const int row = static_cast<int>(SendMessageA(palette, CB_GETITEMHEIGHT, 0, 0));
  // Guards against a list that shows only a few rows, where equal heights would prove little.
  EXPECT_GT(expected, 5 * row);  // several rows, not the few that a short list shows
  // The palette box and each category's path box must drop a list exactly as high as the reference
  // list.
  for (HWND combo : combos) EXPECT_EQ(DroppedListHeight(combo), expected) << GetDlgCtrlID(combo);
  DestroyWindow(trimming);
}

TEST_P(SetupWindowTest, BrowseButtonsCarryTheHintBrowse) {
  window_->Show(SW_SHOW);
  struct Search {
    HWND owner;
    HWND tooltip = nullptr;
  } search{window_->hwnd()};
  // The lambda captures nothing, so it converts to the callback pointer that EnumThreadWindows
  // needs. It looks for a tooltip window owned by the setup window, and returning FALSE stops the
  // search at the first one.
  EnumThreadWindows(GetCurrentThreadId(), [](HWND candidate, LPARAM data) CALLBACK -> BOOL {
    auto* s = reinterpret_cast<Search*>(data);
    char className[64] = {};
    GetClassNameA(candidate, className, sizeof(className));
    if (lstrcmpiA(className, TOOLTIPS_CLASSA) != 0 || GetWindow(candidate, GW_OWNER) != s->owner) return TRUE;
    s->tooltip = candidate;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&search));
  ASSERT_NE(search.tooltip, nullptr);
  // One tool for each of the seven Browse buttons, and no other tools.
  EXPECT_EQ(SendMessageA(search.tooltip, TTM_GETTOOLCOUNT, 0, 0), 7);
  for (const CategoryInfo& info : kCategories) {
    SCOPED_TRACE(info.browseName);
    char text[80] = {};
    TTTOOLINFOA tool = {};
    // Each tool is found by the window and the button's handle as its id. TTM_GETTEXTA copies the
    // text into the 80-byte buffer that lpszText points to.
    tool.cbSize = TTTOOLINFOA_V1_SIZE;
    tool.hwnd = window_->hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(window_->Control(info.browseName));
    tool.lpszText = text;
    SendMessageA(search.tooltip, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(text, "Browse");
  }
}

TEST_P(SetupWindowTest, FinishTextLongerThanThePageScrolls) {
  window_->Show(SW_SHOW);
  window_->ShowPage(SetupPage::Finish);
  HWND finish = window_->Control("FinishLabel");
  // A text of one line and two line breaks fits the page.
  window_->SetFinishText("One line\r\n\r\n");
  SCROLLINFO before = {};
  before.cbSize = sizeof(before);
  before.fMask = SIF_ALL;
  GetScrollInfo(finish, SB_VERT, &before);
  // The range is at most one more than the page, so there is nothing to scroll.
  EXPECT_LE(before.nMax - before.nMin + 1, static_cast<int>(before.nPage) + 1);

  std::string text;
  // Sixty paragraphs, each long enough to wrap, are far more than the page shows.
  for (int i = 1; i <= 60; ++i)
    text += "Message " + std::to_string(i) + ": a paragraph that the run reported, long enough to wrap at the "
            "width of the finish page.\r\n\r\n";
  text += "Note: the last line\r\n\r\n";
  window_->SetFinishText(text);
  SCROLLINFO after = {};
  after.cbSize = sizeof(after);
  after.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(finish, SB_VERT, &after));
  // The range must exceed the page, or the lines below the page could not be reached.
  EXPECT_GT(after.nMax - after.nMin + 1, static_cast<int>(after.nPage)) << "no scroll range for hidden lines";
  // Appending on the shown page keeps the newest paragraph in sight.
  EXPECT_GT(after.nPos, 0);
  EXPECT_EQ(window_->FinishText(), text);

  // Lone line feeds, as a text of the settings file may bring, break lines as well.
  window_->SetFinishText("first\nsecond\r\n\r\n");
  EXPECT_EQ(window_->FinishText(), "first\nsecond\r\n\r\n");
  // The text makes four lines: "first", "second" after the lone line feed, and two empty lines
  // after the two "\r\n". FinishText still returns the text exactly as it was given, lone line
  // feed and all.
  EXPECT_EQ(SendMessageA(finish, EM_GETLINECOUNT, 0, 0), 4);
}

TEST_P(SetupWindowTest, ControlsSitWhereTheLayoutSaysAtTheScreenDpi) {
  RECT client;
  GetClientRect(window_->hwnd(), &client);
  // The client area is exactly the layout's size, which the layout gives at the window's dpi.
  EXPECT_EQ(client.right, window_->layout().clientWidth);
  EXPECT_EQ(client.bottom, window_->layout().clientHeight);
  for (const LayoutItem& item : window_->layout().items) {
    HWND control = window_->Control(item.name);
    if (!control) continue;  // the panels are painted, not windows
    SCOPED_TRACE(item.name);
    RECT r = ClientRectOf(control);
    EXPECT_EQ(r.left, item.rect.left);
    EXPECT_EQ(r.top, item.rect.top);
    EXPECT_EQ(r.right - r.left, item.rect.width);
    // A name containing "Edit" is a combo box, except FinishLabel; every other control must have
    // exactly the layout's height.
    if (item.name.find("Edit") == std::string::npos || item.name == "FinishLabel")
      EXPECT_EQ(r.bottom - r.top, item.rect.height);
    else
      EXPECT_LE(r.bottom - r.top, item.rect.height + 1);  // a closed combo box: its field only
  }
}

TEST_P(SetupWindowTest, EveryCaptionFitsItsControl) {
  HDC dc = GetDC(window_->hwnd());
  int box = GetSystemMetrics(SM_CXMENUCHECK) + 6;  // a check box's square and its gap
  for (const char* name : {"Label1", "OKBtn", "CancelBtn", "InfoBtn", "CloseBtn", "PackageBrowse", "PackageCheck",
                           "UnitCheck", "HeaderCheck", "SourceCheck", "DemoCheck", "HelpCheck", "DocCheck"}) {
    SCOPED_TRACE(name);
    HWND control = window_->Control(name);
    ASSERT_TRUE(control);
    // The text is measured in the control's own font, which is selected into the window's DC and
    // put back after measuring.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(control, WM_GETFONT, 0, 0)));
    std::string text = TextOf(control);
    if (std::string(name) == "DocCheck") text += " (PDF)";  // the longest caption start-up may give it
    RECT bounds = {0, 0, 0, 0};
    // DT_CALCRECT only measures: bounds gets the width and height of the single line, and nothing
    // is drawn.
    DrawTextA(dc, text.c_str(), -1, &bounds, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    RECT r;
    GetClientRect(control, &r);
    // Check boxes lose their square and its gap from the width; other controls keep 6 pixels of
    // room.
    int room = r.right - (std::string(name).find("Check") != std::string::npos ? box : 6);
    EXPECT_LE(bounds.right, room) << text;
    EXPECT_LE(bounds.bottom, r.bottom) << text;
  }
  ReleaseDC(window_->hwnd(), dc);
}

TEST_P(SetupWindowTest, ForwardsClicksAndDialogKeys) {
  ShowAndFocus();
  SendMessageA(window_->Control("HeaderBrowse"), BM_CLICK, 0, 0);
  SendMessageA(window_->Control("DocBrowse"), BM_CLICK, 0, 0);
  SendMessageA(window_->Control("InfoBtn"), BM_CLICK, 0, 0);
  SendMessageA(window_->Control("OKBtn"), BM_CLICK, 0, 0);
  SendMessageA(window_->Control("CancelBtn"), BM_CLICK, 0, 0);
  // The Header and Doc buttons pass tags 3 and 7, the values their handler receives.
  EXPECT_EQ(calls_, "browse 3;browse 7;info;install;cancel;");

  calls_.clear();
  PressKey(VK_RETURN);  // the default button
  PressKey(VK_ESCAPE);
  EXPECT_EQ(calls_, "install;cancel;");

  calls_.clear();
  window_->SetInstallEnabled(false);
  // With Install disabled, neither Enter nor a WM_COMMAND sent straight to the window reaches the
  // install handler, so the window itself checks whether Install is enabled.
  PressKey(VK_RETURN);
  SendMessageA(window_->hwnd(), WM_COMMAND, MAKEWPARAM(SetupWindow::kInstallId, BN_CLICKED), 0);
  EXPECT_EQ(calls_, "");
  window_->SetInstallEnabled(true);

  window_->ShowPage(SetupPage::Finish);
  calls_.clear();
  PressKey(VK_ESCAPE);  // no cancel button on the finish page
  PressKey(VK_RETURN);  // "Close" is its default button
  SendMessageA(window_->Control("CloseBtn"), BM_CLICK, 0, 0);
  SendMessageA(window_->hwnd(), WM_CLOSE, 0, 0);
  // Four actions give three closes: Enter, the click on Close and WM_CLOSE each call close, and
  // Esc calls nothing.
  EXPECT_EQ(calls_, "close;close;close;");

  window_->ShowPage(SetupPage::Setup);
  calls_.clear();
  SendMessageA(window_->hwnd(), WM_CLOSE, 0, 0);
  // Back on the setup page, closing the window calls cancel, not close.
  EXPECT_EQ(calls_, "cancel;");
}

TEST_P(SetupWindowTest, ClicksWhileAHandlerRunsAreIgnored) {
  ShowAndFocus();
  SetupWindowHandlers handlers;
  // The install handler posts a Cancel click, a close and a Browse click, then pumps messages as
  // long work does.
  handlers.install = [this] {
    calls_ += "install;";
    // Long work pumps messages: a click on Cancel or a close must not run in the middle of it.
    PostMessageA(window_->hwnd(), WM_COMMAND, MAKEWPARAM(SetupWindow::kCancelId, BN_CLICKED), 0);
    PostMessageA(window_->hwnd(), WM_CLOSE, 0, 0);
    PostMessageA(window_->hwnd(), WM_COMMAND, MAKEWPARAM(SetupWindow::kBrowseId + 2, BN_CLICKED), 0);
    // Forty ticks pass, more than the thirty-tick spacing the next test finds, so KeepResponsive
    // pumps the messages just posted.
    fakeTicks += 40;
    window_->KeepResponsive();
    calls_ += "done;";
  };
  handlers.cancel = [this] { calls_ += "cancel;"; };
  handlers.browse = [this](int) { calls_ += "browse;"; };
  window_->SetHandlers(handlers);
  SendMessageA(window_->Control("OKBtn"), BM_CLICK, 0, 0);
  // None of the three posted messages reached its handler while install ran; only install and its
  // own end are recorded.
  EXPECT_EQ(calls_, "install;done;");
}

TEST_P(SetupWindowTest, KeepResponsivePumpsAndLeavesAQuitRequestForTheLoop) {
  PostMessageA(window_->hwnd(), WM_COMMAND, MAKEWPARAM(SetupWindow::kInfoId, BN_CLICKED), 0);
  // The first call pumps, so the posted Info click runs its handler right away.
  window_->KeepResponsive();
  EXPECT_EQ(calls_, "info;");

  fakeTicks += 40;
  // A quit request is posted before the next pump. KeepResponsive must leave WM_QUIT in the queue
  // with its exit code 3, which the loop below finds.
  PostQuitMessage(3);
  PostMessageA(window_->hwnd(), WM_COMMAND, MAKEWPARAM(SetupWindow::kInfoId, BN_CLICKED), 0);
  window_->KeepResponsive();
  MSG message;
  bool quit = false;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    if (message.message == WM_QUIT) quit = message.wParam == 3;
  EXPECT_TRUE(quit);
}

TEST_P(SetupWindowTest, KeepResponsivePumpsAtMostOncePerIntervalAcrossTheClocksWrap) {
  struct Case {
    const char* name;
    DWORD start;
  } cases[] = {{"mid-range", 1000}, {"just before the wrap", 0xFFFFFFF0u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakeTicks = c.start;
    // Each case replaces window_, which destroys the old window, so the new window has not yet
    // pumped and the next call is again its first.
    window_ = std::make_unique<SetupWindow>(GetModuleHandleA(nullptr), GetParam().edition, GetParam().dpi);
    ASSERT_TRUE(window_->Create());
    window_->SetClock(FakeTicks);
    SetupWindowHandlers handlers;
    handlers.info = [this] { calls_ += "info;"; };
    window_->SetHandlers(handlers);
    calls_.clear();

    window_->KeepResponsive();  // the first call always pumps
    PostMessageA(window_->hwnd(), WM_COMMAND, MAKEWPARAM(SetupWindow::kInfoId, BN_CLICKED), 0);
    fakeTicks += 29;
    // Twenty-nine ticks after the last pump are too few, so the posted Info click stays queued.
    window_->KeepResponsive();
    EXPECT_EQ(calls_, "");
    fakeTicks += 1;
    // At thirty ticks the call pumps and the Info handler runs.
    window_->KeepResponsive();
    EXPECT_EQ(calls_, "info;");
  }
}

TEST_P(SetupWindowTest, MovesOffTheScreen) {
  // The window is moved off the screen before it is shown; Show must keep it there.
  window_->MoveOffScreen();
  window_->Show(SW_SHOW);
  RECT frame;
  GetWindowRect(window_->hwnd(), &frame);
  // The window's left edge lies at least 10 pixels past the right edge of the screen.
  EXPECT_GE(frame.left, GetSystemMetrics(SM_CXSCREEN) + 10);
  EXPECT_TRUE(window_->IsOffScreen());
}

TEST_P(SetupWindowTest, PaintsTheSideImageInsideTheBevel) {
  SIZE size = window_->SideImageSize();
  LayoutRect panel = window_->layout().RectOf("ImagePanel");
  // The image area is 4 pixels smaller than the panel each way, 2 on each side for the bevel; the
  // pixel 2 in from the corner is already image.
  EXPECT_EQ(size.cx, panel.width - 4);
  EXPECT_EQ(size.cy, panel.height - 4);
  RgbImage red(size.cx, size.cy);
  for (int y = 0; y < red.height; ++y)
    for (int x = 0; x < red.width; ++x) red.at(x, y)[2] = 255;
  window_->SetSideImage(red);
  window_->Show(SW_SHOW);
  // UpdateWindow paints at once, so the pixels read below are those of the new image.
  UpdateWindow(window_->hwnd());
  HDC dc = GetDC(window_->hwnd());
  EXPECT_EQ(GetPixel(dc, panel.left + panel.width / 2, panel.top + panel.height / 2), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, panel.left + 2, panel.top + 2), RGB(255, 0, 0));
  EXPECT_NE(GetPixel(dc, panel.left, panel.top), RGB(255, 0, 0));  // the bevel stays
  ReleaseDC(window_->hwnd(), dc);

  window_->SetSideImage(RgbImage());  // a failed fit leaves the black panel
  UpdateWindow(window_->hwnd());
  dc = GetDC(window_->hwnd());
  EXPECT_EQ(GetPixel(dc, panel.left + panel.width / 2, panel.top + panel.height / 2), RGB(0, 0, 0));
  ReleaseDC(window_->hwnd(), dc);
}

// Four cases: Full96, Classic120, Full144 and Classic144.
INSTANTIATE_TEST_SUITE_P(Editions, SetupWindowTest,
                         ::testing::Values(WindowCase{SetupEdition::Full, 96}, WindowCase{SetupEdition::Classic, 120},
                                           WindowCase{SetupEdition::Full, 144},
                                           WindowCase{SetupEdition::Classic, 144}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return Name(info.param); });

TEST(SideImageResource, BitmapsRoundTripThroughGdi) {
  RgbImage picture(5, 3);
  // Fills the 45 bytes with multiples of 11 kept to 8 bits; 24 times 11 is 264, stored as 8.
  for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = static_cast<uint8_t>(i * 11);
  UniqueGdiObject bitmap = MakeBitmap(picture);
  ASSERT_TRUE(bitmap);
  BITMAP header = {};
  GetObjectA(bitmap.get(), sizeof(header), &header);
  EXPECT_EQ(header.bmWidth, 5);
  EXPECT_EQ(header.bmBitsPixel, 24);
  // An empty picture gives an empty handle.
  EXPECT_FALSE(MakeBitmap(RgbImage()));
  // A resource that is not there reads as an empty picture, which the fit step tolerates.
  EXPECT_TRUE(LoadStoredBitmapResource(GetModuleHandleA(nullptr), 4242).empty());
}

// The side image as the program stores it (the artwork compressed at build time) and as the
// artwork is: the stored form must give exactly the artwork's pixels, as GDI reads them.
std::string BuildMachinePath(std::string path) {
  // The build gives paths with forward slashes; they become a Wine path on drive Z:, so "/a/b.bmp"
  // becomes "Z:\a\b.bmp".
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

std::string FileBytes(const std::string& path) {
  std::string bytes;
  // EXPECT rather than ASSERT: an unreadable file fails the test and gives empty bytes, and the
  // callers go on.
  EXPECT_TRUE(ReadWholeFile(path, &bytes, nullptr)) << path;
  return bytes;
}

// A bitmap file's pixels as GDI reads them, 24 bits a pixel from the top row down.
RgbImage PixelsAsGdiReadsThem(const std::string& file) {
  // LR_CREATEDIBSECTION loads the file as a DIB section; an empty handle or a failed GetObjectA
  // gives an empty picture.
  UniqueGdiObject bitmap(LoadImageA(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  BITMAP header = {};
  if (!bitmap || !GetObjectA(bitmap.get(), sizeof(header), &header)) return {};
  const int width = header.bmWidth, height = std::abs(header.bmHeight);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height asks GetDIBits for the rows from the top row down.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  // Each row is padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16; a width
  // of 92 needs 276, already a multiple of 4.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
  std::vector<uint8_t> rows(stride * height);
  HDC screen = GetDC(nullptr);
  const int got = GetDIBits(screen, static_cast<HBITMAP>(bitmap.get()), 0, height, rows.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  // Any count other than the full height gives an empty picture rather than a partial one.
  if (got != height) return {};
  RgbImage picture(width, height);
  // Only width times 3 bytes of each row are copied, leaving the padding behind.
  for (int y = 0; y < height; ++y) memcpy(picture.at(0, y), rows.data() + stride * y, static_cast<size_t>(width) * 3);
  return picture;
}

TEST(SideImageResource, StoredCompressedGivesTheArtworksPixels) {
  const RgbImage expected = PixelsAsGdiReadsThem(BuildMachinePath(SIDE_IMAGE_BMP));
  ASSERT_EQ(expected.width, 92);
  ASSERT_EQ(expected.height, 362);
  const std::string stored = FileBytes(BuildMachinePath(SIDE_IMAGE_STORED));
  // The stored form must be under a tenth of the bitmap file's size.
  EXPECT_LT(stored.size(), FileBytes(BuildMachinePath(SIDE_IMAGE_BMP)).size() / 10);

  const RgbImage decoded = DecodeStoredBitmap(stored);
  EXPECT_EQ(decoded.width, expected.width);
  EXPECT_EQ(decoded.height, expected.height);
  EXPECT_TRUE(decoded.pixels == expected.pixels);
}

// Stored as the build stores it: the coder's properties, 8 bytes for a length it leaves unsaid,
// then the stream.
std::string Stored(const std::string& content) {
  std::string data = content;
  MemorySource in(data);
  StringSink out;
  EXPECT_EQ(LzmaCompress(in, out), LzmaResult::kOk);
  // The first 5 bytes are the coder's properties and the rest is the stream. Eight bytes of 0xFF
  // go between them, the length field of the "lzma" file form with every bit set, which the form
  // reads as a length not given.
  return out.text.substr(0, 5) + std::string(8, '\xff') + out.text.substr(5);
}

TEST(SideImageResource, StoredPictureThatCannotBeReadIsEmpty) {
  const std::string stored = FileBytes(BuildMachinePath(SIDE_IMAGE_STORED));
  const std::string artwork = FileBytes(BuildMachinePath(SIDE_IMAGE_BMP));
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The 13 bytes are the 5 bytes of properties and the 8 of length, with no stream. The 54 bytes
  // are a bitmap file's 14-byte file header and 40-byte info header, with no pixels after them.
  const Case cases[] = {
      {"nothing", std::string()},
      {"its header alone", stored.substr(0, 13)},
      {"cut short", stored.substr(0, stored.size() / 2)},
      {"no bitmap", Stored("not a bitmap")},
      {"a bitmap whose pixels end early", Stored(artwork.substr(0, artwork.size() - 100))},
      {"a bitmap without its pixels", Stored(artwork.substr(0, 54))},
  };
  for (const Case& c : cases) EXPECT_TRUE(DecodeStoredBitmap(c.bytes).empty()) << c.what;
  // The whole artwork stored this way reads back: the cases above fail for what they change.
  EXPECT_FALSE(DecodeStoredBitmap(Stored(artwork)).empty());
}

}  // namespace
