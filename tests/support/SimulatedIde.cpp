/*
 * Writes the registry keys and folders an installed Delphi, C++Builder or BDS would leave, in two
 * shapes. Build covers the older releases; BuildLater covers IDEs where later() holds and writes
 * per-platform keys from platforms(). baseKey and rootMacro derive the key path and the root macro
 * from name, version and keyNumber, and the preset functions fill those fields. ValueLines and
 * KeyDump read keys back as text lines, KeyDump recursively and in a sorted order, so that trees
 * compare alike on Windows and on Wine.
 */
#include "SimulatedIde.h"

#include <windows.h>

#include <algorithm>

#include "AnsiText.h"
#include "FileSystem.h"
#include "TestSupport.h"
#include "TextFile.h"

namespace {

// Creates the key when it is missing; if the create fails, the value is skipped without any
// report. The data is stored through MakeAnsiString.
void Set(Registry& registry, RegRoot root, const std::string& key, const std::string& name, const std::string& data) {
  if (auto open = registry.CreateKey(root, key, RegAccess::All)) open->SetValue(name, MakeAnsiString(data));
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines) { WriteTextFile(path, JoinLines(lines)); }

// An IDE counts as BDS by its name or by a year-like version: Delphi2005 (version 2005) counts,
// Delphi 7 does not.
bool IsBds(const SimulatedIde& ide) { return ide.name == "BDS" || ide.version > 2000; }

// The key is made empty, and the returned handle is dropped at once.
void MakeKey(Registry& registry, RegRoot root, const std::string& key) { registry.CreateKey(root, key, RegAccess::All); }

}  // namespace

std::vector<std::string> SimulatedIde::platforms() const {
  const int n = keyNumber;
  // Below key number 9 there are no platform keys, so BuildLater writes a single Library key and a
  // single C++ Paths key instead.
  if (n < 9) return {};
  // The spans are inclusive ranges of keyNumber. For example, 9 gives Win32, Win64 and OSX32, and
  // 23 gives eleven names, among them Win64x and iOSSimARM64 but not OSX32 or WinARM64EC.
  struct Span {
    const char* name;
    int from, to;
  } spans[] = {
      {"Win32", 9, 99},       {"Win64", 9, 99},        {"OSX32", 9, 20},         {"OSX64", 20, 99},
      {"OSXARM64", 22, 99},   {"iOSDevice", 11, 15},   {"iOSDevice32", 16, 99},  {"iOSDevice64", 16, 99},
      {"iOSSimARM64", 23, 99}, {"Android32", 12, 99},  {"Android64", 20, 99},    {"Linux64", 19, 99},
      {"Win64x", 23, 99},     {"WinARM64EC", 37, 99},
  };
  std::vector<std::string> names;
  for (const Span& span : spans)
    if (n >= span.from && n <= span.to) names.push_back(span.name);
  return names;
}

