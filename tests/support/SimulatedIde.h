#pragma once
// What a real IDE installation leaves behind, built from a short description: its keys below
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER (library paths written with the root macro, the
// usual palette pages with class lists, a few Known Packages, personalities for BDS) and its
// folders with the help configuration files.

#include <string>
#include <vector>

#include "Registry.h"

struct SimulatedIde {
  std::string name;     // as the Language value names it: Delphi, BCB, BDS
  int version = 0;      // 7, 6, 2006
  std::string rootDir;  // the installation folder, stored with a trailing "\" as real ones are

  std::string baseKey() const;   // SOFTWARE\Borland\<name>\<n>.0
  std::string rootMacro() const;
  std::string helpDir() const { return rootDir + "Help\\"; }

  // Creates the keys and folders.
  void Build(Registry& registry) const;
};

// The IDEs the tests and the demo install into, with their root folder below base.
SimulatedIde Delphi3(const std::string& base);
SimulatedIde Delphi5(const std::string& base);
SimulatedIde Delphi7(const std::string& base);
SimulatedIde BCB6(const std::string& base);
SimulatedIde BDS2006(const std::string& base);
SimulatedIde Delphi2005(const std::string& base);  // key BDS\3.0, for the classic edition

// Reads a whole value list of a key as "name=data" lines in enumeration order.
std::vector<std::string> ValueLines(Registry& registry, RegRoot root, const std::string& key);
