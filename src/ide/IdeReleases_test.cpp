// The releases from 2009 on: how a Language value names them, the key each is bound to, and
// the folders its own macros stand for.

#include "IdeReleases.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <set>

#include "AnsiText.h"
#include "IdeTestRegistry.h"
#include "LibraryInstall.h"
#include "MemoryRegistry.h"
#include "ScriptedInteraction.h"

namespace {

std::string ShellFolder(int csidl) {
  char path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return "<none>";
  return path;
}

void SetString(Registry& registry, RegRoot root, const std::string& key, const std::string& name,
               const std::string& data) {
  registry.CreateKey(root, key, RegAccess::All)->SetValue(name, MakeAnsiString(data));
}

TComponentInstall Bind(Registry& registry, UserInteraction& ui, const std::string& language) {
  LaterIdeName name = FindLaterIde(language);
  EXPECT_EQ(name.kind, LaterIdeName::Known) << language;
  return TComponentInstall(registry, ui, SetupEdition::Full, name, RealDisk());
}

}  // namespace

// One row per release, written from the releases' own documentation: the key, the company it
// is filed under, the folder below (Public) Documents and whether $(ProductVersion) is set.
TEST(LaterIdes, EveryReleaseIsBoundToItsKeyAndFolders) {
  struct Case {
    const char* language;
    const char* key;
    const char* documents;  // below Documents and Public Documents
    bool productVersion;
    const char* title;
  } cases[] = {
      {"Delphi 2009", "SOFTWARE\\CodeGear\\BDS\\6.0", "RAD Studio", false, "Delphi 2009"},
      {"C++Builder 2010", "SOFTWARE\\CodeGear\\BDS\\7.0", "RAD Studio", false, "C++Builder 2010"},
      {"RAD Studio XE", "SOFTWARE\\Embarcadero\\BDS\\8.0", "RAD Studio", false, "RAD Studio XE"},
      {"RAD Studio XE2", "SOFTWARE\\Embarcadero\\BDS\\9.0", "RAD Studio", true, "RAD Studio XE2"},
      {"Delphi XE3", "SOFTWARE\\Embarcadero\\BDS\\10.0", "RAD Studio", true, "Delphi XE3"},
      {"Delphi XE4", "SOFTWARE\\Embarcadero\\BDS\\11.0", "RAD Studio", true, "Delphi XE4"},
      {"Delphi XE5", "SOFTWARE\\Embarcadero\\BDS\\12.0", "RAD Studio", true, "Delphi XE5"},
      {"Delphi XE6", "SOFTWARE\\Embarcadero\\BDS\\14.0", "Embarcadero\\Studio", true, "Delphi XE6"},
      {"Delphi XE7", "SOFTWARE\\Embarcadero\\BDS\\15.0", "Embarcadero\\Studio", true, "Delphi XE7"},
      {"Delphi XE8", "SOFTWARE\\Embarcadero\\BDS\\16.0", "Embarcadero\\Studio", true, "Delphi XE8"},
      {"Delphi 10 Seattle", "SOFTWARE\\Embarcadero\\BDS\\17.0", "Embarcadero\\Studio", true, "Delphi 10 Seattle"},
      {"Delphi 10.1 Berlin", "SOFTWARE\\Embarcadero\\BDS\\18.0", "Embarcadero\\Studio", true, "Delphi 10.1 Berlin"},
      {"Delphi 10.2 Tokyo", "SOFTWARE\\Embarcadero\\BDS\\19.0", "Embarcadero\\Studio", true, "Delphi 10.2 Tokyo"},
      {"Delphi 10.3 Rio", "SOFTWARE\\Embarcadero\\BDS\\20.0", "Embarcadero\\Studio", true, "Delphi 10.3 Rio"},
      {"Delphi 10.4 Sydney", "SOFTWARE\\Embarcadero\\BDS\\21.0", "Embarcadero\\Studio", true, "Delphi 10.4 Sydney"},
      {"Delphi 11", "SOFTWARE\\Embarcadero\\BDS\\22.0", "Embarcadero\\Studio", true, "Delphi 11 Alexandria"},
      {"RAD Studio 12", "SOFTWARE\\Embarcadero\\BDS\\23.0", "Embarcadero\\Studio", true, "RAD Studio 12 Athens"},
      {"Delphi 13", "SOFTWARE\\Embarcadero\\BDS\\37.0", "Embarcadero\\Studio", true, "Delphi 13 Florence"},
  };
  const std::string documents = ShellFolder(CSIDL_PERSONAL);
  const std::string shared = ShellFolder(CSIDL_COMMON_DOCUMENTS);
  std::set<std::string> keys;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    keys.insert(c.key);
    MemoryRegistry registry;
    ScriptedInteraction ui;
    const std::string root = "C:\\Studio\\";
    SetString(registry, RegRoot::LocalMachine, c.key, "RootDir", root);
    SetString(registry, RegRoot::LocalMachine, c.key, "Edition", "Architect");
    SetString(registry, RegRoot::CurrentUser, c.key + std::string("\\Personalities"), "Delphi.Win32", "Delphi");
    TComponentInstall ide = Bind(registry, ui, c.language);
    const std::string n = std::string(c.key).substr(std::string(c.key).rfind('\\') + 1);
    EXPECT_EQ(ide.BaseKey, c.key);
    EXPECT_EQ(ide.ReleaseTitle, c.title);
    EXPECT_TRUE(ide.IsBds);
    EXPECT_EQ(ide.IdeName + std::to_string(ide.IdeVersion), "BDS" + n.substr(0, n.size() - 2));
    EXPECT_EQ(ide.RootDir, root);
    EXPECT_EQ(ide.Edition, "Architect");
    EXPECT_FALSE(ide.NeverStarted);
    EXPECT_EQ(ui.beeps(), 0);
    EXPECT_EQ(ide.RootMacro, "$(BDS)");
    EXPECT_EQ(ide.CollapsePath("c:\\studio\\lib"), "$(BDS)lib");
    EXPECT_EQ(ide.ExpandPath("$(BDS)\\Imports"), "C:\\Studio\\\\Imports");
    EXPECT_EQ(ide.ExpandPath("$(BDSLIB)\\win32\\release"), "C:\\Studio\\lib\\win32\\release");
    EXPECT_EQ(ide.ExpandPath("$(BDSBIN)\\bds.exe"), "C:\\Studio\\bin\\bds.exe");
    EXPECT_EQ(ide.ExpandPath("$(BDSINCLUDE)\\windows"), "C:\\Studio\\include\\windows");
    EXPECT_EQ(ide.ExpandPath("$(BDSCOMMONDIR)\\Bpl"), shared + "\\" + c.documents + "\\" + n + "\\Bpl");
    EXPECT_EQ(ide.ExpandPath("$(BDSUSERDIR)\\Imports"), documents + "\\" + c.documents + "\\" + n + "\\Imports");
    EXPECT_EQ(ide.ExpandPath("$(BDSPROJECTSDIR)\\Bpl"), documents + "\\" + c.documents + "\\Projects\\Bpl");
    EXPECT_EQ(ide.ExpandPath("$(BDSCOMMONDIR)\\Dcp\\$(ProductVersion)"),
              shared + "\\" + c.documents + "\\" + n + "\\Dcp\\" + (c.productVersion ? n : "$(ProductVersion)"));
  }
  // Every release the program knows is in the rows above, and no other.
  std::set<std::string> known;
  for (const IdeRelease& release : LaterIdeReleases()) known.insert(release.Key());
  EXPECT_EQ(known, keys);
}

