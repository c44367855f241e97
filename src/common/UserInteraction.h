#pragma once
// What the runs ask of the person in front of the screen, behind one interface: the real one
// shows Windows message boxes and dialogs, the scripted one answers from a queue and records
// every call, so that start-up, installation, removal and the add-on run work without a window.

#include <optional>
#include <string>

enum class MessageIcon { None, Information, Warning, Error };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class UserInteraction {
 public:
  virtual ~UserInteraction() = default;

  // A modal message box; returns the button the user pressed.
  virtual MessageAnswer ShowMessage(const std::string& caption, const std::string& text,
                                    MessageIcon icon, MessageButtons buttons) = 0;
  // Whether a top-level window with this title exists (letter case ignored).
  virtual bool TopLevelWindowExists(const std::string& title) = 0;
  // Whether a top-level window of this window class exists, whatever its title.
  virtual bool WindowOfClassExists(const std::string& className) = 0;
  // The default system beep.
  virtual void Beep() = 0;
  // The shell's folder chooser starting at start; the folder confirmed, or nothing on cancel.
  virtual std::optional<std::string> ChooseFolder(const std::string& start) = 0;
  // Starts a program with one command-line argument, shown normally; the outcome is not checked.
  virtual void StartProgram(const std::string& program, const std::string& argument) = 0;
  // The licence window: shows content (rich text when it begins with "{\rtf", plain text
  // otherwise) and waits; true when the user pressed "I Agree".
  virtual bool ShowLicense(const std::string& content) = 0;
  // Asks the message loop to end once it runs; the caller goes on.
  virtual void RequestEnd() = 0;
  // Ends the program at once. The scripted backend records it and returns, so callers must
  // return straight after calling it.
  virtual void ExitNow() = 0;
};
