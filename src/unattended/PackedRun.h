#pragma once
// The program and the packed download: "/Pack=FILE" writes this program with the medium beside
// it into one file, and a start from such a file unpacks the medium into a folder of the run's
// own before the run reads it. A download that is damaged or cut short changes nothing.

#include <functional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ComposedRun.h"
#include "Disk.h"
#include "ExitCode.h"
#include "MediumUnpacking.h"
#include "UnpackFolder.h"

using LineFunction = std::function<void(const std::string&)>;

// What a check of the medium says before it is packed: refuse, with the lines that say why and
// the exit code of the refusal.
struct MediumVerdict {
  bool refuse = false;
  std::vector<std::string> lines;
  ExitCode exitCode = ExitCode::Done;
};
using MediumCheck = std::function<MediumVerdict(const MediumPlace& medium)>;

// Writes the program at programPath (a packed one without its payload) followed by everything
// of the medium but that program and outPath, the settings file first, into outPath with the
// product's version resource from the settings file (Component, ComponentVersion, and Company
// when it names the maker). Every line for the log goes to say; the exit code: Done,
// SettingsFileUnreadable, the check's refusal, or PackFailed (the medium unreadable, a name it
// cannot pack, outPath not written; no outPath is left then). failure: the reason, for a box.
ExitCode PackDownload(const std::string& programPath, const MediumPlace& medium, const std::string& outPath,
                      const MediumCheck& check, const LineFunction& say, std::string* failure);

// How a start from the program's own file goes.
struct PackedStart {
  enum class Kind {
    NotPacked,  // a plain program: its medium lies beside it
    Unpacked,   // the medium is in folder, or on its way there (rest)
    Damaged,    // the download is damaged, cut short or cannot be unpacked: message says so
  };
  Kind kind = Kind::NotPacked;
  UnpackFolder folder;  // removed with everything in it when this goes
  MediumPlace medium;   // Unpacked: the medium in folder, named as the settings file it packed first
  // Unpacked: the files below the medium's top, still being unpacked; stopped before the folder
  // is removed.
  std::unique_ptr<MediumUnpacking> rest;
  std::string message;  // Damaged: for the user, naming the download
  // Stops the unpacking and removes the folder with everything in it, as the end of the run does.
  void End() {
    rest.reset();
    folder.Remove();
  }
};

// Looks at the end of the program's file: a plain program is told from its trailer and headers
// alone. A packed one is checked whole (its SHA-256) before anything is made; then its medium is
// unpacked through disk into a new folder below tempParent: the files at its top before this
// returns, the rest on a thread (rest) that disk must outlive.
PackedStart StartFromProgramFile(const std::string& programPath, const std::string& tempParent, Disk& disk,
                                 const UnpackFolder::NameSource& names = UnpackFolder::RandomName);

// "/Pack=FILE" as the command line asks for it: the lines to the console and the /Log file, a
// failure also in a message box unless /Silent. The exit code.
int RunPackCommand(const CommandLineResult& command, const std::vector<std::string>& arguments,
                   UserInteraction& desktop, const RunOrigin& origin, const MediumCheck& check);

// A start from a damaged download: message in a box, or with /Silent on the console and in the
// log; with /Log there too. Exit code DownloadDamaged.
int RefuseDamagedDownload(const CommandLineResult& command, const std::vector<std::string>& arguments,
                          UserInteraction& desktop, const std::string& programPath, const std::string& message);
