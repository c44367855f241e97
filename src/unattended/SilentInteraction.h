#pragma once
// The user interaction of a run without a window: every message box becomes a line of the run's
// log and is answered with its default button, no folder chooser or program is started, and the
// licence counts as accepted only when the command line says so. Window searches are real.

#include <functional>
#include <string>

#include "UserInteraction.h"

class SilentInteraction : public UserInteraction {
 public:
  using LogFunction = std::function<void(const std::string&)>;
  // desktop answers the window searches; log takes the lines.
  SilentInteraction(UserInteraction& desktop, LogFunction log, bool licenseAccepted);

  MessageAnswer ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                            MessageButtons buttons) override;
  bool TopLevelWindowExists(const std::string& title) override;
  bool WindowOfClassExists(const std::string& className) override;
  void Beep() override {}
  std::optional<std::string> ChooseFolder(const std::string& start) override;
  void StartProgram(const std::string& program, const std::string& argument) override;
  bool ShowLicense(const std::string& content) override;
  void RequestEnd() override { endRequested_ = true; }
  void ExitNow() override { endRequested_ = true; }

  bool endRequested() const { return endRequested_; }

 private:
  UserInteraction& desktop_;
  LogFunction log_;
  bool licenseAccepted_;
  bool endRequested_ = false;
};

// The button a message box has focused when it opens: the first one.
MessageAnswer DefaultAnswer(MessageButtons buttons);
