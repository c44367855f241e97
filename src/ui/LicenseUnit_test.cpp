// The licence window under Wine: rich text is shown formatted, other text as it is, and only
// "I Agree" agrees.

#include "LicenseUnit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The text starts with the rich-text header, so the viewer should show its words formatted and
// none of its control words, such as \b.
const char kRichText[] = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Licence {\\b terms} here.\\par Second line.\\par}";

std::string ViewerText(const TLicenseForm& form) {
  // The zero-filled buffer keeps the result terminated even when GetWindowTextA reads nothing; at
  // most 2047 characters come back.
  char text[2048] = {};
  GetWindowTextA(form.Control("RichEdit"), text, sizeof(text));
  return text;
}

// Queues what the user does, then shows the window; the modal loop carries the steps out.
bool ShowAndDo(TLicenseForm& form, HWND owner, const std::function<void(TLicenseForm&)>& act) {
  // act runs before ShowModal so that what it posts waits in the queue until the modal loop pulls
  // it; after ShowModal it would never run, because ShowModal returns only once the window is
  // done.
  act(form);
  return form.ShowModal(owner);
}

// lParam 1 is a repeat count of one; 0xC0000001 also sets the previous-state and transition bits
// that mark a key release.
void PostKey(HWND window, WPARAM key) {
  PostMessageA(window, WM_KEYDOWN, key, 1);
  PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

}  // namespace

