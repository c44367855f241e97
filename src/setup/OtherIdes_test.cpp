// The full edition into Delphi 3, Delphi 5, C++Builder 6 and BDS 2006, headless: the demo
// medium installed with the proposed choices, what each IDE then holds, and a removal that
// leaves the IDE's keys, help files and folders as they were.

#include "SetupFixture.h"

#include <algorithm>
#include <functional>

#include "FileSystem.h"

using Strings = std::vector<std::string>;

namespace {

const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

bool IsHelpIndex(const std::string& name) { return name.size() > 4 && UpperAscii(name.substr(name.size() - 4)) == ".GID"; }

// Every folder and file below dir but the help system's index files, which it makes again;
// with withContents, each file's text too.
Strings Tree(const std::string& dir, bool withContents) { return TreeLines(dir, withContents, IsHelpIndex); }

// The IDE's keys as the IDE reads them: a palette page that the removal emptied stays, and a
// rewritten page loses its trailing ";", which the IDE reads the same.
void AddIdeKeys(Registry& registry, RegRoot root, const std::string& key, Strings* lines) {
  for (std::string line : ValueLines(registry, root, key)) {
    if (line.back() == '=') continue;
    if (line.back() == ';') line.pop_back();
    lines->push_back(key + "|" + line);
  }
  auto open = registry.OpenKey(root, key, RegAccess::Read);
  Strings subKeys;
  if (open) open->SubKeyNames(&subKeys);
  std::sort(subKeys.begin(), subKeys.end());
  for (const std::string& sub : subKeys) AddIdeKeys(registry, root, key + "\\" + sub, lines);
}
Strings IdeKeys(Registry& registry, RegRoot root, const std::string& key) {
  Strings lines;
  AddIdeKeys(registry, root, key, &lines);
  std::sort(lines.begin(), lines.end());  // Wine lists values sorted, Windows in creation order
  return lines;
}

}  // namespace

class OtherIdes;

struct OtherIde {
  const char* name;
  SimulatedIde (*make)(const std::string& base);
  const char* language;
  // What the page proposes and the installation leaves, beyond what every IDE shows.
  std::function<void(OtherIdes&)> checkInstalled;
};
void PrintTo(const OtherIde& ide, std::ostream* os) { *os << ide.name; }

class OtherIdes : public SetupFixture, public testing::WithParamInterface<OtherIde> {
 public:
  // For the checks of each IDE.
  using SetupFixture::ide;
  using SetupFixture::Library;
  using SetupFixture::Value;
  using SetupFixture::view;
  Strings helpBefore;

  void SetUp() override {
    ide = GetParam().make(temp.path());
    ide.Build(registry);
    registry.CreateKey(RegRoot::LocalMachine, kUninstall, RegAccess::All);
    std::string demo = DEMO_MEDIUM_DIR;
    std::replace(demo.begin(), demo.end(), '/', '\\');
    demo = "Z:" + demo;  // the build machine's folder as Wine shows it
    for (const CategoryInfo& info : kCategories)
      ASSERT_TRUE(CopyFolderTree(demo + "\\" + info.sourceFolder, medium + "\\" + info.sourceFolder));
    std::string settings = ReadTextFile(demo + "\\Setup.ini");
    const size_t language = settings.find("Language=Delphi 7");
    ASSERT_NE(language, std::string::npos);
    settings.replace(language, 17, std::string("Language=") + GetParam().language);
    WriteIni(settings);
  }

  std::string Help() { return Joined(Tree(ide.helpDir(), true)); }
  static std::string Joined(const Strings& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }
  // A count of the install log, or -1 when it is not there as a number.
  int LogCount(const std::string& name) {
    auto log = registry.OpenKey(RegRoot::CurrentUser,
                                "Software\\Calderix\\Norvik\\Install\\" + ide.name + std::to_string(ide.version) + "\\Log",
                                RegAccess::Read);
    RegValue value;
    if (!log || log->QueryValue(name, &value) != RegStatus::Ok || value.type != kRegDword) return -1;
    return static_cast<int>(value.data[0] | value.data[1] << 8 | value.data[2] << 16 | value.data[3] << 24);
  }
  std::string RootWithout() { return ide.rootDir.substr(0, ide.rootDir.size() - 1); }
};

TEST_P(OtherIdes, InstalledWithTheProposedChoicesAndRemovedWithoutATrace) {
  const std::string key = ide.baseKey();
  const Strings userKeys = IdeKeys(registry, RegRoot::CurrentUser, key);
  const Strings machineKeys = KeyDump(registry, RegRoot::LocalMachine, key);
  helpBefore = Tree(ide.helpDir(), true);
  const Strings folders = Tree(RootWithout(), false);

  auto form = Start();
  form->OKBtnClick();
  EXPECT_TRUE(ui.messages().empty());
  const std::string finish = view->FinishText();
  EXPECT_NE(finish.find("All files copied successfully"), std::string::npos) << finish;
  EXPECT_NE(finish.find("Package dclPelmoraD7.bpl Installed"), std::string::npos) << finish;
  GetParam().checkInstalled(*this);
  const std::string entry = std::string(kUninstall) + "\\Norvik for " + GetParam().language;
  EXPECT_EQ(Value(RegRoot::LocalMachine, entry, "UninstallString"), "\"" + medium + "\\Setup.exe\" /Remove");

  ui = ScriptedInteraction();
  ui.QueueAnswers({MessageAnswer::Yes, MessageAnswer::Ok});
  EXPECT_FALSE(MakeForm(Removing())->FormCreate());
  ASSERT_EQ(ui.messages().size(), 2u);
  EXPECT_EQ(ui.messages()[1].text, "Norvik is removed");
  EXPECT_EQ(IdeKeys(registry, RegRoot::CurrentUser, key), userKeys);
  EXPECT_EQ(KeyDump(registry, RegRoot::LocalMachine, key), machineKeys);
  EXPECT_EQ(Tree(ide.helpDir(), true), helpBefore);
  EXPECT_EQ(Tree(RootWithout(), false), folders);
  EXPECT_FALSE(registry.OpenKey(RegRoot::LocalMachine, entry, RegAccess::Read));
  EXPECT_FALSE(registry.OpenKey(RegRoot::CurrentUser, entry, RegAccess::Read));
}

