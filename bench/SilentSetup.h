#pragma once
// Programs started without a window, as a deployment tool starts them, and timed to their end.

#include <windows.h>

#include <string>

#include "SimulatedIde.h"
#include "Win32Registry.h"

// Seconds from CreateProcess of program with options to its end, in program's folder, without a
// console or standard handles; negative when it did not start.
double TimedRun(const std::string& program, const std::string& options, DWORD* exitCode);

// Setup.exe (or a packed file) started silently into the simulated Delphi 7 that it finds in
// this prefix's registry.
class SilentSetup {
 public:
  SilentSetup(const std::string& program, const std::string& work);
  ~SilentSetup();
  SilentSetup(const SilentSetup&) = delete;
  SilentSetup& operator=(const SilentSetup&) = delete;

  // Every category below target, as the other sides copy them; the add-on left out.
  bool Answer(const std::string& target);

  // Seconds from CreateProcess to the end of the run; negative when it did not start.
  double Install(DWORD* exitCode);
  double Remove(DWORD* exitCode);

 private:
  double Run(const std::string& options, DWORD* exitCode);

  std::string program_;
  std::string answers_;
  std::string log_;
  Win32Registry registry_;
  SimulatedIde ide_;
  bool madeIde_ = false;
};
