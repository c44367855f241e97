#pragma once
// The exit codes of a run, for deployment tools that start the program without a window and
// read only its exit code. A run that stops changes nothing.

#include <string>

enum class ExitCode : int {
  Done = 0,
  BadCommandLine = 1,
  SettingsFileUnreadable = 2,
  LicenseNotAccepted = 3,
  IdeNotFound = 4,
  IdeRunning = 5,
  FilesIncomplete = 6,
  RegistrationFailed = 7,
  NothingToRemove = 8,
  MediumWarnings = 9,  // /Check: the medium has warnings, no errors
  MediumErrors = 10,   // /Check: the medium has errors
  AddOnFailed = 11,
  DownloadDamaged = 12,  // a packed download whose payload is damaged or cut off
  PackFailed = 13,       // /Pack: the medium could not be read or the packed file not written
};

// Every code, in order.
inline constexpr ExitCode kExitCodes[] = {
    ExitCode::Done,          ExitCode::BadCommandLine,  ExitCode::SettingsFileUnreadable, ExitCode::LicenseNotAccepted,
    ExitCode::IdeNotFound,   ExitCode::IdeRunning,      ExitCode::FilesIncomplete,        ExitCode::RegistrationFailed,
    ExitCode::NothingToRemove, ExitCode::MediumWarnings, ExitCode::MediumErrors, ExitCode::AddOnFailed,
    ExitCode::DownloadDamaged, ExitCode::PackFailed};

// One line for the log and the README table: "the licence was not accepted".
const char* ExitCodeText(ExitCode code);
// "Exit code 3: the licence was not accepted", the last line of a run's log.
std::string ExitCodeLine(ExitCode code);