namespace {

// The library settings of one platform (or of the one Library key before XE2), after a fresh
// installation: the output folders lie in the shared documents, $(BDSCOMMONDIR).
void SetLibrary(Registry& registry, RegRoot root, const std::string& key, const std::string& platform) {
  // An empty platform stands for the single Library key of the releases without platform subkeys.
  const bool one = platform.empty();
  // Win32 keeps its output folders unsuffixed while the other platforms add \$(Platform): Win64's
  // "Package DPL Output" is "$(BDSCOMMONDIR)\Bpl\$(Platform)", Win32's is "$(BDSCOMMONDIR)\Bpl".
  const std::string sub = one || platform == "Win32" ? "" : "\\$(Platform)";
  if (one) {
    Set(registry, root, key, "Search Path", "$(BDS)\\lib;$(BDS)\\Imports;$(BDSCOMMONDIR)\\Dcp;$(BDS)\\include");
    Set(registry, root, key, "Browsing Path",
        "$(BDS)\\source\\Win32\\vcl;$(BDS)\\source\\Win32\\rtl\\common;$(BDS)\\source\\Win32\\rtl\\sys");
    Set(registry, root, key, "Debug DCU Path", "$(BDS)\\lib\\debug");
  } else {
    Set(registry, root, key, "Search Path",
        "$(BDSLIB)\\$(Platform)\\release;$(BDSUSERDIR)\\Imports;$(BDS)\\Imports;$(BDSCOMMONDIR)\\Dcp" + sub +
            ";$(BDS)\\include");
    Set(registry, root, key, "Browsing Path", "$(BDS)\\source\\rtl\\common;$(BDS)\\source\\rtl\\sys;$(BDS)\\source\\vcl");
    Set(registry, root, key, "Debug DCU Path", "$(BDSLIB)\\$(Platform)\\debug");
    Set(registry, root, key, "HPP Output Directory", "$(BDSCOMMONDIR)\\hpp\\$(Platform)");
    Set(registry, root, key, "Translated Library Path", "$(BDSLIB)\\$(Platform)\\release\\$(LANGDIR)");
    Set(registry, root, key, "Translated Debug Library Path", "$(BDSLIB)\\$(Platform)\\debug\\$(LANGDIR)");
    Set(registry, root, key, "Translated Resource Path", "$(BDSLIB)\\$(Platform)\\release\\$(LANGDIR)");
    Set(registry, root, key, "Language Library Path", "$(BDSLIB)\\$(Platform)\\release\\$(LANGDIR)");
  }
  // The three package folders are written in both shapes, with the same sub suffix.
  Set(registry, root, key, "Package DPL Output", "$(BDSCOMMONDIR)\\Bpl" + sub);
  Set(registry, root, key, "Package DCP Output", "$(BDSCOMMONDIR)\\Dcp" + sub);
  Set(registry, root, key, "Package Search Path", "$(BDSCOMMONDIR)\\Bpl" + sub);
}

void SetCppPaths(Registry& registry, RegRoot root, const std::string& key, const std::string& platform) {
  Set(registry, root, key, "IncludePath", "$(BDSINCLUDE);$(BDSINCLUDE)\\windows\\vcl;$(BDSINCLUDE)\\windows\\rtl");
  Set(registry, root, key, "BrowsingPath", "$(BDS)\\source\\vcl;$(BDS)\\source\\rtl\\common");
  // With no platform the library folder is win32, otherwise it is the platform name as given, e.g.
  // "$(BDSLIB)\Win64\release".
  Set(registry, root, key, "LibraryPath", "$(BDSLIB)\\" + (platform.empty() ? "win32" : platform) + "\\release");
  // SearchPath is written empty so that the value exists.
  Set(registry, root, key, "SearchPath", "");
}

}  // namespace

