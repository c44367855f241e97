// The packed download's side of the comparison with a peer installer that packs the same files
// (bench/run makes both and prints the sizes and the start-up times):
//
//   packed_bench.exe library FOLDER
//       writes the benchmark's library (about 4,000 files) below FOLDER, with its settings file
//   packed_bench.exe silent ROUNDS WORK PEER.exe PACKED.exe [Setup.exe on its medium, "-": none]
//       times each side's silent installation, from CreateProcess to its end, into a fresh empty
//       target below WORK each round, the sides in rotating order:
//         peer:   PEER.exe /S /D=target
//         packed: PACKED.exe /Silent /AcceptLicense /Answers=... /Log=... (every category below
//                 the target, into a simulated Delphi 7 in this prefix's registry), removed again
//                 with /Silent /Remove after each round, untimed
//         medium: the same with Setup.exe started from the unpacked medium, for reference
//       A side whose first run fails is reported as not available and not run again. Each
//       side's files below the target are counted: ours puts the packages into the IDE's package
//       folder instead, as the IDE expects them there.
//   packed_bench.exe with-ide WORK PROGRAM [ARGS...]
//       runs PROGRAM (the start-up launcher) with a simulated Delphi 7 in this prefix's registry,
//       as the setup page needs one to show; its exit code is PROGRAM's
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchLibrary.h"
#include "BenchSeries.h"
#include "SilentSetup.h"
#include "TestSupport.h"

namespace {

int MakeLibrary(const std::string& folder) {
  const double start = Now();
  const Library library = GenerateLibrary(folder, 1);
  std::printf("library: %zu files in %zu folders, %.1f MB, generated in %.1f s\n", library.files, library.folders,
              double(library.bytes) / 1e6, Now() - start);
  return 0;
}

// One side of the silent comparison: how it installs into a target, and what it leaves behind.
struct Side {
  Series series;
  std::string program;
  std::unique_ptr<SilentSetup> setup;  // ours; none for the peer
  bool available = true;
  std::string why;  // when not available
  size_t files = 0;

  // Seconds of one installation into target (made fresh), or negative when it failed.
  double Install(const std::string& target, DWORD* exitCode) {
    if (!setup) return TimedRun(program, "/S /D=" + target, exitCode);  // /D= last and unquoted
    setup->Answer(target);
    return setup->Install(exitCode);
  }
  // Untimed: the installation's records go, so that the next round starts from nothing.
  void Clean(const std::string& target) {
    DWORD exitCode = 0;
    if (setup) setup->Remove(&exitCode);
    RemoveTree(target);
  }
};

int Silent(int rounds, const std::string& work, std::vector<Side>& sides) {
  RemoveTree(work);
  CreateDirectoryA(work.c_str(), nullptr);
  std::printf("silent installation, %d rounds; load at start: %s\n", rounds, LoadAverage().c_str());
  for (int round = 0; round < rounds; ++round) {
    for (size_t turn = 0; turn < sides.size(); ++turn) {
      Side& side = sides[(turn + size_t(round)) % sides.size()];
      if (!side.available) continue;
      const std::string target = work + "\\target-" + std::to_string(round) + "-" + std::to_string(turn);
      CreateDirectoryA(target.c_str(), nullptr);  // empty, as a chosen folder may already be
      DWORD exitCode = 0;
      const double seconds = side.Install(target, &exitCode);
      side.files = CountBelow(target, false);
      if (seconds < 0 || exitCode != 0) {
        side.available = false;
        side.why = seconds < 0 ? "did not start" : "exit code " + std::to_string(exitCode);
      } else {
        side.series.seconds.push_back(seconds);
      }
      side.Clean(target);
    }
  }
  std::printf("load at end: %s\n", LoadAverage().c_str());
  for (const Side& side : sides) {
    if (side.series.seconds.empty() || !side.available) {
      std::printf("  %-44s not available (%s)\n", side.series.name, side.why.c_str());
      continue;
    }
    std::printf("  %-44s median %8.3f s   spread %8.3f - %8.3f s   %zu files below the target\n", side.series.name,
                side.series.Median(), side.series.Min(), side.series.Max(), side.files);
  }
  const Side& peer = sides[0];
  for (size_t i = 1; i < sides.size(); ++i) {
    if (!sides[i].available || sides[i].series.seconds.empty() || peer.series.seconds.empty()) continue;
    std::printf("  ratio %s / %s: %.2f\n", sides[i].series.name, peer.series.name,
                sides[i].series.Median() / peer.series.Median());
  }
  RemoveTree(work);
  return peer.available && !peer.series.seconds.empty() ? 0 : 1;
}

// The arguments from first on as one command line, each quoted.
std::string CommandLine(int argc, char** argv, int first) {
  std::string line;
  for (int i = first; i < argc; ++i) line += std::string(line.empty() ? "" : " ") + "\"" + argv[i] + "\"";
  return line;
}

int WithIde(const std::string& work, const std::string& program, const std::string& commandLine) {
  CreateDirectoryA(work.c_str(), nullptr);
  SilentSetup ide(program, work);  // only for its Delphi 7, gone again at the end
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  std::string line = commandLine;
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    std::printf("cannot start %s\n", program.c_str());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 1;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return int(exitCode);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "with-ide") == 0) return WithIde(argv[2], argv[3], CommandLine(argc, argv, 3));
  if (argc == 3 && std::strcmp(argv[1], "library") == 0) return MakeLibrary(argv[2]);
  if ((argc == 6 || argc == 7) && std::strcmp(argv[1], "silent") == 0) {
    const std::string work = argv[3];
    for (const char* own : {"-packed", "-medium"}) CreateDirectoryA((work + own).c_str(), nullptr);
    std::vector<Side> sides(argc == 7 && std::strcmp(argv[6], "-") != 0 ? 3 : 2);
    sides[0].series.name = "peer (/S /D=)";
    sides[0].program = argv[4];
    sides[1].series.name = "packed (/Silent /AcceptLicense)";
    sides[1].program = argv[5];
    sides[1].setup = std::make_unique<SilentSetup>(sides[1].program, work + "-packed");
    if (sides.size() == 3) {
      sides[2].series.name = "Setup.exe on the unpacked medium";
      sides[2].program = argv[6];
      sides[2].setup = std::make_unique<SilentSetup>(sides[2].program, work + "-medium");
    }
    return Silent(std::max(1, std::atoi(argv[2])), work, sides);
  }
  std::printf("usage: packed_bench library FOLDER | silent ROUNDS WORK PEER.exe PACKED.exe [Setup.exe|-]"
              " | with-ide WORK PROGRAM [ARGS...]\n");
  return 2;
}
