// Builds a simulated IDE in the real registry of the Wine prefix it runs in (the 32-bit view,
// where the IDEs keep their keys) and its folders below a base folder.
//
//   SimulatedIde NAME BASE   NAME: Delphi3, Delphi5, Delphi7, BCB6, BDS2006, Delphi2005,
//                            Delphi2009, DelphiXE2, Delphi10_4, Delphi12, Delphi12x64, Delphi13,
//                            Delphi13Only32 (without the 64-bit IDE),
//                            Delphi12Fresh (installed, never started),
//                            or any release from 2009 on as a settings file names it
//                            ("Delphi 11", "RAD Studio 10.3 Rio"), with the 64-bit IDE from 12 on
//
// Prints the IDE's key and root folder.

#include <cstdio>
#include <string>

#include "IdeReleases.h"
#include "SimulatedIde.h"
#include "Win32Registry.h"

namespace {

struct Description {
  const char* name;
  SimulatedIde (*make)(const std::string& base);
};

SimulatedIde Delphi12Only32(const std::string& base) { return Delphi12(base, false); }
SimulatedIde Delphi12With64(const std::string& base) { return Delphi12(base, true); }
SimulatedIde Delphi13Only32(const std::string& base) {
  SimulatedIde ide = Delphi13(base);
  ide.ide64 = false;
  return ide;
}
SimulatedIde Delphi12Fresh(const std::string& base) {
  SimulatedIde ide = Delphi12(base, false);
  ide.started = false;
  return ide;
}

const Description kIdes[] = {
    {"Delphi3", Delphi3},         {"Delphi5", Delphi5},         {"Delphi7", Delphi7},
    {"BCB6", BCB6},               {"BDS2006", BDS2006},         {"Delphi2005", Delphi2005},
    {"Delphi2009", Delphi2009},   {"DelphiXE2", DelphiXE2},     {"Delphi10_4", Delphi10_4},
    {"Delphi12", Delphi12Only32}, {"Delphi12x64", Delphi12With64}, {"Delphi13", Delphi13},
    {"Delphi12Fresh", Delphi12Fresh}, {"Delphi13Only32", Delphi13Only32},
};

// The package suffix of the release's own packages (dclstd290.bpl for 12).
int PackageSuffix(int keyNumber) {
  if (keyNumber <= 6) return 120;
  if (keyNumber == 7) return 140;
  if (keyNumber == 8) return 150;
  if (keyNumber <= 12) return 160 + (keyNumber - 9) * 10;
  if (keyNumber <= 23) return 200 + (keyNumber - 14) * 10;
  return keyNumber * 10;
}

// Any release of the table, as a fresh installation leaves it; false for a name that is none.
bool LaterRelease(const std::string& language, const std::string& base, SimulatedIde* ide) {
  LaterIdeName found = FindLaterIde(language);
  if (found.kind != LaterIdeName::Known) return false;
  const IdeRelease& release = *found.release;
  const std::string n = std::to_string(release.keyNumber) + ".0";
  ide->name = "BDS";
  ide->version = release.keyNumber;
  ide->keyNumber = release.keyNumber;
  ide->company = release.company;
  ide->packageSuffix = PackageSuffix(release.keyNumber);
  ide->language = language;
  ide->ide64 = release.keyNumber >= 23;
  ide->rootDir = base + "\\" + release.company +
                 (release.keyNumber >= 14 ? "\\Studio\\" : "\\RAD Studio\\") + n + "\\";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: SimulatedIde NAME BASE\n");
    return 2;
  }
  std::string base = argv[2];
  if (!base.empty() && base.back() == '\\') base.pop_back();
  SimulatedIde simulated;
  bool named = false;
  for (const Description& ide : kIdes)
    if (!named && std::string(ide.name) == argv[1]) {
      simulated = ide.make(base);
      named = true;
    }
  if (!named) named = LaterRelease(argv[1], base, &simulated);
  if (named) {
    Win32Registry registry;
    simulated.Build(registry);
    auto key = registry.OpenKey(RegRoot::LocalMachine, simulated.baseKey(), RegAccess::Read);
    if (!key) {
      fprintf(stderr, "the IDE's key was not written: %s\n", simulated.baseKey().c_str());
      return 1;
    }
    printf("%s\n%s\n", simulated.baseKey().c_str(), simulated.rootDir.c_str());
    return 0;
  }
  fprintf(stderr, "unknown IDE %s\n", argv[1]);
  return 2;
}