void SimulatedIde::BuildLater(Registry& registry) const {
  const std::string base = baseKey();
  // For example, keyNumber 23 gives "23.0", and packageSuffix 290 gives "290".
  const std::string n = std::to_string(keyNumber) + ".0";
  const std::string suffix = std::to_string(packageSuffix);
  const std::vector<std::string> targets = platforms();

  // The machine's keys: what the installation wrote.
  const RegRoot machine = RegRoot::LocalMachine;
  Set(registry, machine, base, "RootDir", rootDir);
  Set(registry, machine, base, "App", rootDir + "bin\\bds.exe");
  // Edition is written only below key number 19; RootDir, App and ProductVersion are always
  // written.
  if (keyNumber < 19) Set(registry, machine, base, "Edition", "Architect");
  Set(registry, machine, base, "ProductVersion", n);
  Set(registry, machine, base + "\\Personalities", "Delphi.Win32", "Delphi");
  Set(registry, machine, base + "\\Personalities", "BCB", "C++Builder");

  // The user's keys, made from the machine's at the IDE's first start; only the machine's
  // defaults exist before it.
  std::vector<RegRoot> roots = {machine};
  // With started false, only LocalMachine gets the library and package keys, the state before the
  // IDE's first start.
  if (started) roots.push_back(RegRoot::CurrentUser);
  for (RegRoot root : roots) {
    // Only the user root gets RootDir, App and Globals here; the machine root had its values
    // written above.
    if (root == RegRoot::CurrentUser) {
      Set(registry, root, base, "RootDir", rootDir);
      Set(registry, root, base, "App", rootDir + "bin\\bds.exe");
      MakeKey(registry, root, base + "\\Globals");  // the IDE's own settings, made at its first start
    }
    // This branch and the platform loop exclude each other, since targets is either empty or the
    // list from platforms().
    if (targets.empty()) {
      SetLibrary(registry, root, base + "\\Library", "");
      SetCppPaths(registry, root, base + "\\C++\\Paths", "");
    }
    for (const std::string& platform : targets) {
      SetLibrary(registry, root, base + "\\Library\\" + platform, platform);
      SetCppPaths(registry, root, base + "\\C++\\Paths\\" + platform, platform);
    }
    // From 23 on, the Clang values go into the Win32 C++ Paths key, which the loop above has
    // already made, since Win32 is listed from 9.
    if (keyNumber >= 23) {
      Set(registry, root, base + "\\C++\\Paths\\Win32", "IncludePath_Clang32", "$(BDSINCLUDE)\\windows\\crtl");
      Set(registry, root, base + "\\C++\\Paths\\Win32", "LibraryPath_Clang32", "$(BDSLIB)\\win32c\\release");
    }
    const std::string vendor = company + " ";
    const std::string known = base + "\\Known Packages";
    // For example, Delphi12 gives "$(BDS)\bin\dclstd290.bpl" described as "Embarcadero Standard
    // Components".
    Set(registry, root, known, "$(BDS)\\bin\\dclstd" + suffix + ".bpl", vendor + "Standard Components");
    Set(registry, root, known, "$(BDS)\\bin\\dcldb" + suffix + ".bpl", vendor + "Database Components");
    Set(registry, root, known, "$(BDS)\\bin\\dclsmp" + suffix + ".bpl", vendor + "Sample Components");
    MakeKey(registry, root, base + "\\Disabled Packages");
    Set(registry, root, base + "\\Known IDE Packages", "$(BDS)\\bin\\delphicoreide" + suffix + ".bpl",
        "Delphi Core IDE Package");
    MakeKey(registry, root, base + "\\Experts");
    MakeKey(registry, root, base + "\\Environment Variables");
    // With ide64 the 64-bit lists are added as well, with bin64 paths, beside the 32-bit ones.
    if (ide64) {
      // The 64-bit IDE keeps its own package lists beside the 32-bit IDE's.
      Set(registry, root, base + "\\Known Packages x64", "$(BDS)\\bin64\\dclstd" + suffix + ".bpl",
          vendor + "Standard Components");
      MakeKey(registry, root, base + "\\Disabled Packages x64");
      Set(registry, root, base + "\\Known IDE Packages x64", "$(BDS)\\bin64\\delphicoreide" + suffix + ".bpl",
          "Delphi Core IDE Package");
      MakeKey(registry, root, base + "\\Disabled IDE Packages x64");
      MakeKey(registry, root, base + "\\Experts x64");
    }
  }

  // rootDir ends with a backslash, so appending sub gives the folder; the presets all keep that
  // form.
  for (const char* sub : {"bin", "lib", "Imports", "include", "source\\rtl\\common", "Help"}) ForceDirectories(rootDir + sub);
  // The platform folders are lowercased, e.g. lib\win64\release.
  for (const std::string& platform : targets) ForceDirectories(rootDir + "lib\\" + LowerAscii(platform) + "\\release");
  // "MZ" only has to exist as bds.exe; it is not a runnable program.
  WriteTextFile(rootDir + "bin\\bds.exe", "MZ");
  if (ide64) {
    ForceDirectories(rootDir + "bin64");
    WriteTextFile(rootDir + "bin64\\bds.exe", "MZ");
  }
}

std::string SimulatedIde::baseKey() const {
  // Three shapes of key: DelphiXE2 gives "SOFTWARE\Embarcadero\BDS\9.0", BDS2006 gives
  // "SOFTWARE\Borland\BDS\4.0" (2006 - 2002), Delphi2005 gives "3.0", Delphi7 gives
  // "SOFTWARE\Borland\Delphi\7.0" and BCB6 gives "SOFTWARE\Borland\BCB\6.0".
  if (later()) return "SOFTWARE\\" + company + "\\BDS\\" + std::to_string(keyNumber) + ".0";
  if (IsBds(*this)) return "SOFTWARE\\Borland\\BDS\\" + std::to_string(version - 2002) + ".0";
  return "SOFTWARE\\Borland\\" + name + "\\" + std::to_string(version) + ".0";
}

std::string SimulatedIde::rootMacro() const {
  if (later()) return "$(BDS)";
  if (IsBds(*this)) return "$(BDS)";
  // Version 3 and below have no macro, so Build writes literal folders for them.
  if (version <= 3) return "";
  return name == "Delphi" ? "$(DELPHI)" : "$(BCB)";
}

