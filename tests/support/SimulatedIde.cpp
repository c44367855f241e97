#include "SimulatedIde.h"

#include <windows.h>

#include "FileSystem.h"
#include "TestSupport.h"
#include "TextFile.h"

namespace {

void Set(Registry& registry, RegRoot root, const std::string& key, const std::string& name, const std::string& data) {
  if (auto open = registry.CreateKey(root, key, RegAccess::All)) open->SetValue(name, MakeAnsiString(data));
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines) { WriteTextFile(path, JoinLines(lines)); }

bool IsBds(const SimulatedIde& ide) { return ide.name == "BDS" || ide.version > 2000; }

}  // namespace

std::string SimulatedIde::baseKey() const {
  if (IsBds(*this)) return "SOFTWARE\\Borland\\BDS\\" + std::to_string(version - 2002) + ".0";
  return "SOFTWARE\\Borland\\" + name + "\\" + std::to_string(version) + ".0";
}

std::string SimulatedIde::rootMacro() const {
  if (IsBds(*this)) return "$(BDS)";
  if (version <= 3) return "";
  return name == "Delphi" ? "$(DELPHI)" : "$(BCB)";
}

void SimulatedIde::Build(Registry& registry) const {
  const std::string base = baseKey();
  const std::string macro = rootMacro();
  const bool bds = IsBds(*this);
  const std::string root = macro.empty() ? rootDir.substr(0, rootDir.size() - 1) : macro;

  Set(registry, RegRoot::LocalMachine, base, "RootDir", rootDir);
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
    if (version >= 6) search += ";" + root + "\\Projects\\Bpl";
    Set(registry, RegRoot::CurrentUser, library, "Search Path", search);
    Set(registry, RegRoot::CurrentUser, library, "Browsing Path", root + "\\source\\vcl;" + root + "\\source\\rtl\\Common");
    if (version >= 6) {
      Set(registry, RegRoot::CurrentUser, library, "Package DPL Output", root + "\\Projects\\Bpl");
      Set(registry, RegRoot::CurrentUser, library, "Package DCP Output", root + "\\Projects\\Bpl");
    }
  }

  const std::string palette = base + "\\Palette";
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
  std::string bin = (macro.empty() ? rootDir + "Bin" : macro + "\\Bin");
  std::string suffix = bds ? "100" : std::to_string(version) + "0";
  Set(registry, RegRoot::CurrentUser, known, bin + "\\dclstd" + suffix + ".bpl", "Borland Standard Components");
  Set(registry, RegRoot::CurrentUser, known, bin + "\\dcldb" + suffix + ".bpl", "Borland Database Components");
  Set(registry, RegRoot::CurrentUser, known, bin + "\\dclsmp" + suffix + ".bpl", "Borland Sample Components");

  if (bds) {
    Set(registry, RegRoot::CurrentUser, base + "\\Personalities", "", "Borland Developer Studio 2006");
    Set(registry, RegRoot::CurrentUser, base + "\\Personalities", "Delphi.Win32", "Borland Delphi for Microsoft Windows");
  }

  for (const char* sub : {"Bin", "Lib", "Imports", "Help", "Projects\\Bpl", "include\\vcl", "lib\\obj", "source\\vcl"})
    ForceDirectories(rootDir + sub);
  const std::string help = helpDir();
  const std::vector<std::string> ohl = {"; Borland help links", ":Link delphi7.hlp", ":Link vcl7.hlp", "",
                                        "; Third-Party Help", ""};
  const std::vector<std::string> ohi = {"; Borland help index", ":Index Delphi Help=delphi7.hlp",
                                        ":Index VCL Reference=vcl7.hlp", "", "; Third-party help", ""};
  if (bds) return;  // BDS keeps its help elsewhere; registration leaves it alone
  if (name == "Delphi" && version <= 4) {
    std::string d = help + "Delphi" + std::to_string(version);
    WriteLines(d + ".cfg", {":Link delphi3.hlp", ":Link vcl3.hlp", ""});
    WriteLines(d + ".cnt", {":Base delphi3.hlp", ":Index Delphi Help=delphi3.hlp", ":Index VCL=vcl3.hlp", ""});
    WriteLines(d + ".gid", {"index"});
  } else {
    std::string d = name == "Delphi" ? (version >= 7 ? help + "d" + std::to_string(version)
                                                     : help + "Delphi" + std::to_string(version))
                                     : help + "bcb" + std::to_string(version);
    WriteLines(d + ".ohl", ohl);
    WriteLines(d + ".ohi", ohi);
    WriteLines(d + ".ohc", {"; contents", ":Include delphi7.toc"});
    WriteLines(d + ".gid", {"index"});
    SetFileAttributesA((d + ".gid").c_str(), FILE_ATTRIBUTE_HIDDEN);
  }
}

SimulatedIde Delphi3(const std::string& base) { return {"Delphi", 3, base + "\\Borland\\Delphi 3\\"}; }
SimulatedIde Delphi5(const std::string& base) { return {"Delphi", 5, base + "\\Borland\\Delphi5\\"}; }
SimulatedIde Delphi7(const std::string& base) { return {"Delphi", 7, base + "\\Borland\\Delphi7\\"}; }
SimulatedIde BCB6(const std::string& base) { return {"BCB", 6, base + "\\Borland\\CBuilder6\\"}; }
SimulatedIde BDS2006(const std::string& base) { return {"BDS", 2006, base + "\\Borland\\BDS\\4.0\\"}; }
SimulatedIde Delphi2005(const std::string& base) { return {"Delphi", 2005, base + "\\Borland\\BDS\\3.0\\"}; }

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