// Names as users write them: the product, its version, the code name if they like; any case
// and any number of blanks. 0: an IDE up to 2007, bound as before; -1: refused as unknown.
TEST(LaterIdes, NamesAsUsersWriteThem) {
  struct Case {
    const char* language;
    int keyNumber;
  } cases[] = {
      {"Delphi 2009", 6},
      {"delphi 2009", 6},
      {"RAD STUDIO  2010", 7},
      {"C++Builder XE", 8},
      {"c++builder xe2", 9},
      {"Delphi 10", 17},
      {"Delphi 10 Seattle", 17},
      {"Delphi 10.1", 18},
      {"Delphi 10.4 sydney", 21},
      {"Delphi 10.4.2 Sydney", 21},  // an update keeps its release's key
      {"Delphi 11", 22},
      {"Delphi 11.3", 22},
      {"Delphi 11 Alexandria", 22},
      {"RAD Studio 12", 23},
      {"Delphi 12.3 Athens", 23},
      {"Delphi 13", 37},
      {" Delphi 13 Florence ", 37},
      {"BDS 6.0", 6},
      {"BDS 23.0", 23},
      {"bds 37.0", 37},
      {"BDS 2009", 6},
      {"BDS 2010", 7},
      // Written like a later release, but none has the name.
      {"Delphi XE9", -1},
      {"Delphi 10.5", -1},
      {"Delphi 10.1 Sydney", -1},  // the code name of another release
      {"Delphi 14", -1},
      {"Delphi 2011", -1},
      {"C++Builder 2015", -1},
      {"RAD Studio", -1},
      {"RAD Studio 7", -1},
      {"Delphi 12 Athens Update", -1},
      {"BDS 13.0", -1},  // never used by a release
      {"BDS 24.0", -1},
      {"BDS 23", -1},
      {"BDS 2012", -1},
      // The IDEs up to 2007, and what is no IDE name at all: bound as they always were.
      {"Delphi 7", 0},
      {"Delphi 8", 0},
      {"Delphi 7.0", 0},
      {"BCB 6", 0},
      {"C++Builder 6", 0},
      {"BDS 2006", 0},
      {"BDS 4.0", 0},
      {"Delphi 2005", 0},
      {"C++Builder 2007", 0},
      {"Delphi", 0},
      {"Kylix 3", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    LaterIdeName name = FindLaterIde(c.language);
    if (c.keyNumber > 0) {
      ASSERT_EQ(name.kind, LaterIdeName::Known);
      EXPECT_EQ(name.release->keyNumber, c.keyNumber);
    } else {
      EXPECT_EQ(name.kind, c.keyNumber == 0 ? LaterIdeName::NotLater : LaterIdeName::Unknown);
      EXPECT_EQ(name.release, nullptr);
    }
  }
  EXPECT_TRUE(FindLaterIde("Delphi 12").delphi);
  EXPECT_FALSE(FindLaterIde("C++Builder 12").delphi);
  EXPECT_EQ(FindLaterIde("BDS 23.0").title, "RAD Studio 12 Athens");
  EXPECT_EQ(FindLaterIde("c++builder 10.4.2").title, "C++Builder 10.4 Sydney");
}

// The IDE makes the user's key at its first start; before that only the machine's key holds
// its installation folder. On the real registry too, where a missing key is told by its error.
TEST(LaterIdes, RootDirFromTheUsersKeyFirstAndNeverStartedWithoutOne) {
  for (IdeTestRegistry::Kind kind : {IdeTestRegistry::kMemory, IdeTestRegistry::kReal}) {
    SCOPED_TRACE(IdeTestRegistry::Name(kind));
    const std::string key = "SOFTWARE\\Embarcadero\\BDS\\23.0";
    {
      IdeTestRegistry test(kind);
      ScriptedInteraction ui;
      TComponentInstall absent = Bind(test.get(), ui, "Delphi 12");
      EXPECT_EQ(absent.RootDir, "");
      EXPECT_FALSE(absent.NeverStarted);  // not installed at all
    }
    IdeTestRegistry test(kind);
    Registry& registry = test.get();
    ScriptedInteraction ui;
    SetString(registry, RegRoot::LocalMachine, key, "RootDir", "C:\\Machine\\23.0\\");
    SetString(registry, RegRoot::LocalMachine, key + "\\Personalities", "Delphi.Win32", "Delphi");
    TComponentInstall fresh = Bind(registry, ui, "Delphi 12");
    EXPECT_EQ(fresh.RootDir, "C:\\Machine\\23.0\\");
    EXPECT_TRUE(fresh.NeverStarted);
    EXPECT_EQ(fresh.Personalities, std::vector<std::string>{"Delphi"});  // the machine's, before the first start
    EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, key, RegAccess::Read));  // looking made nothing

    SetString(registry, RegRoot::CurrentUser, key, "App", "C:\\Machine\\23.0\\bin\\bds.exe");
    TComponentInstall started = Bind(registry, ui, "Delphi 12");
    EXPECT_FALSE(started.NeverStarted);
    EXPECT_EQ(started.RootDir, "C:\\Machine\\23.0\\");  // the user's key has none: the machine's

    SetString(registry, RegRoot::CurrentUser, key, "RootDir", "D:\\Moved\\23.0\\");
    SetString(registry, RegRoot::CurrentUser, key + "\\Personalities", "BCB", "C++Builder");
    TComponentInstall moved = Bind(registry, ui, "Delphi 12");
    EXPECT_EQ(moved.RootDir, "D:\\Moved\\23.0\\");
    EXPECT_EQ(moved.CollapsePath("D:\\Moved\\23.0\\lib"), "$(BDS)lib");
    EXPECT_EQ(moved.Personalities, std::vector<std::string>{"C++Builder"});
    EXPECT_EQ(ui.beeps(), 0);
  }
  // A user key that is there but refuses to open is not taken for a missing one.
  MemoryRegistry registry;
  ScriptedInteraction ui;
  SetString(registry, RegRoot::LocalMachine, "SOFTWARE\\Embarcadero\\BDS\\23.0", "RootDir", "C:\\S\\");
  SetString(registry, RegRoot::CurrentUser, "SOFTWARE\\Embarcadero\\BDS\\23.0", "RootDir", "C:\\S\\");
  registry.Refuse(RegRoot::CurrentUser, "SOFTWARE\\Embarcadero\\BDS\\23.0", MemoryRegistry::kRefuseOpen);
  EXPECT_FALSE(Bind(registry, ui, "Delphi 12").NeverStarted);
}

