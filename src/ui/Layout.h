#pragma once
// The stored layouts of the setup page (both editions) and of the licence window, as tables
// of rectangles in client coordinates at the dpi they were designed for, and their scaling
// to the screen's dpi. Pure: no window is needed to read or check them.

#include <string>
#include <vector>

#include "Edition.h"

struct LayoutRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
};

// The setup page's controls belong to Page1, Page2 or both (the side panel, the status bar).
enum LayoutPages { kPage1 = 1, kPage2 = 2, kBothPages = 3 };

struct LayoutItem {
  std::string name;    // the control's name: "OKBtn", "PackageCheck", ...
  LayoutRect rect;     // client coordinates of the window
  int pages;           // LayoutPages
  std::string parent;  // the panel that holds it; empty for the window itself
};

struct FormLayout {
  int dpi = 96;  // the dpi the numbers are for
  int clientWidth = 0;
  int clientHeight = 0;
  int fontHeight = 0;      // character height of the window's font, in pixels
  int boldFontHeight = 0;  // the finish text's bold font
  int comboListHeight = 0; // the drop-down list below a combo box
  std::vector<LayoutItem> items;

  // The item with this name, or nullptr.
  const LayoutItem* Find(const std::string& name) const;
  // The item's rectangle; an empty rectangle when there is no such item.
  LayoutRect RectOf(const std::string& name) const;
};

// The setup page: the full edition designed at 96 dpi, the classic one at 120 dpi.
FormLayout SetupFormLayout(SetupEdition edition);
// The licence window, designed at 120 dpi.
FormLayout LicenseFormLayout();

// A length of the design scaled to dpi, rounded to the nearest pixel.
int ScaleLength(int length, int dpi, int designDpi);
// The layout at dpi. Edges are scaled, not sizes, so controls that touch in the design touch
// after scaling and never overlap by a rounding pixel.
FormLayout ScaleLayout(const FormLayout& layout, int dpi);

// Checks for the tests and for start-up: every item inside the client area and inside its
// parent, and no two items of one parent overlapping on a page they share. Returns the
// problems found, one line each; empty when the layout is sound.
std::vector<std::string> LayoutProblems(const FormLayout& layout);
