/*
 * Holds the fixed control tables of the setup page in its two editions and of the licence window,
 * each in pixels at the dpi it was designed for. AddRows generates the category rows from one
 * RowGeometry per edition, three items per category in kCategories order. ScaleLayout converts a
 * table to the screen's dpi by scaling edges. LayoutProblems checks any table, scaled or not, for
 * items outside the client area or their parent and for overlaps. No window is involved.
 */
#include "Layout.h"

#include <cmath>

#include "Categories.h"

namespace {

// The braced lists handed to AddRows fill these fields positionally, so reordering the fields
// would silently swap numbers. The combo box shares the check box's left edge, and the Browse
// button takes comboHeight as its height.
struct RowGeometry {
  int top, pitch;
  int checkLeft, checkWidth, checkHeight;
  int comboOffset, comboWidth, comboHeight;
  int browseLeft, browseWidth;
};

// Row i starts at top + i * pitch. In the full edition the second row's check box is at 44 + 42 =
// 86 and its combo box at 104, ending at 125, three pixels above the next row. All items are
// page-1 children of the window itself.
void AddRows(FormLayout& layout, const RowGeometry& g) {
  for (size_t i = 0; i < kCategories.size(); ++i) {
    const CategoryInfo& info = kCategories[i];
    int top = g.top + static_cast<int>(i) * g.pitch;
    int comboTop = top + g.comboOffset;
    layout.items.push_back({info.checkName, {g.checkLeft, top, g.checkWidth, g.checkHeight}, kPage1, ""});
    layout.items.push_back({info.editName, {g.checkLeft, comboTop, g.comboWidth, g.comboHeight}, kPage1, ""});
    layout.items.push_back({info.browseName, {g.browseLeft, comboTop, g.browseWidth, g.comboHeight}, kPage1, ""});
  }
}

FormLayout FullSetupLayout() {
  FormLayout l;
  l.dpi = 96;
  l.clientWidth = 465;
  l.clientHeight = 409;
  l.fontHeight = 11;
  l.boldFontHeight = 11;
  l.comboListHeight = 160;
  l.items = {
      {"LeftPanel", {0, 0, 109, 390}, kBothPages, ""},
      {"ImagePanel", {8, 8, 93, 368}, kBothPages, "LeftPanel"},
      {"StatusBar", {0, 390, 465, 19}, kBothPages, ""},
      {"Label1", {121, 16, 150, 16}, kPage1, ""},
      {"PaletteEdit", {275, 12, 177, 21}, kPage1, ""},
  };
  AddRows(l, {44, 42, 121, 300, 17, 18, 304, 21, 429, 23});
  l.items.push_back({"OKBtn", {215, 352, 75, 25}, kPage1, ""});
  l.items.push_back({"CancelBtn", {296, 352, 75, 25}, kPage1, ""});
  l.items.push_back({"InfoBtn", {377, 352, 75, 25}, kPage1, ""});
  l.items.push_back({"FinishLabel", {118, 9, 338, 335}, kPage2, ""});
  l.items.push_back({"CloseBtn", {377, 352, 75, 25}, kPage2, ""});
  return l;
}

FormLayout ClassicSetupLayout() {
  FormLayout l;
  l.dpi = 120;
  l.clientWidth = 572;
  l.clientHeight = 503;
  l.fontHeight = 13;
  l.boldFontHeight = 13;
  l.comboListHeight = 200;
  l.items = {
      {"LeftPanel", {0, 0, 136, 480}, kBothPages, ""},
      {"ImagePanel", {9, 9, 118, 462}, kBothPages, "LeftPanel"},
      {"StatusBar", {0, 480, 572, 23}, kBothPages, ""},
      {"Label1", {150, 20, 180, 19}, kPage1, ""},
      {"PaletteEdit", {334, 15, 228, 24}, kPage1, ""},
  };
  AddRows(l, {54, 52, 150, 370, 21, 22, 380, 24, 534, 28});
  l.items.push_back({"OKBtn", {268, 436, 94, 31}, kPage1, ""});
  l.items.push_back({"CancelBtn", {368, 436, 94, 31}, kPage1, ""});
  l.items.push_back({"InfoBtn", {468, 436, 94, 31}, kPage1, ""});
  l.items.push_back({"FinishLabel", {146, 11, 420, 416}, kPage2, ""});
  l.items.push_back({"CloseBtn", {468, 436, 94, 31}, kPage2, ""});
  return l;
}

bool Inside(const LayoutRect& inner, const LayoutRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right() <= outer.right() &&
         inner.bottom() <= outer.bottom();
}

// The comparisons are strict, so rectangles that only share an edge do not overlap, such as
// LeftPanel ending at 390 where StatusBar starts. Inside, by contrast, lets an item reach its
// container's edge.
bool Overlap(const LayoutRect& a, const LayoutRect& b) {
  return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

std::string Describe(const LayoutRect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height) + ")";
}

}  // namespace