// rsvars.bat of one release sets BDSCOMMONDIR in the environment of whatever runs from its
// prompt: a later release's own folders never come from there. The user's overrides in the
// IDE's "Environment Variables" still win.
TEST(LaterIdes, OwnFoldersAreNotTakenFromAnotherReleasesEnvironment) {
  MemoryRegistry registry;
  ScriptedInteraction ui;
  const std::string key = "SOFTWARE\\Embarcadero\\BDS\\23.0";
  SetString(registry, RegRoot::LocalMachine, key, "RootDir", "C:\\S\\");
  SetString(registry, RegRoot::CurrentUser, key, "RootDir", "C:\\S\\");
  SetEnvironmentVariableA("BDSCOMMONDIR", "C:\\Users\\Public\\Documents\\Embarcadero\\Studio\\22.0");
  SetEnvironmentVariableA("NORVIKTOOLS", "E:\\Tools");
  TComponentInstall ide = Bind(registry, ui, "Delphi 12");
  EXPECT_EQ(ide.ExpandPath("$(BDSCOMMONDIR)\\Bpl"),
            ShellFolder(CSIDL_COMMON_DOCUMENTS) + "\\Embarcadero\\Studio\\23.0\\Bpl");
  EXPECT_EQ(ide.ExpandPath("$(NORVIKTOOLS)\\Bpl"), "E:\\Tools\\Bpl");  // not one of its own: the environment's
  SetString(registry, RegRoot::CurrentUser, key + "\\Environment Variables", "BDSCOMMONDIR", "F:\\Shared");
  EXPECT_EQ(ide.ExpandPath("$(BDSCOMMONDIR)\\Bpl"), "F:\\Shared\\Bpl");
  SetEnvironmentVariableA("BDSCOMMONDIR", nullptr);
  SetEnvironmentVariableA("NORVIKTOOLS", nullptr);
}

TEST(LaterIdes, TheMessageForAnUnknownNameNamesItAndTheFile) {
  std::string text = UnknownIdeMessage("Delphi 10.5", "Setup.ini");
  EXPECT_NE(text.find("\"Delphi 10.5\""), std::string::npos);
  EXPECT_NE(text.find("Setup.ini"), std::string::npos);
  // Every example it gives is a name the program takes.
  for (const char* example : {"Delphi 2010", "C++Builder XE2", "Delphi 10.4 Sydney", "Delphi 11", "RAD Studio 12",
                              "BDS 23.0"}) {
    SCOPED_TRACE(example);
    EXPECT_NE(text.find(example), std::string::npos);
    EXPECT_EQ(FindLaterIde(example).kind, LaterIdeName::Known);
  }
}
