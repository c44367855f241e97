#pragma once
// The controls of the setup window as the runs see them. The Win32 window implements it over
// its real controls; MemorySetupView keeps the same state in memory for headless runs.

#include <string>
#include <vector>

#include "Categories.h"

enum class SetupPage { Setup, Finish };

class SetupView {
 public:
  virtual ~SetupView() = default;

  virtual void SetCaption(const std::string& caption) = 0;
  virtual std::string Caption() const = 0;

  // A category row: its check box, combo box and Browse button are enabled together.
  virtual void SetCheckCaption(Category category, const std::string& caption) = 0;
  virtual std::string CheckCaption(Category category) const = 0;
  virtual void SetChecked(Category category, bool checked) = 0;
  virtual bool Checked(Category category) const = 0;
  virtual void SetCategoryEnabled(Category category, bool enabled) = 0;
  virtual bool CategoryEnabled(Category category) const = 0;
  // The combo box's drop-down list and its text.
  virtual void AddChoice(Category category, const std::string& choice) = 0;
  virtual std::vector<std::string> Choices(Category category) const = 0;
  virtual void SetPathText(Category category, const std::string& text) = 0;
  virtual std::string PathText(Category category) const = 0;

  // The component palette page field.
  virtual void AddPaletteChoice(const std::string& page) = 0;
  virtual std::vector<std::string> PaletteChoices() const = 0;
  virtual void SetPaletteText(const std::string& text) = 0;
  virtual std::string PaletteText() const = 0;
  virtual void SetPaletteEnabled(bool enabled) = 0;
  virtual bool PaletteEnabled() const = 0;

  virtual void SetStatusText(const std::string& text) = 0;
  virtual std::string StatusText() const = 0;

  // The finish page's text: paragraphs, each ended by CR LF CR LF.
  virtual void SetFinishText(const std::string& text) = 0;
  virtual std::string FinishText() const = 0;

  virtual void ShowPage(SetupPage page) = 0;
  virtual SetupPage CurrentPage() const = 0;
  // Removal mode: the window is placed beyond the right edge of the screen.
  virtual void MoveOffScreen() = 0;
  // "Install" cannot be pressed while a run is going on.
  virtual void SetInstallEnabled(bool enabled) = 0;
  // Long work lets the window repaint and move now and then.
  virtual void KeepResponsive() = 0;
};