INSTANTIATE_TEST_SUITE_P(
    FullEdition, OtherIdes,
    testing::Values(
        // "SearchPath" with absolute folders, no browsing path, classes without unit, .cfg and
        // .cnt help with the .gid deleted.
        OtherIde{"Delphi3", Delphi3, "Delphi 3",
                 [](OtherIdes& t) {
                   EXPECT_EQ(t.view->PathText(Category::Package), t.ide.rootDir + "\\Norvik");
                   EXPECT_EQ(t.Library("SearchPath"),
                             t.RootWithout() + "\\Lib;" + t.RootWithout() + "\\Bin;" + t.ide.rootDir + "\\Norvik");
                   EXPECT_EQ(t.Library("Browsing Path"), "<none>");
                   EXPECT_EQ(t.Value(RegRoot::CurrentUser, t.ide.baseKey() + "\\Palette", "Norvik"),
                             "TPelmoraGrid;TPelmoraNavigator;TPelmoraDataSet;");
                   EXPECT_NE(t.Help().find(":LINK Pelmora.hlp"), std::string::npos);
                   EXPECT_NE(t.Help().find(":INDEX Norvik=Pelmora.hlp"), std::string::npos);
                   EXPECT_FALSE(FileExists(t.ide.helpDir() + "Delphi3.gid"));
                 }},
        // Every category but include and help files into one folder of "$(DELPHI)", which the
        // first category makes and the others share: the log lists it once per category (13
        // folders with the medium's subfolders), and only the IDE's own include\vcl and Help
        // folders as there before.
        OtherIde{"Delphi5", Delphi5, "Delphi 5",
                 [](OtherIdes& t) {
                   EXPECT_EQ(t.Library("Search Path"), "$(DELPHI)\\Lib;$(DELPHI)\\Bin;$(DELPHI)\\Imports;$(DELPHI)\\Norvik");
                   EXPECT_NE(t.Help().find(":Link Pelmora.hlp"), std::string::npos);
                   EXPECT_EQ(t.LogCount("DirCount"), 13);
                   EXPECT_EQ(t.LogCount("ExistingDirCount"), 2);
                 }},
        // "$(BCB)" paths, units into lib\obj, bcb6 help files with the .gid deleted.
        OtherIde{"BCB6", BCB6, "BCB 6",
                 [](OtherIdes& t) {
                   EXPECT_EQ(t.view->PathText(Category::Unit), "$(BCB)\\lib\\obj");
                   EXPECT_EQ(t.Library("Search Path"),
                             "$(BCB)\\Lib;$(BCB)\\Bin;$(BCB)\\Imports;$(BCB)\\Projects\\Bpl;$(BCB)\\lib\\obj");
                   EXPECT_EQ(t.Value(RegRoot::CurrentUser, t.ide.baseKey() + "\\Known Packages",
                                     "$(BCB)\\Projects\\Bpl\\dclPelmoraD7.bpl"),
                             "Norvik Pelmora Components");
                   EXPECT_NE(t.Help().find(":Link Pelmora.hlp"), std::string::npos);
                   EXPECT_FALSE(FileExists(t.ide.helpDir() + "bcb6.gid"));
                 }},
        // The palette fixed to "Data Access", "$(BDS)" paths, the help configuration untouched.
        OtherIde{"BDS2006", BDS2006, "BDS 2006", [](OtherIdes& t) {
                   EXPECT_EQ(t.view->PaletteText(), "Data Access");
                   EXPECT_FALSE(t.view->PaletteEnabled());
                   EXPECT_EQ(t.view->PathText(Category::Source), "$(BDS)\\Norvik");
                   EXPECT_EQ(t.Value(RegRoot::CurrentUser, t.ide.baseKey() + "\\Palette", "Data Access"),
                             "TDataSource;TClientDataSet;TDataSetProvider;Pelmora.TPelmoraGrid;"
                             "PelmoraNavigator.TPelmoraNavigator;PelmoraData.TPelmoraDataSet;");
                   EXPECT_EQ(t.Library("Search Path"), "$(BDS)\\lib;$(BDS)\\Imports;$(BDS)\\Lib\\Indy9;$(BDS)\\Norvik");
                   EXPECT_EQ(Tree(t.ide.helpDir(), true), t.helpBefore);
                 }}),
    [](const testing::TestParamInfo<OtherIde>& info) { return std::string(info.param.name); });
