/*
 * Holds every setting of the setup window in plain fields, so whatever a Set or Add call stores is
 * what the matching getter returns. Per-category state lives in a fixed array of rows indexed by
 * the Category value, while the palette, status and finish texts, the page and the flags are
 * single fields. MoveOffScreen and SetInstallEnabled have readers here that override nothing, so
 * tests can check those two calls.
 */
#pragma once

#include <array>

#include "Edition.h"
#include "SetupView.h"

// The setup window's state without a window: the page of a silent run, and of the tests.
class MemorySetupView : public SetupView {
 public:
  explicit MemorySetupView(SetupEdition edition = SetupEdition::Full);

  void SetCaption(const std::string& caption) override { caption_ = caption; }
  std::string Caption() const override { return caption_; }
  void SetCheckCaption(Category c, const std::string& caption) override { row(c).checkCaption = caption; }
  std::string CheckCaption(Category c) const override { return row(c).checkCaption; }
  void SetChecked(Category c, bool checked) override { row(c).checked = checked; }
  bool Checked(Category c) const override { return row(c).checked; }
  void SetCategoryEnabled(Category c, bool enabled) override { row(c).enabled = enabled; }
  bool CategoryEnabled(Category c) const override { return row(c).enabled; }
  // Choices build up in call order and nothing here clears them, so adding the same choice twice
  // lists it twice.
  void AddChoice(Category c, const std::string& choice) override { row(c).choices.push_back(choice); }
  std::vector<std::string> Choices(Category c) const override { return row(c).choices; }
  void SetPathText(Category c, const std::string& text) override { row(c).text = text; }
  std::string PathText(Category c) const override { return row(c).text; }

  void AddPaletteChoice(const std::string& page) override { paletteChoices_.push_back(page); }
  std::vector<std::string> PaletteChoices() const override { return paletteChoices_; }
  void SetPaletteText(const std::string& text) override { paletteText_ = text; }
  std::string PaletteText() const override { return paletteText_; }
  void SetPaletteEnabled(bool enabled) override { paletteEnabled_ = enabled; }
  bool PaletteEnabled() const override { return paletteEnabled_; }

  void SetStatusText(const std::string& text) override { statusText_ = text; }
  std::string StatusText() const override { return statusText_; }
  void SetFinishText(const std::string& text) override { finishText_ = text; }
  std::string FinishText() const override { return finishText_; }

  void ShowPage(SetupPage page) override { page_ = page; }
  SetupPage CurrentPage() const override { return page_; }
  // One-way: nothing here sets offScreen_ back to false.
  void MoveOffScreen() override { offScreen_ = true; }
  bool offScreen() const { return offScreen_; }
  void SetInstallEnabled(bool enabled) override { installEnabled_ = enabled; }
  bool installEnabled() const { return installEnabled_; }
  // With no window there is no message loop to keep running, so this does nothing.
  void KeepResponsive() override {}

 private:
  struct Row {
    std::string checkCaption;
    bool checked = true;  // checked in the layout
    bool enabled = true;
    std::vector<std::string> choices;
    std::string text;
  };
  // The Category value is the array index unchecked, so it must be below 7.
  Row& row(Category c) { return rows_[static_cast<size_t>(c)]; }
  const Row& row(Category c) const { return rows_[static_cast<size_t>(c)]; }

  std::string caption_ = "Setup";
  // One row per Category index, 0 to 6.
  std::array<Row, 7> rows_;
  std::vector<std::string> paletteChoices_;
  std::string paletteText_;
  bool paletteEnabled_ = true;
  std::string statusText_;
  std::string finishText_;
  // A fresh view reports the Setup page until ShowPage is called.
  SetupPage page_ = SetupPage::Setup;
  bool offScreen_ = false;
  bool installEnabled_ = true;
};
