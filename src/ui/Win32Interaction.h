#pragma once
// The real user interaction: Windows message boxes, the shell's folder chooser, the licence
// window, starting programs, and the end of the message loop.

#include <windows.h>

#include <functional>
#include <string>

#include "UserInteraction.h"

// program itself when it names a folder or drive, else the Windows directory's program of that
// name: a bare name would be looked up in the current and the program's own folder first.
std::string FullProgramPath(const std::string& program);

class Win32Interaction : public UserInteraction {
 public:
  // dpi 0: the screen's, asked for when a window first needs it. Asking connects the program
  // to the display, which a run without a window never pays for.
  explicit Win32Interaction(HINSTANCE instance, int dpi = 0) : instance_(instance), dpi_(dpi) {}

  // The dpi the windows are laid out for.
  int Dpi();

  // The window that owns message boxes and dialogs while it is visible.
  void SetOwner(HWND owner) { owner_ = owner; }
  bool endRequested() const { return endRequested_; }
  // Whether the folder chooser may make folders (its button, a typed folder that is not there).
  void AllowNewFolders(bool allow) { newFolders_ = allow; }

  MessageAnswer ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                            MessageButtons buttons) override;
  bool TopLevelWindowExists(const std::string& title) override;
  bool WindowOfClassExists(const std::string& className) override;
  void Beep() override;
  std::optional<std::string> ChooseFolder(const std::string& start) override;
  void StartProgram(const std::string& program, const std::string& argument) override;
  bool ShowLicense(const std::string& content) override;
  void RequestEnd() override;
  void ExitNow() override;
  // What must happen before ExitNow ends the process, which runs no destructors: the removal
  // of the run's own unpacked medium.
  void SetBeforeExit(std::function<void()> beforeExit) { beforeExit_ = std::move(beforeExit); }

 private:
  HWND VisibleOwner() const;

  HINSTANCE instance_;
  int dpi_;
  HWND owner_ = nullptr;
  bool endRequested_ = false;
  bool newFolders_ = true;
  std::function<void()> beforeExit_;
};

// MessageBoxA's flags for an icon and a set of buttons, and the answer for its result.
UINT MessageBoxFlags(MessageIcon icon, MessageButtons buttons);
MessageAnswer AnswerOf(int messageBoxResult, MessageButtons buttons);
// A folder path with doubled backslashes collapsed (a UNC path keeps its leading pair) and no
// trailing backslash but a drive root's: the shell does not find "C:\Root\\Sub" under Wine.
std::string NormalFolderPath(const std::string& path);
// The folder that a typed name means: absolute names as they are, others below base.
std::string TypedFolder(const std::string& typed, const std::string& base);
