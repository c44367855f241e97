// Times the start of Setup.exe up to its visible setup page against the start of a minimal
// Win32 program that shows one window, both started the same way from here (CreateProcess) in
// alternating order, each timed until its window is visible (FindWindow and IsWindowVisible,
// polled every millisecond), then closed.
//
//   startup_bench.exe SETUP_EXE MINIMAL_EXE [rounds=9] [folder=%TEMP%\startup-bench]
//
// Setup.exe starts from a medium of its own (its settings file beside it, a category folder)
// against a simulated Delphi 7 built in this prefix's registry, and shows its page as a user
// sees it first. The keys made here are deleted at the end; a prefix that already holds a
// Delphi 7 is used as it is.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "SimulatedIde.h"
#include "TestSupport.h"
#include "Win32Registry.h"

namespace {

struct Program {
  const char* name;
  std::string exe;
  std::string title;
  std::vector<double> seconds;
};

// Seconds from CreateProcess to the visible window; negative when it did not show in 30 s.
double StartAndTime(const Program& program) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  std::string commandLine = "\"" + program.exe + "\"";
  std::string folder = program.exe.substr(0, program.exe.rfind('\\'));
  double start = Now();
  if (!CreateProcessA(program.exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                      &startup, &process))
    return -1;
  double shown = -1;
  HWND window = nullptr;
  while (Now() - start < 30) {
    window = FindWindowA(nullptr, program.title.c_str());
    if (window && IsWindowVisible(window)) {
      shown = Now() - start;
      break;
    }
    if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) break;  // ended without a window
  }
  if (window) PostMessageA(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return shown;
}

double Median(std::vector<double> s) {
  std::sort(s.begin(), s.end());
  size_t n = s.size();
  return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_bench SETUP_EXE MINIMAL_EXE [rounds] [folder]\n");
    return 2;
  }
  int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 9;
  std::string work;
  if (argc > 4) {
    work = argv[4];
  } else {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    work = std::string(temp) + "startup-bench";
  }
  CreateDirectoryA(work.c_str(), nullptr);
  const std::string medium = work + "\\medium";
  CreateDirectoryA(medium.c_str(), nullptr);
  CreateDirectoryA((medium + "\\Units").c_str(), nullptr);
  Program setup{"Setup.exe, to its visible setup page", medium + "\\Setup.exe", "Norvik 4.2 - Setup", {}};
  Program minimal{"minimal program, to its visible window", medium + "\\MinimalWindow.exe", "Minimal Window", {}};
  if (!CopyFileA(argv[1], setup.exe.c_str(), FALSE) || !CopyFileA(argv[2], minimal.exe.c_str(), FALSE) ||
      !WriteTextFile(medium + "\\Units\\Norvik.dcu", "unit") ||
      !WriteTextFile(medium + "\\Setup.ini",
                     "Component=Norvik\r\nComponentVersion=4.2\r\nLanguage=Delphi 7\r\n"
                     "PrimaryDirectory=C:\\Components\\Norvik\r\nRegistrySection=Norvik\\Install\r\n"
                     "DefaultPalette=Norvik\r\n\r\n[REGISTER]\r\nCOMPONENT=TNorvikGrid\r\n")) {
    std::fprintf(stderr, "cannot lay out the medium in %s\n", medium.c_str());
    return 1;
  }

  Win32Registry registry;
  SimulatedIde ide = Delphi7(work + "\\ide");
  bool madeIde = !registry.OpenKey(RegRoot::LocalMachine, ide.baseKey(), RegAccess::Read);
  if (madeIde) ide.Build(registry);

  // One start of each first, not counted: the prefix and the file cache warm for both alike.
  StartAndTime(setup);
  StartAndTime(minimal);
  bool sound = true;
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      Program& program = (turn + round) % 2 == 0 ? setup : minimal;
      double seconds = StartAndTime(program);
      if (seconds < 0) {
        std::printf("round %d: %s showed no window\n", round, program.exe.c_str());
        sound = false;
        continue;
      }
      program.seconds.push_back(seconds);
      std::printf("round %d: %-40s %.3f s\n", round, program.name, seconds);
      std::fflush(stdout);
    }
  }
  if (madeIde) {
    registry.DeleteTree(RegRoot::LocalMachine, ide.baseKey());
    registry.DeleteTree(RegRoot::CurrentUser, ide.baseKey());
  }
  if (!sound || setup.seconds.empty() || minimal.seconds.empty()) return 1;
  std::printf("\nstart-up, %d rounds in alternating order:\n", rounds);
  for (const Program* program : {&setup, &minimal})
    std::printf("  %-40s median %.3f s   spread %.3f - %.3f s\n", program->name, Median(program->seconds),
                *std::min_element(program->seconds.begin(), program->seconds.end()),
                *std::max_element(program->seconds.begin(), program->seconds.end()));
  std::printf("  ratio Setup.exe / minimal program (medians): %.2f\n", Median(setup.seconds) / Median(minimal.seconds));
  return 0;
}
