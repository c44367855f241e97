#pragma once
// The program's command line: "/Silent", "/AcceptLicense", "/Answers=FILE", "/SaveAnswers=FILE",
// "/Log=FILE", "/Remove", "/Preview", "/AddOn", "/IgnoreRunningIde", "/Check", "/Pack=FILE" and "/?".
// Option names ignore case and may start with "/" or "-"; a value follows "=" and may keep its
// quotes. The unattended options (/Silent, /AcceptLicense, /Answers, /Preview, /AddOn,
// /IgnoreRunningIde, /Check, /Pack) make the whole line strict: anything wrong in it is an error,
// and /Remove may stand anywhere.
// Without them the program is the one it always was: an argument that is no option is ignored
// (noted for the log), and only a first argument "/Remove" means the removal with its question.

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
  bool check = false;  // check the medium beside the program and change nothing
  std::string answersFile;      // empty when not given
  std::string saveAnswersFile;
  std::string logFile;
  std::string packFile;  // "/Pack=FILE": the packed download to write
  // Without an unattended option: one note per argument left alone, for the log.
  std::vector<std::string> ignored;

  // No option given (ignored arguments aside): the page runs as it always did.
  bool interactiveAsBefore() const;
  // "/Remove" and no other option: the removal of old, with its question and its Info box.
  bool removalAsBefore() const;
};

struct CommandLineResult {
  bool ok = false;
  CommandLineOptions options;
  // Only when !ok: one line naming the option, and ExitCode::BadCommandLine.
  std::string error;
  ExitCode exitCode = ExitCode::Done;
  // "/Silent" in any form among the arguments, also on a wrong line: where its error goes.
  bool silent = false;
  // "/Check" in any form among the arguments, also on a wrong line: its error goes to the console.
  bool check = false;
};

// arguments are the program's arguments without the program itself (argv[1] onwards).
CommandLineResult ParseCommandLine(const std::vector<std::string>& arguments);

// The options with one line each, for "/?".
std::string CommandLineHelpText();
