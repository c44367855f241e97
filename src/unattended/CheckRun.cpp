/*
 * Runs the medium check and turns its findings into printed lines and an exit code.
 * ReportMediumCheck is the shared step: one line per finding, the summary last, and the code from
 * CheckExitCode. RunMediumCheck chooses the console or a log file before printing that report.
 * CheckBeforePacking turns the same report into a packing verdict.
 */
#include "CheckRun.h"

#include "FileSystem.h"
#include "SettingsFile.h"
#include "UnattendedRun.h"

ExitCode CheckExitCode(const std::vector<MediumFinding>& findings) {
  if (HasErrors(findings)) return ExitCode::MediumErrors;
  // Errors outrank warnings; any finding left at this point is a warning, so a single warning
  // gives MediumWarnings.
  return findings.empty() ? ExitCode::Done : ExitCode::MediumWarnings;
}

CheckReport ReportMediumCheck(const MediumToCheck& medium, Disk& disk) {
  const std::vector<MediumFinding> findings = CheckMedium(medium, disk);
  CheckReport report;
  for (const MediumFinding& finding : findings) report.lines.push_back(FindingLine(finding));
  report.lines.push_back(FindingsSummary(findings));
  report.exitCode = CheckExitCode(findings);
  return report;
}

int RunMediumCheck(const CommandLineResult& command, const std::string& programPath, SetupEdition edition, Disk& disk) {
  RunReport output;
  output.PlainConsole();
  std::string error;
  const std::string& logFile = command.options.logFile;
  // The log file is opened only for a valid command line, so a parse error is always printed to
  // the console.
  if (!command.ok || logFile.empty()) {
    output.OpenConsole();
  } else if (!output.Open(logFile, &error)) {
    // The console has the reason all the same.
    output.Line(error);
    return static_cast<int>(ExitCode::BadCommandLine);
  }
  if (!command.ok) {
    output.Line(command.error);
    return static_cast<int>(command.exitCode);
  }
  // The settings name is the program's own file name taken through ProgramFileWithExtension, so
  // SetupClassic.exe checks the SetupClassic medium files.
  const MediumToCheck medium{ExtractFilePath(programPath), ExtractFileName(ProgramFileWithExtension(programPath, "")),
                             edition};
  const CheckReport report = ReportMediumCheck(medium, disk);
  for (const std::string& line : report.lines) output.Line(line);
  return static_cast<int>(report.exitCode);
}

MediumVerdict CheckBeforePacking(const MediumPlace& medium, SetupEdition edition, Disk& disk) {
  const CheckReport report = ReportMediumCheck({medium.folder, medium.name, edition}, disk);
  // Only errors refuse packing; a report with warnings alone passes with all its lines.
  return {report.exitCode == ExitCode::MediumErrors, report.lines, report.exitCode};
}