void SimulatedIde::Build(Registry& registry) const {
  if (later()) {
    BuildLater(registry);
    return;
  }
  const std::string base = baseKey();
  const std::string macro = rootMacro();
  const bool bds = IsBds(*this);
  // Without a macro the root is rootDir minus its trailing backslash, so root + "\Lib" keeps a
  // single separator.
  const std::string root = macro.empty() ? rootDir.substr(0, rootDir.size() - 1) : macro;

  Set(registry, RegRoot::LocalMachine, base, "RootDir", rootDir);
  // The machine key differs by kind: BDS gets Edition, App and ProductVersion, Delphi or version 4
  // and up get Version, and the rest get SKU.
  if (bds) {
    Set(registry, RegRoot::LocalMachine, base, "Edition", "Architect");
    Set(registry, RegRoot::LocalMachine, base, "App", rootDir + "Bin\\bds.exe");
    Set(registry, RegRoot::LocalMachine, base, "ProductVersion", std::to_string(version - 2002) + ".0");
  } else if (name == "Delphi" || version >= 4) {
    Set(registry, RegRoot::LocalMachine, base, "Version", "Enterprise");
  } else {
    Set(registry, RegRoot::LocalMachine, base, "SKU", "Professional");
  }

  const std::string library = base + "\\Library";
  // Delphi 3 uses the value name "SearchPath", without a space, with literal folders taken from
  // rootDir.
  if (name == "Delphi" && version == 3) {
    Set(registry, RegRoot::CurrentUser, library, "SearchPath", rootDir + "Lib;" + rootDir + "Bin");
  } else if (bds) {
    Set(registry, RegRoot::CurrentUser, library, "Search Path", "$(BDS)\\lib;$(BDS)\\Imports;$(BDS)\\Lib\\Indy9");
    Set(registry, RegRoot::CurrentUser, library, "Browsing Path",
        "$(BDS)\\source\\Win32\\vcl;$(BDS)\\source\\Win32\\rtl\\common;$(BDS)\\source\\Win32\\rtl\\sys");
    Set(registry, RegRoot::CurrentUser, library, "Package DPL Output", "$(BDSPROJECTSDIR)\\Bpl");
    Set(registry, RegRoot::CurrentUser, library, "Package DCP Output", "$(BDSPROJECTSDIR)\\Bpl");
  } else {
    std::string search = root + "\\Lib;" + root + "\\Bin;" + root + "\\Imports";
    // From version 6, Projects\Bpl joins the search path and serves as both package outputs.
    // Delphi7 gives "$(DELPHI)\Lib;$(DELPHI)\Bin;$(DELPHI)\Imports;$(DELPHI)\Projects\Bpl".
    if (version >= 6) search += ";" + root + "\\Projects\\Bpl";
    Set(registry, RegRoot::CurrentUser, library, "Search Path", search);
    Set(registry, RegRoot::CurrentUser, library, "Browsing Path", root + "\\source\\vcl;" + root + "\\source\\rtl\\Common");
    if (version >= 6) {
      Set(registry, RegRoot::CurrentUser, library, "Package DPL Output", root + "\\Projects\\Bpl");
      Set(registry, RegRoot::CurrentUser, library, "Package DCP Output", root + "\\Projects\\Bpl");
    }
  }

  const std::string palette = base + "\\Palette";
  // Each palette page holds a semicolon-separated list of class names ending with a semicolon;
  // Samples.Hidden is a page name like the others here.
  const char* pages[][2] = {
      {"Standard", "TFrames;TMainMenu;TPopupMenu;TLabel;TEdit;TMemo;TButton;TCheckBox;"},
      {"Additional", "TBitBtn;TSpeedButton;TMaskEdit;TStringGrid;TDrawGrid;TImage;"},
      {"Win32", "TTabControl;TPageControl;TImageList;TRichEdit;TTrackBar;TProgressBar;"},
      {"System", "TTimer;TPaintBox;TMediaPlayer;TOleContainer;"},
      {"Data Access", "TDataSource;TClientDataSet;TDataSetProvider;"},
      {"Data Controls", "TDBGrid;TDBNavigator;TDBText;TDBEdit;TDBMemo;"},
      {"dbExpress", "TSQLConnection;TSQLDataSet;TSQLQuery;"},
      {"Samples", "TGauge;TColorGrid;TSpinButton;TSpinEdit;"},
      {"Samples.Hidden", "TCalendar;"},
  };
  for (const auto& page : pages) Set(registry, RegRoot::CurrentUser, palette, page[0], page[1]);

  const std::string known = base + "\\Known Packages";
  // For example, Delphi7 gives "$(DELPHI)\Bin\dclstd70.bpl", Delphi2005 and BDS2006 give
  // "$(BDS)\Bin\dclstd100.bpl", and Delphi3 gives rootDir + "Bin\dclstd30.bpl".
  std::string bin = (macro.empty() ? rootDir + "Bin" : macro + "\\Bin");
  std::string suffix = bds ? "100" : std::to_string(version) + "0";
  Set(registry, RegRoot::CurrentUser, known, bin + "\\dclstd" + suffix + ".bpl", "Borland Standard Components");
  Set(registry, RegRoot::CurrentUser, known, bin + "\\dcldb" + suffix + ".bpl", "Borland Database Components");
  Set(registry, RegRoot::CurrentUser, known, bin + "\\dclsmp" + suffix + ".bpl", "Borland Sample Components");

  if (bds) {
    Set(registry, RegRoot::CurrentUser, base + "\\Personalities", "", "Borland Developer Studio 2006");
    Set(registry, RegRoot::CurrentUser, base + "\\Personalities", "Delphi.Win32", "Borland Delphi for Microsoft Windows");
  }

  // The folders are made for every kind, BDS included, before the help step returns early.
  for (const char* sub : {"Bin", "Lib", "Imports", "Help", "Projects\\Bpl", "include\\vcl", "lib\\obj", "source\\vcl"})
    ForceDirectories(rootDir + sub);
  const std::string help = helpDir();
  const std::vector<std::string> ohl = {"; Borland help links", ":Link delphi7.hlp", ":Link vcl7.hlp", "",
                                        "; Third-Party Help", ""};
  const std::vector<std::string> ohi = {"; Borland help index", ":Index Delphi Help=delphi7.hlp",
                                        ":Index VCL Reference=vcl7.hlp", "", "; Third-party help", ""};
  if (bds) return;  // BDS keeps its help elsewhere; registration leaves it alone
  // Delphi 3 and 4 get .cfg, .cnt and .gid files named Delphi<version>, whose contents name the
  // Delphi 3 help in both cases.
  if (name == "Delphi" && version <= 4) {
    std::string d = help + "Delphi" + std::to_string(version);
    WriteLines(d + ".cfg", {":Link delphi3.hlp", ":Link vcl3.hlp", ""});
    WriteLines(d + ".cnt", {":Base delphi3.hlp", ":Index Delphi Help=delphi3.hlp", ":Index VCL=vcl3.hlp", ""});
    WriteLines(d + ".gid", {"index"});
  } else {
    // File stems by kind: Delphi 7 and up use "d7", Delphi 5 and 6 use "Delphi5" or "Delphi6", and
    // C++Builder uses "bcb6".
    std::string d = name == "Delphi" ? (version >= 7 ? help + "d" + std::to_string(version)
                                                     : help + "Delphi" + std::to_string(version))
                                     : help + "bcb" + std::to_string(version);
    WriteLines(d + ".ohl", ohl);
    WriteLines(d + ".ohi", ohi);
    WriteLines(d + ".ohc", {"; contents", ":Include delphi7.toc"});
    WriteLines(d + ".gid", {"index"});
    // Only the .gid of this branch is marked hidden; the Delphi 3/4 .gid stays plain.
    SetFileAttributesA((d + ".gid").c_str(), FILE_ATTRIBUTE_HIDDEN);
  }
}

