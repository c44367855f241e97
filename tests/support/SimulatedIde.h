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

  // A release from 2009 on: its key number (6 for 2009, 23 for 12 Athens, 37 for 13), the
  // company its key is filed under, its package suffix (290 for dclstd290.bpl), and whether the
  // 64-bit IDE is installed beside the 32-bit one. keyNumber 0 for the IDEs up to 2007.
  int keyNumber = 0;
  std::string company;
  int packageSuffix = 0;
  bool ide64 = false;
  // false: installed but never started by the user, so only its machine keys exist.
  bool started = true;
  std::string language;  // the Language value that names it: "Delphi 10.4 Sydney"

  bool later() const { return keyNumber != 0; }
  // Library\<platform> and C++\Paths\<platform> from XE2 on; one Library key before.
  std::vector<std::string> platforms() const;

  std::string baseKey() const;   // SOFTWARE\Borland\<name>\<n>.0, SOFTWARE\<company>\BDS\<n>.0
  std::string rootMacro() const;
  std::string helpDir() const { return rootDir + "Help\\"; }

  // Creates the keys and folders.
  void Build(Registry& registry) const;

 private:
  void BuildLater(Registry& registry) const;
};

// The IDEs the tests and the demo install into, with their root folder below base.
SimulatedIde Delphi3(const std::string& base);
SimulatedIde Delphi5(const std::string& base);
SimulatedIde Delphi7(const std::string& base);
SimulatedIde BCB6(const std::string& base);
SimulatedIde BDS2006(const std::string& base);
SimulatedIde Delphi2005(const std::string& base);  // key BDS\3.0, for the classic edition
// Releases from 2009 on, with the keys and values a fresh installation has.
SimulatedIde Delphi2009(const std::string& base);   // CodeGear\BDS\6.0, one Library key
SimulatedIde DelphiXE2(const std::string& base);    // BDS\9.0, the first with a key per platform
SimulatedIde Delphi10_4(const std::string& base);   // BDS\21.0
SimulatedIde Delphi12(const std::string& base, bool with64BitIde);  // BDS\23.0
SimulatedIde Delphi13(const std::string& base);     // BDS\37.0, with the 64-bit IDE

// Reads a whole value list of a key as "name=data" lines in enumeration order.
std::vector<std::string> ValueLines(Registry& registry, RegRoot root, const std::string& key);

// The key and everything below it, one line per key and per value (with its type, its text and
// its bytes), keys and values in name order without regard to case: two dumps are equal exactly
// when the two trees hold the same keys and values, whatever order the registry lists them in.
std::vector<std::string> KeyDump(Registry& registry, RegRoot root, const std::string& key);