// Linear search for the first exact name match; a later duplicate is never found.
const LayoutItem* FormLayout::Find(const std::string& name) const {
  for (const LayoutItem& item : items)
    if (item.name == name) return &item;
  return nullptr;
}

LayoutRect FormLayout::RectOf(const std::string& name) const {
  const LayoutItem* item = Find(name);
  return item ? item->rect : LayoutRect{};
}

FormLayout SetupFormLayout(SetupEdition edition) {
  return edition == SetupEdition::Classic ? ClassicSetupLayout() : FullSetupLayout();
}

FormLayout LicenseFormLayout() {
  FormLayout l;
  l.dpi = 120;
  l.clientWidth = 792;
  l.clientHeight = 600;
  l.fontHeight = 13;
  l.boldFontHeight = 13;
  l.items = {
      {"BorderPanel", {0, 0, 792, 600}, kBothPages, ""},
      {"MainPanel", {4, 4, 784, 551}, kBothPages, "BorderPanel"},
      {"RichEdit", {8, 8, 776, 543}, kBothPages, "MainPanel"},
      {"ButtonPanel", {4, 555, 784, 41}, kBothPages, "BorderPanel"},
      {"OKBtn", {266, 562, 120, 27}, kBothPages, "ButtonPanel"},
      {"CancelBtn", {406, 562, 120, 27}, kBothPages, "ButtonPanel"},
  };
  return l;
}

// The product is taken in double before lround, so 465 at 120 dpi from 96 gives 581.25 and then
// 581. A design dpi of zero or less returns the length unchanged.
int ScaleLength(int length, int dpi, int designDpi) {
  if (designDpi <= 0) return length;
  return static_cast<int>(std::lround(static_cast<double>(length) * dpi / designDpi));
}

FormLayout ScaleLayout(const FormLayout& layout, int dpi) {
  FormLayout scaled = layout;
  scaled.dpi = dpi;
  auto s = [&](int v) { return ScaleLength(v, dpi, layout.dpi); };
  scaled.clientWidth = s(layout.clientWidth);
  scaled.clientHeight = s(layout.clientHeight);
  scaled.fontHeight = s(layout.fontHeight);
  scaled.boldFontHeight = s(layout.boldFontHeight);
  scaled.comboListHeight = s(layout.comboListHeight);
  for (LayoutItem& item : scaled.items) {
    const LayoutRect& r = item.rect;
    int left = s(r.left), top = s(r.top);
    // At 120 dpi the full edition's StatusBar top 390 becomes 487.5, rounded to 488, and its
    // bottom 409 becomes 511. That gives height 23, ending exactly at the scaled client height
    // 511. Scaling the height 19 on its own would give 24 and push the bar one pixel out.
    item.rect = {left, top, s(r.right()) - left, s(r.bottom()) - top};
  }
  return scaled;
}

// Per-item problems come first, in item order: no size, outside the client area, a parent that
// Find cannot locate, or outside that parent. Overlaps follow, one line per pair.
std::vector<std::string> LayoutProblems(const FormLayout& layout) {
  std::vector<std::string> problems;
  LayoutRect client{0, 0, layout.clientWidth, layout.clientHeight};
  for (const LayoutItem& item : layout.items) {
    if (item.rect.width <= 0 || item.rect.height <= 0) problems.push_back(item.name + " has no size");
    if (!Inside(item.rect, client)) problems.push_back(item.name + " " + Describe(item.rect) + " leaves the client area");
    if (!item.parent.empty()) {
      const LayoutItem* parent = layout.Find(item.parent);
      if (!parent)
        problems.push_back(item.name + " names a missing parent " + item.parent);
      else if (!Inside(item.rect, parent->rect))
        problems.push_back(item.name + " " + Describe(item.rect) + " leaves " + item.parent);
    }
  }
  for (size_t i = 0; i < layout.items.size(); ++i)
    for (size_t j = i + 1; j < layout.items.size(); ++j) {
      const LayoutItem& a = layout.items[i];
      const LayoutItem& b = layout.items[j];
      // Only siblings on a shared page are compared. A child is never tested against its own
      // panel, since their parents differ. Page masks 1 and 2 give 0, which lets FinishLabel lie
      // over the rows.
      if (a.parent != b.parent || (a.pages & b.pages) == 0) continue;
      if (Overlap(a.rect, b.rect))
        problems.push_back(a.name + " " + Describe(a.rect) + " overlaps " + b.name + " " + Describe(b.rect));
    }
  return problems;
}
