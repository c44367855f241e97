#pragma once
// The program's command line: "/Silent", "/AcceptLicense", "/Answers=FILE", "/SaveAnswers=FILE",
// "/Log=FILE", "/Remove", "/Preview", "/AddOn", "/IgnoreRunningIde" and "/?". Option names ignore
// case and may start with "/" or "-"; a value follows "=" and may keep its quotes. With no
// argument at all the program runs interactively exactly as before, and "/Remove" alone still
// means the removal with its question.

#include <string>
#include <vector>

#include "ExitCode.h"

struct CommandLineOptions {
  bool silent = false;
  bool acceptLicense = false;
  bool remove = false;
  bool preview = false;
  bool addOn = false;
  bool ignoreRunningIde = false;
  bool help = false;
  std::string answersFile;      // empty when not given
  std::string saveAnswersFile;
  std::string logFile;

  // No option given: the page runs as it always did.
  bool interactiveAsBefore() const;
};

struct CommandLineResult {
  bool ok = false;
  CommandLineOptions options;
  // Only when !ok: one line naming the option, and ExitCode::BadCommandLine.
  std::string error;
  ExitCode exitCode = ExitCode::Done;
};

// arguments are the program's arguments without the program itself (argv[1] onwards).
CommandLineResult ParseCommandLine(const std::vector<std::string>& arguments);

// The options with one line each, for "/?".
std::string CommandLineHelpText();
