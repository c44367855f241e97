// Times the installation run and the removal run of the setup page against a raw copy and a raw
// delete of the same library, in alternating rounds within one Wine prefix, at two sizes.
//
//   install_bench.exe [rounds=5] [large rounds=3, 0: skip] [Setup.exe, "-": none] [folder=%TEMP%\install-bench]
//   (bench/run builds it and runs it in a prefix of its own)
//
// Ours:   TSetupForm over the real registry (Win32Registry), its keys moved into a scratch key
//         below HKEY_CURRENT_USER, a simulated Delphi 7, the scripted user and the in-memory
//         view. Install is OKBtnClick as the "Install" button runs it: removal of the previous
//         installation, the logged copy, path entries, registration, log counts, choices and
//         the Add/Remove Programs entry. Removal is what "/Remove" runs after its question:
//         DeleteObsolete and RemoveInstallation.
// Silent: with a Setup.exe given, at the 4,000-file size also "Setup.exe /Silent /AcceptLicense"
//         started from the medium as a deployment tool starts it (its settings file beside it,
//         an answers file putting every category below its target, its own log), timed from
//         CreateProcess to its end, into a simulated Delphi 7 in this prefix's real registry;
//         then "Setup.exe /Silent /Remove", timed the same way. The process start, the run log
//         and the registry decorator that reports every change are part of what it costs.
// Raw:    CreateDirectoryA + CopyFileA over the same tree; DeleteFileA per file and
//         RemoveDirectoryA per folder, deepest first.
// Control: our installation removed by that bare loop over the logged files and folders. Under
//         Wine the files of the two copies do not delete equally fast (on one processor those
//         made by CopyFileA took four times longer; on two, ours took a little longer), so this
//         is the fair yardstick for the removal's own overhead.
//
// The real registry is used, not the memory one, because the registry is the installer's own
// overhead: under Wine every key open and every value read or written is a trip to the
// wineserver (measured here: 25 to 500 us for an open, 5 to 80 us for a value, by how the two
// processes are scheduled), and a memory model would hide exactly the cost this benchmark is
// meant to show. The redirection only rewrites key paths. Each run prints its registry calls and
// the time they took.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchLibrary.h"
#include "BenchSeries.h"
#include "AnswersFile.h"
#include "ForwardingRegistry.h"
#include "MainUnit.h"
#include "MemorySetupView.h"
#include "ScriptedInteraction.h"
#include "SilentSetup.h"
#include "SimulatedIde.h"
#include "TestSupport.h"
#include "Win32Registry.h"

namespace {

// The installation's FileCount as its log records it, -1 when there is none.
int LoggedFileCount(Registry& registry) {
  auto key = registry.OpenKey(RegRoot::CurrentUser, "software\\Calderix\\Norvik\\Install\\Delphi7\\Log", RegAccess::Read);
  RegValue value;
  if (!key || key->QueryValue("FileCount", &value) != RegStatus::Ok || value.data.size() != 4) return -1;
  int32_t number;
  std::memcpy(&number, value.data.data(), 4);
  return number;
}

// --- ours ---------------------------------------------------------------------------------

// How much of a run went to the registry: every call through the seam, counted and timed.
struct RegistryTime {
  long calls = 0;
  double seconds = 0;
};

// Counts and times every call that reaches the real registry, the closing of keys included.
void TimeEveryCall(ForwardingRegistry& registry, RegistryTime& time) {
  registry.around = [&time](const std::function<void()>& call) {
    double start = Now();
    call();
    time.calls++;
    time.seconds += Now() - start;
  };
}

// The setup page over the real registry, its keys below scratch; the IDE lives below world.
class OurWorld {
 public:
  OurWorld(const std::string& scratch, const std::string& world, const std::string& medium)
      : scratch_(scratch), medium_(medium), registry_(real_), ide_(Delphi7(world)) {
    const char* uninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    registry_.Redirect(RegRoot::LocalMachine, "SOFTWARE\\Borland", RegRoot::CurrentUser, scratch + "\\LM\\Borland");
    registry_.Redirect(RegRoot::CurrentUser, "SOFTWARE\\Borland", RegRoot::CurrentUser, scratch + "\\CU\\Borland");
    registry_.Redirect(RegRoot::CurrentUser, "software\\Calderix", RegRoot::CurrentUser, scratch + "\\CU\\Calderix");
    registry_.Redirect(RegRoot::LocalMachine, uninstall, RegRoot::CurrentUser, scratch + "\\LM\\Uninstall");
    registry_.Redirect(RegRoot::CurrentUser, uninstall, RegRoot::CurrentUser, scratch + "\\CU\\Uninstall");
    TimeEveryCall(registry_, time_);
    real_.DeleteTree(RegRoot::CurrentUser, scratch);
    ide_.Build(registry_);
  }
  ~OurWorld() { real_.DeleteTree(RegRoot::CurrentUser, scratch_); }

