// Starts that end without an installation, headless: "/Remove" answered No after an
// installation, a medium without its settings file, and an IDE that is not installed. None of
// them may change a key or a file.

#include <algorithm>

#include "SetupFixture.h"

#include "ForwardingRegistry.h"

using Strings = std::vector<std::string>;

class EndsWithoutInstalling : public SetupFixture {
 protected:
  // The page over the fixture's registry, every change to the registry recorded.
  std::unique_ptr<TSetupForm> MakeWatchedForm(const std::string& program, RunMode mode = {},
                                              SetupEdition edition = SetupEdition::Full) {
    watched = std::make_unique<ForwardingRegistry>(registry);
    auto record = [this](const RegCall& call) -> std::optional<RegStatus> {
      changes.push_back(call.path + " " + call.name);
      return std::nullopt;
    };
    watched->onCreateKey = watched->onSetValue = watched->onDeleteValue = watched->onDeleteTree =
        watched->onDeleteSelf = record;
    view = std::make_unique<MemorySetupView>(edition);
    return std::make_unique<TSetupForm>(RunSeams{*watched, RealDisk(), ui}, *view, edition, program, std::move(mode));
  }

  // The whole test folder (medium, IDE, target) and the keys a run may touch.
  Strings World() {
    Strings lines = TreeLines(temp.path(), true);
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
      for (const std::string& line : KeyDump(registry, root, "Software")) lines.push_back(line);
    }
    return lines;
  }

  std::unique_ptr<ForwardingRegistry> watched;
  Strings changes;
};

TEST_F(EndsWithoutInstalling, RemovalAnsweredNoLeavesTheInstallationAsItWas) {
  PrepareDelphi7Run();
  StartWithTargets()->OKBtnClick();
  ASSERT_TRUE(FileExists(target + "\\Units\\PelmoraGrid.dcu"));
  const std::string entry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvik for Delphi 7";
  ASSERT_EQ(Value(RegRoot::LocalMachine, entry, "UninstallString"), "\"" + medium + "\\Setup.exe\" /Remove");
  const Strings installed = World();

  ui = ScriptedInteraction();
  ui.QueueAnswer(MessageAnswer::No);
  auto form = MakeWatchedForm(medium + "\\Setup.exe", Removing());
  EXPECT_FALSE(form->FormCreate());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Confirm");
  EXPECT_EQ(ui.messages()[0].text, "Remove all Delphi 7 Norvik components \r\nand delete all files?");
  EXPECT_TRUE(ui.endRequested());
  EXPECT_EQ(changes, Strings{});
  EXPECT_EQ(World(), installed);
}

// The one box names the settings file it looked for and is captioned with the program's name,
// whichever edition; nothing else is shown and nothing is written.
TEST_F(EndsWithoutInstalling, AMissingSettingsFileIsOneBoxCaptionedWithTheProgram) {
  struct Case {
    const char* program;
    SetupEdition edition;
    const char* caption;
  } cases[] = {
      {"Setup.exe", SetupEdition::Full, "Setup"},
      {"SetupClassic.exe", SetupEdition::Classic, "SetupClassic"},
  };
  ide.Build(registry);
  FillMedium();
  const Strings before = World();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    ui = ScriptedInteraction();
    ui.QueueAnswer(MessageAnswer::Ok);
    changes.clear();
    auto form = MakeWatchedForm(medium + "\\" + c.program, {}, c.edition);
    EXPECT_FALSE(form->FormCreate());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].caption, c.caption);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
    EXPECT_NE(ui.messages()[0].text.find(ProgramFileWithExtension(medium + "\\" + c.program, ".ini")),
              std::string::npos)
        << ui.messages()[0].text;
    EXPECT_TRUE(ui.licensesShown().empty());
    EXPECT_TRUE(ui.endRequested());
    EXPECT_EQ(changes, Strings{});
    EXPECT_EQ(World(), before);
  }
}

// The medium names an IDE that is not installed: the page is still offered, the choices that
// need the IDE count from an empty root, and Cancel leaves everything as it was.
TEST_F(EndsWithoutInstalling, AnIdeThatIsNotInstalledIsOfferedAndCancelChangesNothing) {
  ide.Build(registry);  // another IDE is there; the one named is not
  FillMedium();
  WriteIni("Component=Norvik\r\n"
           "ComponentVersion=4.2\r\n"
           "Language=Delphi 5\r\n"
           "PrimaryDirectory=\\Norvik;C:\\Components\\Norvik\r\n"
           "AdditionalPalette=Norvik;;Norvik Extra;\r\n"
           "DefaultPalette=Norvik\r\n"
           "RegistrySection=Norvik\\Install\r\n"
           "\r\n"
           "[REGISTER]\r\n"
           "COMPONENT=TPelmoraGrid\r\n"
           "PACKAGE=dclPelmoraD7.bpl Norvik Pelmora Components\r\n");
  const Strings before = World();
  ui.QueueLicenseAnswer(true);
  auto form = MakeWatchedForm(medium + "\\Setup.exe");
  EXPECT_TRUE(form->FormCreate());
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(view->CurrentPage(), SetupPage::Setup);
  EXPECT_TRUE(view->installEnabled());
  EXPECT_TRUE(view->Checked(Category::Package));
  EXPECT_TRUE(view->CategoryEnabled(Category::Package));
  EXPECT_EQ(view->PathText(Category::Package), "\\Norvik");
  EXPECT_EQ(view->PaletteText(), "Norvik");
  EXPECT_TRUE(view->PaletteEnabled());
  EXPECT_EQ(view->PaletteChoices(), (Strings{"", "Norvik", "", "Norvik Extra", ""}));

  form->CancelBtnClick();
  EXPECT_TRUE(ui.endRequested());
  EXPECT_EQ(changes, Strings{});
  EXPECT_EQ(World(), before);
}