namespace {

// Fields not set here keep their defaults from SimulatedIde.
SimulatedIde OldIde(const char* name, int version, const std::string& root) {
  SimulatedIde ide;
  ide.name = name;
  ide.version = version;
  ide.rootDir = root;
  return ide;
}

}  // namespace

// Each root folder ends with a backslash, which Build's path joins expect. Delphi2005 is named
// Delphi, yet its version of 2005 makes IsBds treat it as BDS.
SimulatedIde Delphi3(const std::string& base) { return OldIde("Delphi", 3, base + "\\Borland\\Delphi 3\\"); }
SimulatedIde Delphi5(const std::string& base) { return OldIde("Delphi", 5, base + "\\Borland\\Delphi5\\"); }
SimulatedIde Delphi7(const std::string& base) { return OldIde("Delphi", 7, base + "\\Borland\\Delphi7\\"); }
SimulatedIde BCB6(const std::string& base) { return OldIde("BCB", 6, base + "\\Borland\\CBuilder6\\"); }
SimulatedIde BDS2006(const std::string& base) { return OldIde("BDS", 2006, base + "\\Borland\\BDS\\4.0\\"); }
SimulatedIde Delphi2005(const std::string& base) { return OldIde("Delphi", 2005, base + "\\Borland\\BDS\\3.0\\"); }

