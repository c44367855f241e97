// Builds a simulated IDE in the real registry of the Wine prefix it runs in (the 32-bit view,
// where the IDEs keep their keys) and its folders below a base folder.
//
//   SimulatedIde NAME BASE   NAME: Delphi3, Delphi5, Delphi7, BCB6, BDS2006, Delphi2005,
//                            Delphi2009, DelphiXE2, Delphi10_4, Delphi12, Delphi12x64, Delphi13,
//                            Delphi13Only32 (without the 64-bit IDE),
//                            or Delphi12Fresh (installed, never started)
//
// Prints the IDE's key and root folder.

#include <cstdio>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: SimulatedIde NAME BASE\n");
    return 2;
  }
  std::string base = argv[2];
  if (!base.empty() && base.back() == '\\') base.pop_back();
  for (const Description& ide : kIdes) {
    if (std::string(ide.name) != argv[1]) continue;
    SimulatedIde simulated = ide.make(base);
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
