/*
 * Turns each exit code into its one-line text and joins the number and text into the log's closing
 * line.
 */
#include "ExitCode.h"

// The fallback covers an integer cast to ExitCode that names no enumerator.
const char* ExitCodeText(ExitCode code) {
  switch (code) {
    case ExitCode::Done: return "done";
    case ExitCode::BadCommandLine: return "the command line is wrong; nothing was done";
    case ExitCode::SettingsFileUnreadable: return "the settings file is missing, unreadable or unusable";
    case ExitCode::LicenseNotAccepted: return "the licence was not accepted";
    case ExitCode::IdeNotFound: return "the target IDE is not installed or not known";
    case ExitCode::IdeRunning: return "the IDE is running";
    case ExitCode::FilesIncomplete: return "done, but not all files were copied or removed";
    case ExitCode::RegistrationFailed: return "done, but a registration failed";
    case ExitCode::NothingToRemove: return "nothing to remove";
    case ExitCode::MediumWarnings: return "the medium check found warnings, no errors";
    case ExitCode::MediumErrors: return "the medium check found errors";
    case ExitCode::AddOnFailed: return "done, but the add-on was not installed completely";
    case ExitCode::DownloadDamaged: return "the download is damaged; nothing was done";
    case ExitCode::PackFailed: return "the packed file could not be made";
  }
  return "unknown exit code";
}

std::string ExitCodeLine(ExitCode code) {
  // Worked example: NothingToRemove is 8, giving "Exit code 8: nothing to remove".
  return "Exit code " + std::to_string(static_cast<int>(code)) + ": " + ExitCodeText(code);
}