TEST(LicenseForm, RichTextIsShownFormattedOtherTextAsItIs) {
  TLicenseForm rich(GetModuleHandleA(nullptr), 120);
  ASSERT_TRUE(rich.Create(kRichText));
  // The choice between rich and plain text is made in Create, before the window is shown.
  EXPECT_TRUE(rich.ShowsRichText());
  std::string shown = ViewerText(rich);
  EXPECT_NE(shown.find("Licence terms here."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("\\b"), std::string::npos) << shown;

  TLicenseForm plain(GetModuleHandleA(nullptr), 120);
  // The rich-text header here is not at the start of the text, so the whole text must be shown as
  // it is, braces and backslashes included.
  std::string text = "Plain licence.\r\n{\\rtf1 is not at the start}\r\nEnd.";
  ASSERT_TRUE(plain.Create(text));
  EXPECT_FALSE(plain.ShowsRichText());
  shown = ViewerText(plain);
  EXPECT_NE(shown.find("{\\rtf1 is not at the start}"), std::string::npos) << shown;
  EXPECT_NE(shown.find("End."), std::string::npos);

  // A long line wraps at the viewer's width instead of running off to the right.
  TLicenseForm wide(GetModuleHandleA(nullptr), 96);
  std::string words;
  while (words.size() < 3000) words += "licence ";
  ASSERT_TRUE(wide.Create(words));
  // Shown without activation so that the viewer has its real size to wrap against; EM_GETLINECOUNT
  // counts the wrapped lines on the screen.
  ShowWindow(wide.hwnd(), SW_SHOWNA);
  EXPECT_GT(SendMessageA(wide.Control("RichEdit"), EM_GETLINECOUNT, 0, 0), 5);
  ShowWindow(wide.hwnd(), SW_HIDE);
}

TEST(LicenseForm, BorderlessCentredWithItsCaptionAndButtons) {
  // The layout is checked at 100%, 125% and 150% scaling, so the client size must follow the
  // scaled layout at each of them.
  for (int dpi : {96, 120, 144}) {
    SCOPED_TRACE(dpi);
    TLicenseForm form(GetModuleHandleA(nullptr), dpi);
    std::string longText;
    // 200 lines are more than the viewer can show at once, so the vertical scroll bar is needed.
    for (int line = 0; line < 200; ++line) longText += "Licence line " + std::to_string(line) + "\r\n";
    ASSERT_TRUE(form.Create(longText));
    char caption[64] = {};
    GetWindowTextA(form.hwnd(), caption, sizeof(caption));
    EXPECT_STREQ(caption, "License Agreement");
    LONG style = GetWindowLongA(form.hwnd(), GWL_STYLE);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_FALSE(style & WS_THICKFRAME);
    RECT client, frame;
    GetClientRect(form.hwnd(), &client);
    GetWindowRect(form.hwnd(), &frame);
    EXPECT_EQ(client.right, form.layout().clientWidth);
    EXPECT_EQ(client.bottom, form.layout().clientHeight);
    // The window's horizontal centre may be up to 2 pixels from the screen's, which allows for the
    // integer halving of odd widths.
    EXPECT_NEAR((frame.left + frame.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 2);
    // The viewer shows its scroll bars when the text needs them; lines wrap, so only the
    // vertical one is needed here.
    ShowWindow(form.hwnd(), SW_SHOWNA);
    LONG viewerStyle = GetWindowLongA(form.Control("RichEdit"), GWL_STYLE);
    EXPECT_TRUE(viewerStyle & ES_READONLY);
    EXPECT_TRUE(viewerStyle & WS_VSCROLL);
    SCROLLINFO range = {};
    range.cbSize = sizeof(range);
    range.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(form.Control("RichEdit"), SB_VERT, &range));
    // A scroll range larger than one page proves that the text really overflows the viewer.
    EXPECT_GT(range.nMax - range.nMin + 1, static_cast<int>(range.nPage));
    ShowWindow(form.hwnd(), SW_HIDE);
    GetWindowTextA(form.Control("OKBtn"), caption, sizeof(caption));
    // The & makes A the access key, which the Alt+A case below relies on.
    EXPECT_STREQ(caption, "I &Agree");
    GetWindowTextA(form.Control("CancelBtn"), caption, sizeof(caption));
    EXPECT_STREQ(caption, "I &Don't Agree");
  }
}

TEST(LicenseForm, OnlyIAgreeAgrees) {
  // Each case posts its input before the modal loop starts; agreed is the result ShowModal must
  // return.
  struct Case {
    const char* name;
    std::function<void(TLicenseForm&)> act;
    bool agreed;
  } cases[] = {
      {"I Agree", [](TLicenseForm& f) { PostMessageA(f.Control("OKBtn"), BM_CLICK, 0, 0); }, true},
      {"I Don't Agree", [](TLicenseForm& f) { PostMessageA(f.Control("CancelBtn"), BM_CLICK, 0, 0); }, false},
      {"Esc", [](TLicenseForm& f) { PostKey(f.Control("RichEdit"), VK_ESCAPE); }, false},
      {"Esc on a button", [](TLicenseForm& f) { PostKey(f.Control("OKBtn"), VK_ESCAPE); }, false},
      {"Enter", [](TLicenseForm& f) {
         // Enter must not agree: if it does nothing, the Cancel click after it ends the loop, and
         // the result is still false.
         PostKey(f.Control("OKBtn"), VK_RETURN);
         PostMessageA(f.Control("CancelBtn"), BM_CLICK, 0, 0);
       }, false},
      // An access key that does nothing would leave the window open: the click after it ends the loop.
      {"Alt+A", [](TLicenseForm& f) {
         // Bit 29 of lParam is the context code that marks Alt as held, so this arrives as Alt+A;
         // the expected true means it must agree before the queued Cancel click is reached.
         PostMessageA(f.Control("RichEdit"), WM_SYSCHAR, 'a', 1 << 29);
         PostMessageA(f.Control("CancelBtn"), BM_CLICK, 0, 0);
       }, true},
      {"Alt+D", [](TLicenseForm& f) {
         // Alt+D must decline and end the loop before the queued OK click can count.
         PostMessageA(f.Control("RichEdit"), WM_SYSCHAR, 'd', 1 << 29);
         PostMessageA(f.Control("OKBtn"), BM_CLICK, 0, 0);
       }, false},
      {"closed by the system", [](TLicenseForm& f) { PostMessageA(f.hwnd(), WM_CLOSE, 0, 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh form, so nothing left over from one case affects the next.
    TLicenseForm form(GetModuleHandleA(nullptr), 96);
    ASSERT_TRUE(form.Create("Licence text"));
    EXPECT_EQ(ShowAndDo(form, nullptr, c.act), c.agreed);
    // The form must be hidden afterwards, whatever the outcome.
    EXPECT_FALSE(IsWindowVisible(form.hwnd()));
  }
}

TEST(LicenseForm, OwnerIsDisabledWhileItIsShownAndAQuitRequestDeclines) {
  // The owner is never shown; it only needs to be enabled before the form opens.
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(owner);
  TLicenseForm form(GetModuleHandleA(nullptr), 96);
  ASSERT_TRUE(form.Create("Licence text"));
  bool ownerDisabled = false;
  // A timer fires inside the modal loop, where the owner must be disabled.
  static bool* seen;
  static HWND ownerOf;
  seen = &ownerDisabled;
  ownerOf = owner;
  // Fires once after about 10 ms, from inside the modal loop, and kills itself at once so it
  // cannot fire again.
  SetTimer(form.hwnd(), 1, 10, [](HWND window, UINT, UINT_PTR id, DWORD) CALLBACK {
    KillTimer(window, id);
    *seen = !IsWindowEnabled(ownerOf);
    // Quit code 7 ends the modal wait; the test later looks for that same code to prove the quit
    // was passed on.
    PostQuitMessage(7);
  });
  // A quit request must count as declining.
  EXPECT_FALSE(form.ShowModal(owner));
  EXPECT_TRUE(ownerDisabled);
  // The owner must be enabled again once the modal wait ends.
  EXPECT_TRUE(IsWindowEnabled(owner));
  MSG message;
  bool quitPassedOn = false;
  // The quit reposted by the modal loop must still be in the queue, carrying the same code.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    if (message.message == WM_QUIT) quitPassedOn = message.wParam == 7;
  EXPECT_TRUE(quitPassedOn);
  DestroyWindow(owner);
}
