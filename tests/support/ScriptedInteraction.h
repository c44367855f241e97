#pragma once
// The scripted user: answers message boxes and folder choosers from queues, knows which
// windows "exist", and records every call in order. It is strict: a message box that the test
// did not script an answer for fails the test.

#include <deque>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "UserInteraction.h"

class ScriptedInteraction : public UserInteraction {
 public:
  struct Message {
    std::string caption;
    std::string text;
    MessageIcon icon;
    MessageButtons buttons;
    MessageAnswer answer;
  };

  // Answers for the next message boxes, in order. A box without a queued answer fails the
  // test, is answered with its first button (OK or Yes) so the run goes on, and is counted in
  // unanswered().
  void QueueAnswer(MessageAnswer answer) { answers_.push_back(answer); }
  void QueueAnswers(std::initializer_list<MessageAnswer> answers) {
    answers_.insert(answers_.end(), answers.begin(), answers.end());
  }
  // For runs whose boxes a test cannot count beforehand (generated inputs): every box after the
  // queued answers gets this one, and none fails the test.
  void AnswerEveryFurtherBoxWith(MessageAnswer answer) { standingAnswer_ = answer; }
  // Folders for the next folder choosers; an empty optional cancels.
  void QueueFolder(std::optional<std::string> folder) { folders_.push_back(std::move(folder)); }
  void AddWindow(const std::string& title) { windows_.insert(title); }
  // A window of this class "exists", whatever its title.
  void AddWindowOfClass(const std::string& className) { windowClasses_.insert(className); }
  // Answers for the next licence windows; one without a queued answer declines.
  void QueueLicenseAnswer(bool agree) { licenseAnswers_.push_back(agree); }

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

  const std::vector<Message>& messages() const { return messages_; }
  // Every call as one line of text ("beep", "message Caption: text", ...), in order.
  const std::vector<std::string>& calls() const { return calls_; }
  int beeps() const { return beeps_; }
  int unanswered() const { return unanswered_; }
  bool endRequested() const { return endRequested_; }
  bool exited() const { return exited_; }
  const std::vector<std::string>& folderStarts() const { return folderStarts_; }
  const std::vector<std::string>& licensesShown() const { return licensesShown_; }

 private:
  std::deque<MessageAnswer> answers_;
  std::optional<MessageAnswer> standingAnswer_;
  std::deque<std::optional<std::string>> folders_;
  std::deque<bool> licenseAnswers_;
  std::vector<std::string> licensesShown_;
  std::set<std::string> windows_;
  std::set<std::string> windowClasses_;
  std::vector<Message> messages_;
  std::vector<std::string> calls_;
  std::vector<std::string> folderStarts_;
  int beeps_ = 0;
  int unanswered_ = 0;
  bool endRequested_ = false;
  bool exited_ = false;
};