  // OKBtnClick with every category going below target; its seconds, and what it logged.
  double Install(const std::string& target, int* fileCount, std::string* finish) {
    ScriptedInteraction ui;
    MemorySetupView view;
    TSetupForm form({registry_, disk_, ui}, view, SetupEdition::Full, medium_ + "\\Setup.exe");
    if (!form.FormCreate()) return -1;
    for (const CategoryInfo& info : kCategories) view.SetPathText(info.category, target + "\\" + info.sourceFolder);
    view.SetPaletteText("Norvik");
    time_ = RegistryTime();
    double start = Now();
    form.OKBtnClick();
    double seconds = Now() - start;
    registryTime = time_;
    *fileCount = LoggedFileCount(registry_);
    *finish = view.FinishText();
    return seconds;
  }

  // What "/Remove" runs after its question was answered Yes; its seconds.
  double Remove() {
    ScriptedInteraction ui;
    MemorySetupView view;
    TSetupForm form({registry_, disk_, ui}, view, SetupEdition::Full, medium_ + "\\Setup.exe");
    if (!form.FormCreate()) return -1;
    time_ = RegistryTime();
    double start = Now();
    TRemoval removal = form.Removal();
    removal.DeleteObsolete();
    removal.RemoveInstallation();
    double seconds = Now() - start;
    registryTime = time_;
    recycled_ += form.Run.RecycledCount;
    return seconds;
  }

  int recycled() const { return recycled_; }
  Registry& registry() { return registry_; }
  // The registry's share of the last install or remove.
  RegistryTime registryTime;

