// Installs a medium's product as a run started from a packed download does, for the scenario that
// removes it later through the copy the installation keeps: the real start-up and installation
// over the real registry and disk, without a window, told which download the run came from. The
// medium is the download's, unpacked beforehand.
//
//   PackedInstall MEDIUM\Setup.exe PACKED-FILE
//
// Prints the run's notes and the finish page; exit code 0 when the run failed nowhere.

#include <windows.h>

#include <cstdio>
#include <string>

#include "Disk.h"
#include "MainUnit.h"
#include "MemorySetupView.h"
#include "SilentInteraction.h"
#include "Win32Interaction.h"
#include "Win32Registry.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::printf("usage: PackedInstall MEDIUM\\Setup.exe PACKED-FILE\n");
    return 1;
  }
  Win32Registry registry;
  SystemDisk disk;
  Win32Interaction desktop(GetModuleHandleA(nullptr), 96);
  SilentInteraction ui(desktop, [](const std::string& line) { std::printf("%s\n", line.c_str()); }, true);
  MemorySetupView view(SetupEdition::Full);
  RunMode mode;
  mode.unattended = true;
  mode.packedFrom = argv[2];
  TSetupForm form(RunSeams{registry, disk, ui}, view, SetupEdition::Full, argv[1], mode);
  if (!form.FormCreate()) return 2;
  if (!form.Install()) return 3;
  std::printf("%s", view.FinishText().c_str());
  return form.Run.Failures.empty() ? 0 : 4;
}
