#pragma once
// "/Check": the medium beside the program checked as an installation would read it, every
// finding printed as a line, with an exit code a vendor's build script can read.

#include <string>
#include <vector>

#include "CommandLine.h"
#include "Disk.h"
#include "Edition.h"
#include "ExitCode.h"
#include "MediumCheck.h"
#include "PackedRun.h"

// Done (0) when nothing was found, MediumWarnings (9) for warnings alone, MediumErrors (10) when
// there is an error.
ExitCode CheckExitCode(const std::vector<MediumFinding>& findings);

// What a check prints: one line per finding, then the summary ("2 errors, 1 warning").
struct CheckReport {
  std::vector<std::string> lines;
  ExitCode exitCode = ExitCode::Done;
};
CheckReport ReportMediumCheck(const MediumToCheck& medium, Disk& disk);

// The medium of the program at programPath ("<folder>\Setup.exe": Setup.ini, Setup.txt beside
// it). The lines go to the console the program was started from, or to its redirected output,
// and to the /Log file when one is named; a wrong command line is one line there and exit code 1.
int RunMediumCheck(const CommandLineResult& command, const std::string& programPath, SetupEdition edition, Disk& disk);

// The check that packing asks first: a medium with errors is refused, with every line of the
// check and its exit code; warnings are said and packed.
MediumVerdict CheckBeforePacking(const MediumPlace& medium, SetupEdition edition, Disk& disk);