 private:
  std::string scratch_;
  std::string medium_;
  Win32Registry real_;
  RegistryTime time_;
  ForwardingRegistry registry_;
  SystemDisk disk_;
  SimulatedIde ide_;
  int recycled_ = 0;
};

// --- raw ----------------------------------------------------------------------------------

struct RawRun {
  std::vector<std::string> files;
  std::vector<std::string> dirs;
};

bool RawCopy(RawRun& run, const std::string& source, const std::string& target) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((source + "\\*.*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return true;
  bool ok = true;
  do {
    std::string name = entry.cFileName;
    if (name[0] == '.') continue;
    std::string from = source + "\\" + name;
    std::string to = target + "\\" + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      CreateDirectoryA(to.c_str(), nullptr);
      run.dirs.push_back(to);
      ok = RawCopy(run, from, to);
    } else {
      run.files.push_back(to);
      ok = CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
    }
  } while (ok && FindNextFileA(find, &entry));
  FindClose(find);
  return ok;
}

double InstallRaw(RawRun& run, const std::string& medium, const std::string& target, bool* ok) {
  run.files.clear();
  run.dirs.clear();
  double start = Now();
  *ok = true;
  for (const char* category : kCategoryFolders) {
    std::string dir = target + "\\" + category;
    CreateDirectoryA(dir.c_str(), nullptr);
    run.dirs.push_back(dir);
    if (*ok) *ok = RawCopy(run, medium + "\\" + category, dir);
  }
  return Now() - start;
}

double RemoveRaw(RawRun& run) {
  double start = Now();
  for (auto it = run.files.rbegin(); it != run.files.rend(); ++it) DeleteFileA(it->c_str());
  for (auto it = run.dirs.rbegin(); it != run.dirs.rend(); ++it) RemoveDirectoryA(it->c_str());
  return Now() - start;
}

// --- report -------------------------------------------------------------------------------

void Print(const Series& s) {
  std::printf("  %-44s median %8.3f s   spread %8.3f - %8.3f s\n", s.name, s.Median(), s.Min(), s.Max());
}

void PrintRatio(const char* what, const Series& ours, const Series& raw) {
  std::printf("  ratio %-52s %.2f\n", what, ours.Median() / raw.Median());
}

// Files and folders as the install log lists them, to delete them with the bare loop.
void ReadLoggedTree(Registry& registry, std::vector<std::string>* files, std::vector<std::string>* dirs) {
  auto key = registry.OpenKey(RegRoot::CurrentUser, "software\\Calderix\\Norvik\\Install\\Delphi7\\Log", RegAccess::Read);
  RegValue value;
  for (auto [prefix, list] : {std::pair{"File", files}, std::pair{"Dir", dirs}})
    for (int i = 1; key && key->QueryValue(prefix + std::to_string(i), &value) == RegStatus::Ok; ++i)
      list->push_back(ValueAsAnsi(value));
}

// setupExe empty: no silent side.
bool RunSize(const std::string& work, int scale, int rounds, const std::string& setupExe) {
  const std::string medium = work + "\\medium";
  RemoveTree(work);
  CreateDirectoryA(work.c_str(), nullptr);
  double start = Now();
  Library library = GenerateLibrary(medium, scale);
  std::printf("\nlibrary: %zu files in %zu folders (%zu in the largest), %.1f MB, generated in %.1f s\n",
              library.files, library.folders, library.largestFolder, double(library.bytes) / 1e6, Now() - start);
  std::fflush(stdout);

  Series installOurs{"install, ours (OKBtnClick)", {}};
  Series installRaw{"install, raw (CopyFileA loop)", {}};
  Series removeOurs{"remove, ours (DeleteObsolete, RemoveInstallation)", {}};
  Series removeRaw{"remove, raw (DeleteFileA loop) of the raw copy", {}};
  Series removeControl{"remove, raw (DeleteFileA loop) of our install", {}};
  Series installSilent{"install, silent (Setup.exe /Silent /AcceptLicense)", {}};
  Series removeSilent{"remove, silent (Setup.exe /Silent /Remove)", {}};
  bool sound = true;
  std::unique_ptr<SilentSetup> silent;
  {
    char scratch[64];
    std::snprintf(scratch, sizeof scratch, "Software\\SetupBench\\%lu", GetCurrentProcessId());
    OurWorld world(scratch, work + "\\ide", medium);
    Win32Registry real;
    const std::string ourTarget = work + "\\ours";
    const std::string rawTarget = work + "\\raw";
    const std::string silentTarget = work + "\\silent";
    // The targets' parents exist already, as a user's chosen folder usually does.
    CreateDirectoryA(ourTarget.c_str(), nullptr);
    CreateDirectoryA(rawTarget.c_str(), nullptr);
    CreateDirectoryA(silentTarget.c_str(), nullptr);
    if (!setupExe.empty()) {
      const std::string program = medium + "\\Setup.exe";
      if (!CopyFileA(setupExe.c_str(), program.c_str(), FALSE)) {
        std::printf("cannot copy %s to the medium\n", setupExe.c_str());
        return false;
      }
      silent = std::make_unique<SilentSetup>(program, work);
      if (!silent->Answer(silentTarget)) return false;
    }
    const int sides = silent ? 4 : 3;
    auto installOurs_ = [&](int round) {
      int logged = 0;
      std::string finish;
      double install = world.Install(ourTarget, &logged, &finish);
      if (install < 0 || finish.find("All files copied successfully") == std::string::npos || logged != int(library.files)) {
        std::printf("round %d: our installation FAILED (%d files logged)\n%s\n", round, logged, finish.c_str());
        sound = false;
      }
      installOurs.seconds.push_back(install);
      return install;
    };
    for (int round = 0; round < rounds; ++round) {
      // The sides in rotating order, so the cache and the prefix's state favour none.
      for (int turn = 0; turn < sides; ++turn) {
        int side = (turn + round) % sides;
        if (side == 0) {
          double install = installOurs_(round);
          RegistryTime installRegistry = world.registryTime;
          double remove = world.Remove();
          RegistryTime removeRegistry = world.registryTime;
          if (remove < 0 || CountBelow(ourTarget, true) != 0) {
            std::printf("round %d: our removal FAILED (%zu entries left)\n", round, CountBelow(ourTarget, true));
            sound = false;
          }
          removeOurs.seconds.push_back(remove);
          std::printf("round %d ours:    install %7.3f s (registry %ld calls, %.3f s), remove %7.3f s (registry %ld calls, %.3f s)\n",
                      round, install, installRegistry.calls, installRegistry.seconds, remove, removeRegistry.calls,
                      removeRegistry.seconds);
        } else if (side == 1) {
          RawRun run;
          bool ok = false;
          double install = InstallRaw(run, medium, rawTarget, &ok);
          double remove = RemoveRaw(run);
          if (!ok || run.files.size() != library.files || CountBelow(rawTarget, true) != 0) {
            std::printf("round %d: raw FAILED\n", round);
            sound = false;
          }
          installRaw.seconds.push_back(install);
          removeRaw.seconds.push_back(remove);
          std::printf("round %d raw:     install %7.3f s, remove %7.3f s\n", round, install, remove);
        } else if (side == 3) {
          DWORD installCode = 0, removeCode = 0;
          double install = silent->Install(&installCode);
          int logged = LoggedFileCount(real);
          double remove = silent->Remove(&removeCode);
          if (install < 0 || installCode != 0 || logged != int(library.files) || remove < 0 || removeCode != 0 ||
              CountBelow(silentTarget, true) != 0) {
            std::printf("round %d: silent FAILED (install exit code %ld, %d files logged; remove exit code %ld, %zu "
                        "entries left)\n",
                        round, long(installCode), logged, long(removeCode), CountBelow(silentTarget, true));
            sound = false;
          }
          installSilent.seconds.push_back(install);
          removeSilent.seconds.push_back(remove);
          std::printf("round %d silent:  install %7.3f s, remove %7.3f s\n", round, install, remove);
        } else {
          // Our installation removed by the bare loop: how much of the removal's time is the
          // removal's own work, apart from how the files were made.
          double install = installOurs_(round);
          RawRun logged;
          ReadLoggedTree(world.registry(), &logged.files, &logged.dirs);
          double remove = RemoveRaw(logged);
          world.Remove();  // the registry and the IDE as before, untimed
          if (logged.files.size() != library.files || CountBelow(ourTarget, true) != 0) {
            std::printf("round %d: control FAILED\n", round);
            sound = false;
          }
          removeControl.seconds.push_back(remove);
          std::printf("round %d control: install %7.3f s, bare removal of it %7.3f s\n", round, install, remove);
        }
        std::fflush(stdout);
      }
    }
    if (world.recycled()) std::printf("files recycled during removal: %d (expected 0)\n", world.recycled());
  }
  std::printf("\n%zu files, %d rounds of %s sides in rotating order (ours installs twice a round), load average %s:\n",
              library.files, rounds, silent ? "four" : "three", LoadAverage().c_str());
  for (const Series* s : {&installOurs, &installRaw, &removeOurs, &removeRaw, &removeControl}) Print(*s);
  if (silent) {
    Print(installSilent);
    Print(removeSilent);
  }
  PrintRatio("install: ours / raw copy", installOurs, installRaw);
  if (silent) PrintRatio("install: silent Setup.exe / raw copy", installSilent, installRaw);
  PrintRatio("remove: ours / raw delete of the raw copy", removeOurs, removeRaw);
  PrintRatio("remove: ours / raw delete of the same installed files", removeOurs, removeControl);
  if (silent) PrintRatio("remove: silent Setup.exe / raw delete of the raw copy", removeSilent, removeRaw);
  std::fflush(stdout);
  RemoveTree(work);
  return sound;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  int largeRounds = argc > 2 ? std::max(0, std::atoi(argv[2])) : 3;
  // The silent side needs the program itself; "-" leaves it out.
  std::string setupExe = argc > 3 && std::strcmp(argv[3], "-") != 0 ? argv[3] : "";
  std::string work;
  if (argc > 4) {
    work = argv[4];
  } else {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    work = std::string(temp) + "install-bench";
  }
  std::printf("load average at start: %s\n", LoadAverage().c_str());
  bool sound = RunSize(work, 1, rounds, setupExe);
  if (largeRounds > 0) sound = RunSize(work, 10, largeRounds, "") && sound;
  return sound ? 0 : 1;
}
