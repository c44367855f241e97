#pragma once
// The runs that the command line asks for: a silent run without any window, and what the
// options add to a run through the page (the log, the answers put on the page, the choices saved
// as answers). Both drive the same TSetupForm as the page does.

#include <functional>
#include <string>
#include <vector>

#include "AnswersFile.h"
#include "CommandLine.h"
#include "ComposedRun.h"
#include "Edition.h"
#include "ExitCode.h"
#include "MainUnit.h"
#include "Registry.h"
#include "RunLog.h"
#include "SetupView.h"
#include "UserInteraction.h"

using LineFunction = std::function<void(const std::string&)>;

// How the run ended, for a deployment tool.
ExitCode ExitCodeOf(RunOutcome outcome, const RunState& run);

// Puts the answers on the page; what they leave out stays as the page shows it. A category the
// medium does not hold stays off, whatever the answers say (log says so).
void ApplyAnswers(const Answers& answers, SetupView& view, const LineFunction& log);
// Empty when the IDE resolves the macro of every folder of the answers, else one line naming the
// category and the folder.
std::string AnsweredFolderProblem(const Answers& answers, const TComponentInstall& ide);
// The page's choices as answers (the add-on left out: it is asked after the installation).
Answers AnswersOf(const SetupView& view);

// "<product> Setup.log" in the temporary folder: the product named by the medium's settings
// file, else the medium's own name. What a file name cannot hold ("\", "/", ":" ...) is
// replaced by "_", so the log lies in the temporary folder itself.
std::string DefaultLogPath(const MediumPlace& medium);

// The log of a run: the file, and the console the program was started from (or the file or pipe
// its output goes to). Every line is time-stamped; a log that cannot be written changes nothing.
class RunReport {
 public:
  // Opens path (created or appended to) and looks for a console; false with error when the
  // file cannot be opened (the console still gets the lines).
  bool Open(const std::string& path, std::string* error);
  // The same for the log the program names itself (DefaultLogPath): always a new file, beside
  // one that has its name.
  bool OpenDefault(const MediumPlace& medium, std::string* error);
  // No file: the console the program was started from (or its redirected output) alone.
  void OpenConsole() { FindOutput(); }
  // The console's lines without the time stamp that the file's lines carry.
  void PlainConsole() { log_.StampMirror(false); }
  bool active() const { return active_; }
  void Line(const std::string& text) { log_.Line(text); }
  LineFunction Sink() {
    return [this](const std::string& text) { log_.Line(text); };
  }
  // The finish page's paragraphs and the exit-code line that end every logged run.
  void Finish(const std::string& finishText, ExitCode code);

 private:
  void FindOutput();

  RunLog log_;
  bool active_ = false;
};

// The whole program for a command line that is wrong, asks for "/?" or for "/Silent"; returns the
// exit code. desktop shows the message boxes of a run with a window and answers window searches.
int RunWithoutPage(const CommandLineResult& command, const std::vector<std::string>& arguments, Registry& registry,
                   UserInteraction& desktop, SetupEdition edition, const RunOrigin& origin);
