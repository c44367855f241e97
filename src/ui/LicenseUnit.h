#pragma once
// TLicenseForm, the licence window: borderless with a maroon frame, the licence in a
// read-only rich-text viewer (formatted when it is rich text), "I Agree" and "I Don't Agree".
// Shown modally; every way of closing it but "I Agree" declines.

#include <windows.h>

#include <map>
#include <string>

#include "Layout.h"
#include "UniqueHandle.h"

class TLicenseForm {
 public:
  enum : int { kAgreeId = 100, kDeclineId = IDCANCEL, kTextId = 102 };

  TLicenseForm(HINSTANCE instance, int dpi);
  ~TLicenseForm();
  TLicenseForm(const TLicenseForm&) = delete;
  TLicenseForm& operator=(const TLicenseForm&) = delete;

  // Creates the hidden window, centred on the screen, and loads content into the viewer:
  // rich text when it begins with "{\rtf", plain text otherwise. False when Windows refused.
  bool Create(const std::string& content);
  // Shows the window and waits; owner (may be null) is disabled meanwhile. True only for
  // "I Agree". A WM_QUIT that arrives meanwhile declines and is passed on.
  bool ShowModal(HWND owner);

  HWND hwnd() const { return window_; }
  HWND Control(const std::string& name) const;
  const FormLayout& layout() const { return layout_; }
  // Whether the viewer took the content as rich text.
  bool ShowsRichText() const { return richText_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool Handle(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  void Finish(bool agreed);
  void Paint();
  void LoadContent(const std::string& content);

  HINSTANCE instance_;
  FormLayout layout_;
  HWND window_ = nullptr;
  std::map<std::string, HWND> controls_;
  UniqueGdiObject font_;
  UniqueGdiObject frameBrush_;
  bool richText_ = false;
  bool done_ = false;
  bool agreed_ = false;
};

// The licence window for content; true when the user pressed "I Agree".
bool ShowLicenseWindow(HINSTANCE instance, HWND owner, const std::string& content, int dpi);
