/*
 * Checks the stored layouts through their public functions. It pins exact sizes at the design dpi
 * and at other dpi values, and confirms LayoutProblems finds nothing in any form from 96 to 192
 * dpi. It also confirms a planted overlap and a child leaving its panel are reported, and that the
 * category rows stack in order.
 */
#include "Layout.h"

#include <gtest/gtest.h>

#include <string>

#include "Categories.h"

namespace {

struct Form {
  const char* name;
  FormLayout layout;
};

std::vector<Form> AllForms() {
  return {{"full setup page", SetupFormLayout(SetupEdition::Full)},
          {"classic setup page", SetupFormLayout(SetupEdition::Classic)},
          {"licence window", LicenseFormLayout()}};
}

// A missing item reads as a 0 by 0 rectangle through RectOf, so it fails here with its name
// attached.
void ExpectSize(const FormLayout& layout, const std::string& name, int width, int height) {
  LayoutRect r = layout.RectOf(name);
  EXPECT_EQ(r.width, width) << name;
  EXPECT_EQ(r.height, height) << name;
}

}  // namespace

// Scaling to the design dpi has factor 1, so every number comes back as stored.
TEST(Layout, DesignSizesAtTheDesignDpi) {
  FormLayout full = ScaleLayout(SetupFormLayout(SetupEdition::Full), 96);
  EXPECT_EQ(full.clientWidth, 465);
  EXPECT_EQ(full.clientHeight, 409);
  ExpectSize(full, "LeftPanel", 109, 390);
  ExpectSize(full, "ImagePanel", 93, 368);
  EXPECT_EQ(full.RectOf("ImagePanel").left, 8);

  FormLayout classic = ScaleLayout(SetupFormLayout(SetupEdition::Classic), 120);
  EXPECT_EQ(classic.clientWidth, 572);
  EXPECT_EQ(classic.clientHeight, 503);
  ExpectSize(classic, "ImagePanel", 118, 462);
  EXPECT_GT(classic.fontHeight, full.fontHeight);

  FormLayout license = ScaleLayout(LicenseFormLayout(), 120);
  EXPECT_EQ(license.clientWidth, 792);
  EXPECT_EQ(license.clientHeight, 600);
  ExpectSize(license, "ButtonPanel", 784, 41);
  EXPECT_EQ(license.RectOf("ButtonPanel").bottom(), 600 - 4);  // inside the maroon frame
}

TEST(Layout, ScalesWithTheScreenDpi) {
  struct Case {
    SetupEdition edition;
    int dpi, width, height, imageWidth, imageHeight;
  } cases[] = {
      {SetupEdition::Full, 120, 581, 511, 116, 460},    {SetupEdition::Full, 144, 698, 614, 140, 552},
      {SetupEdition::Classic, 96, 458, 402, 95, 370},   {SetupEdition::Classic, 144, 686, 604, 141, 554},
  };
  // For example, classic at 96 gives 572 * 96 / 120 = 457.6, rounded to 458. Its ImagePanel edges
  // 9 and 127 become 7.2 and 101.6, rounded to 7 and 102, so the width is 95.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edition == SetupEdition::Full ? "full" : "classic") + " at " + std::to_string(c.dpi));
    FormLayout scaled = ScaleLayout(SetupFormLayout(c.edition), c.dpi);
    EXPECT_EQ(scaled.dpi, c.dpi);
    EXPECT_EQ(scaled.clientWidth, c.width);
    EXPECT_EQ(scaled.clientHeight, c.height);
    ExpectSize(scaled, "ImagePanel", c.imageWidth, c.imageHeight);
  }
  // Designed at 120, the licence window at 96 shrinks by 0.8: 792 gives 633.6, rounded to 634, and
  // 600 gives 480.
  FormLayout license = ScaleLayout(LicenseFormLayout(), 96);
  EXPECT_EQ(license.clientWidth, 634);
  EXPECT_EQ(license.clientHeight, 480);
}

TEST(Layout, EveryControlStaysInsideAndApartAtEveryDpi) {
  for (const Form& form : AllForms())
    for (int dpi : {96, 120, 144, 192}) {
      SCOPED_TRACE(std::string(form.name) + " at " + std::to_string(dpi));
      for (const std::string& problem : LayoutProblems(ScaleLayout(form.layout, dpi))) ADD_FAILURE() << problem;
    }
}

TEST(Layout, ProblemsAreFound) {
  FormLayout layout = SetupFormLayout(SetupEdition::Full);
  ASSERT_TRUE(LayoutProblems(layout).empty());

  // CancelBtn moved from 296 to 286 starts before OKBtn's right edge 290, which makes exactly one
  // new conflict.
  FormLayout overlapping = layout;
  for (LayoutItem& item : overlapping.items)
    if (item.name == "CancelBtn") item.rect.left -= 10;
  ASSERT_EQ(LayoutProblems(overlapping).size(), 1u);
  EXPECT_NE(LayoutProblems(overlapping)[0].find("OKBtn"), std::string::npos);

  // ImagePanel from 8 with height 400 ends at 408. That is still inside the client height 409 but
  // past LeftPanel's bottom 390, so the problem is about leaving its parent.
  FormLayout outside = layout;
  for (LayoutItem& item : outside.items)
    if (item.name == "ImagePanel") item.rect.height = 400;
  std::vector<std::string> problems = LayoutProblems(outside);
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems[0].find("ImagePanel"), std::string::npos);

  // Controls of different pages may share a place: the finish text lies over the rows.
  EXPECT_TRUE(layout.Find("FinishLabel"));
  EXPECT_EQ(layout.Find("FinishLabel")->pages & layout.Find("PackageEdit")->pages, 0);
}

TEST(Layout, EveryCategoryHasItsRowAndTheRowsKeepTheirOrder) {
  for (SetupEdition edition : {SetupEdition::Full, SetupEdition::Classic}) {
    FormLayout layout = SetupFormLayout(edition);
    // lastTop starts at the palette field's bottom and then follows each combo box's bottom. So
    // each row must start below the one before it, and the last row must end above OKBtn.
    int lastTop = layout.RectOf("PaletteEdit").bottom();
    for (const CategoryInfo& info : kCategories) {
      SCOPED_TRACE(info.checkName);
      ASSERT_TRUE(layout.Find(info.checkName));
      ASSERT_TRUE(layout.Find(info.editName));
      ASSERT_TRUE(layout.Find(info.browseName));
      LayoutRect check = layout.RectOf(info.checkName);
      LayoutRect edit = layout.RectOf(info.editName);
      LayoutRect browse = layout.RectOf(info.browseName);
      EXPECT_GT(check.top, lastTop);
      EXPECT_GE(edit.top, check.bottom());  // the combo box under its check box
      EXPECT_GE(browse.left, edit.right());  // the button right of it, on its line
      EXPECT_EQ(browse.top, edit.top);
      lastTop = edit.bottom();
    }
    EXPECT_LT(lastTop, layout.RectOf("OKBtn").top);
  }
}
