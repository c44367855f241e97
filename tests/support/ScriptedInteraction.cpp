/*
 * Stands in for the user. Message and folder answers come from queues filled beforehand, window
 * checks come from sets, and every call appends one line to calls_, so a test can check both the
 * answers and their order.
 */
#include "ScriptedInteraction.h"

#include <gtest/gtest.h>

#include "AnsiText.h"

MessageAnswer ScriptedInteraction::ShowMessage(const std::string& caption, const std::string& text,
                                               MessageIcon icon, MessageButtons buttons) {
  MessageAnswer answer;
  // The queued answers come first, then the standing answer, and only then a failure, so answers
  // queued before AnswerEveryFurtherBoxWith still apply in turn.
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  } else if (standingAnswer_) {
    answer = *standingAnswer_;
  } else {
    ADD_FAILURE() << "a message box the test did not expect: \"" << caption << "\": " << text;
    ++unanswered_;
    // The fallback keeps the run going: Yes for a Yes/No box, Ok for any other set of buttons.
    answer = buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
  }
  // The box is recorded with the answer it actually got, whichever source gave it.
  messages_.push_back({caption, text, icon, buttons, answer});
  calls_.push_back("message " + caption + ": " + text);
  return answer;
}

bool ScriptedInteraction::TopLevelWindowExists(const std::string& title) {
  calls_.push_back("find window " + title);
  // Matched with SameTextAscii against each added title in turn, rather than looked up in the set.
  for (const std::string& window : windows_)
    if (SameTextAscii(window, title)) return true;
  return false;
}

bool ScriptedInteraction::WindowOfClassExists(const std::string& className) {
  calls_.push_back("find window class " + className);
  for (const std::string& windowClass : windowClasses_)
    if (SameTextAscii(windowClass, className)) return true;
  return false;
}

void ScriptedInteraction::Beep() {
  ++beeps_;
  calls_.push_back("beep");
}

std::optional<std::string> ScriptedInteraction::ChooseFolder(const std::string& start) {
  // The start folder is recorded even when the chooser is then cancelled.
  folderStarts_.push_back(start);
  calls_.push_back("choose folder " + start);
  // With no folder queued, the chooser acts as cancelled.
  if (folders_.empty()) return std::nullopt;
  std::optional<std::string> folder = folders_.front();
  folders_.pop_front();
  return folder;
}

void ScriptedInteraction::StartProgram(const std::string& program, const std::string& argument) {
  calls_.push_back("start " + program + " " + argument);
}

bool ScriptedInteraction::ShowLicense(const std::string& content) {
  licensesShown_.push_back(content);
  calls_.push_back("license");
  // With no answer queued, the licence is declined.
  if (licenseAnswers_.empty()) return false;
  bool agree = licenseAnswers_.front();
  licenseAnswers_.pop_front();
  return agree;
}

void ScriptedInteraction::RequestEnd() {
  endRequested_ = true;
  calls_.push_back("end requested");
}

void ScriptedInteraction::ExitNow() {
  exited_ = true;
  calls_.push_back("exit");
}
