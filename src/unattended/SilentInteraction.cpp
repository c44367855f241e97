/*
 * Runs the user interaction of a run with no window. ShowMessage turns each box into one log line
 * and returns DefaultAnswer's button. The window searches go to the desktop interaction given at
 * construction. ChooseFolder yields no folder, StartProgram only logs, and ShowLicense logs and
 * returns the licence flag fixed at construction.
 */
#include "SilentInteraction.h"

namespace {

// The name written after "Answered:". The empty string is reached only for a value outside the
// four cases.
const char* AnswerName(MessageAnswer answer) {
  switch (answer) {
    case MessageAnswer::Ok: return "OK";
    case MessageAnswer::Cancel: return "Cancel";
    case MessageAnswer::Yes: return "Yes";
    case MessageAnswer::No: return "No";
  }
  return "";
}

}  // namespace

MessageAnswer DefaultAnswer(MessageButtons buttons) {
  return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

SilentInteraction::SilentInteraction(UserInteraction& desktop, LogFunction log, bool licenseAccepted)
    : desktop_(desktop), log_(std::move(log)), licenseAccepted_(licenseAccepted) {}

MessageAnswer SilentInteraction::ShowMessage(const std::string& caption, const std::string& text, MessageIcon,
                                             MessageButtons buttons) {
  MessageAnswer answer = DefaultAnswer(buttons);
  std::string line = "Message \"" + caption + "\": " + text;
  // Only a box that offers a choice gets the "Answered:" line, since an Ok box has just one
  // button. For example, YesNo logs "Message \"Note\": ...\r\nAnswered: Yes".
  if (buttons != MessageButtons::Ok) line += std::string("\r\nAnswered: ") + AnswerName(answer);
  log_(line);
  return answer;
}

bool SilentInteraction::TopLevelWindowExists(const std::string& title) { return desktop_.TopLevelWindowExists(title); }

bool SilentInteraction::WindowOfClassExists(const std::string& className) {
  return desktop_.WindowOfClassExists(className);
}

std::optional<std::string> SilentInteraction::ChooseFolder(const std::string&) { return std::nullopt; }

void SilentInteraction::StartProgram(const std::string& program, const std::string& argument) {
  log_("Not started in a silent run: " + program + " " + argument);
}

bool SilentInteraction::ShowLicense(const std::string&) {
  log_(licenseAccepted_ ? "The licence is accepted by /AcceptLicense."
                        : "The licence was not accepted: a silent run needs /AcceptLicense when a licence ships.");
  return licenseAccepted_;
}