namespace {

// The version is set equal to keyNumber, and the name "BDS" makes IsBds hold for these presets.
SimulatedIde LaterIde(const std::string& root, int keyNumber, const char* company, int suffix, const char* language) {
  SimulatedIde ide;
  ide.name = "BDS";
  ide.version = keyNumber;
  ide.rootDir = root;
  ide.keyNumber = keyNumber;
  ide.company = company;
  ide.packageSuffix = suffix;
  ide.language = language;
  return ide;
}

}  // namespace

SimulatedIde Delphi2009(const std::string& base) {
  return LaterIde(base + "\\CodeGear\\RAD Studio\\6.0\\", 6, "CodeGear", 120, "Delphi 2009");
}
SimulatedIde DelphiXE2(const std::string& base) {
  return LaterIde(base + "\\Embarcadero\\RAD Studio\\9.0\\", 9, "Embarcadero", 160, "Delphi XE2");
}
SimulatedIde Delphi10_4(const std::string& base) {
  return LaterIde(base + "\\Embarcadero\\Studio\\21.0\\", 21, "Embarcadero", 270, "Delphi 10.4 Sydney");
}
// Delphi12 takes the 64-bit IDE as a choice, while Delphi13 always has it.
SimulatedIde Delphi12(const std::string& base, bool with64BitIde) {
  SimulatedIde ide = LaterIde(base + "\\Embarcadero\\Studio\\23.0\\", 23, "Embarcadero", 290, "Delphi 12");
  ide.ide64 = with64BitIde;
  return ide;
}
SimulatedIde Delphi13(const std::string& base) {
  SimulatedIde ide = LaterIde(base + "\\Embarcadero\\Studio\\37.0\\", 37, "Embarcadero", 370, "Delphi 13");
  ide.ide64 = true;
  return ide;
}

// Lists name=value lines in enumeration order, stopping at the first status other than Ok; a
// missing key gives an empty list.
std::vector<std::string> ValueLines(Registry& registry, RegRoot root, const std::string& key) {
  std::vector<std::string> lines;
  auto open = registry.OpenKey(root, key, RegAccess::Read);
  if (!open) return lines;
  std::string name;
  RegValue value;
  for (uint32_t i = 0; open->EnumValue(i, &name, &value) == RegStatus::Ok; ++i)
    lines.push_back(name + "=" + ValueAsAnsi(value));
  return lines;
}

namespace {

// Each key is opened by its full path, but lines carry only relative, the path below the dumped
// key. A value line starts with relative|NAME|, so the sort groups names without regard to case,
// then breaks ties by the name as written.
void DumpInto(Registry& registry, RegRoot root, const std::string& key, const std::string& relative,
              std::vector<std::string>& lines) {
  auto open = registry.OpenKey(root, key, RegAccess::Read);
  if (!open) return;
  lines.push_back(relative + "|");  // the key itself, so that an empty key counts too
  std::vector<std::string> values;
  std::string name;
  RegValue value;
  for (uint32_t i = 0; open->EnumValue(i, &name, &value) == RegStatus::Ok; ++i)
    values.push_back(relative + "|" + UpperAscii(name) + "|" + name + "=" + std::to_string(value.type) + ":" +
                     ValueAsAnsi(value) + "|" + HexBytes(value.data));  // alike only when alike byte for byte
  std::sort(values.begin(), values.end());  // Wine lists values sorted, Windows in creation order
  lines.insert(lines.end(), values.begin(), values.end());
  std::vector<std::string> subKeys;
  open->SubKeyNames(&subKeys);
  // Subkeys are compared in upper case, so "abc" and "ABD" sort the same way on either platform.
  std::sort(subKeys.begin(), subKeys.end(),
            [](const std::string& a, const std::string& b) { return UpperAscii(a) < UpperAscii(b); });
  for (const std::string& sub : subKeys) DumpInto(registry, root, key + "\\" + sub, relative + "\\" + sub, lines);
}

}  // namespace

// The dumped key itself appears as "|", and a key that cannot be opened gives an empty list.
std::vector<std::string> KeyDump(Registry& registry, RegRoot root, const std::string& key) {
  std::vector<std::string> lines;
  DumpInto(registry, root, key, "", lines);
  return lines;
}
