#include "KeptCopy.h"

#include <algorithm>

#include "FileSystem.h"
#include "PackedFile.h"
#include "SetupFixture.h"
#include "TextFile.h"

namespace {

using Strings = std::vector<std::string>;

const char kUninstallEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Norvik for Delphi 7";
const char kLogKey[] = "software\\Calderix\\Norvik\\Install\\Delphi7\\Log";
// The program that is packed: what a kept copy must hold, byte for byte, without the medium. Its
// length is a multiple of 8, so that the packer puts no zeros between it and the medium.
const char kProgram[] = "MZ the program's own bytes....\r\n";
static_assert((sizeof kProgram - 1) % 8 == 0, "the packer would pad it");

// Installations from a packed download of the sample medium into Delphi 7, built directly, and
// their removals.
class KeptRemovalProgram : public SetupFixture {
 protected:
  void SetUp() override {
    PrepareDelphi7Run();
    WriteTextFile(program, kProgram);
    const PackStatus status = PackMedium(program, medium, packed);
    ASSERT_TRUE(status.ok()) << PackStatusText(status);
  }

  // Installs the choices given by a run started from packedFrom (none: from the medium).
  void Install(const InstallChoices& choices, const std::string& packedFrom) {
    Delphi7RunParts parts(registry, ui, RealDisk(), medium);
    FileCopier copier = CopierFor(parts.run, parts.view);
    TInstallation(parts.settings, parts.view, parts.ide, parts.run, copier, parts.config, parts.Removal(),
                  {medium + "\\", medium + "\\Setup.exe", "Norvik for Delphi 7", "Delphi7",
                   {parts.ide.PackageDplFolder(), parts.ide.PackageDcpFolder()}, packedFrom, medium + "\\Setup.ini"},
                  choices, parts.Say())
        .Install();
    finish = parts.finish;
  }
  // Units and sources into folders of the test.
  InstallChoices UnitsAndSources() const {
    InstallChoices choices;
    choices.of(Category::Unit) = {true, true, target + "\\Units"};
    choices.of(Category::Source) = {true, true, target + "\\Source"};
    return choices;
  }

  std::string UninstallString() { return Value(RegRoot::LocalMachine, kUninstallEntry, "UninstallString"); }
  // The log's folders, files and kept program, one a line, in name order; no counts.
  std::string LoggedFiles() {
    Strings lines;
    for (const std::string& line : ValueLines(registry, RegRoot::CurrentUser, kLogKey))
      if ((line.rfind("File", 0) == 0 || line.rfind("Dir", 0) == 0 || line.rfind("RemovalProgram", 0) == 0) &&
          line.find("Count=") == std::string::npos)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::string files;
    for (const std::string& line : lines) files += line + "\n";
    return files;
  }

  std::string program = temp / "Program.exe";
  std::string packed = temp / "Norvik Setup.exe";
  std::string kept = target + "\\Units\\Uninstall Delphi7";
  std::string finish;
};

// Started from a packed download, the installation keeps the program (without the medium) and
// the settings file in a folder of its own, logs them, and the Add/Remove Programs entry names
// that copy; started from a medium, nothing of that is made. Each installation first removes the
// one before, kept copy and all.
TEST_F(KeptRemovalProgram, ARunFromAPackedDownloadKeepsWhatItsRemovalNeeds) {
  struct Case {
    const char* name;
    std::string packedFrom;
    std::string command;
    bool keeps;
  };
  const Case cases[] = {
      {"from the medium", "", "\"" + medium + "\\Setup.exe\" /Remove", false},
      {"from a packed download", packed, "\"" + kept + "\\Setup.exe\" /Remove", true},
      {"from the medium again", "", "\"" + medium + "\\Setup.exe\" /Remove", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install(UnitsAndSources(), c.packedFrom);
    EXPECT_EQ(UninstallString(), c.command);
    EXPECT_NE(finish.find("You can uninstall the components via 'Add/Remove Programs'"), std::string::npos) << finish;
    EXPECT_EQ(finish.find("could not be kept"), std::string::npos) << finish;
    EXPECT_EQ(DirectoryExists(kept), c.keeps);
    EXPECT_TRUE(FileExists(target + "\\Units\\PelmoraGrid.dcu"));
    if (c.keeps) {
      EXPECT_EQ(ReadTextFile(kept + "\\Setup.exe"), kProgram);
      EXPECT_EQ(ReadTextFile(kept + "\\Setup.ini"), ReadTextFile(medium + "\\Setup.ini"));
      EXPECT_EQ(LoggedFiles(), "Dir1=" + target + "\\Units\n" + "Dir2=" + target + "\\Source\n" + "Dir3=" + kept +
                                   "\n" + "File1=" + target + "\\Units\\PelmoraGrid.dcu\n" + "File2=" + target +
                                   "\\Source\\PelmoraGrid.pas\n" + "File3=" + kept + "\\Setup.exe\n" + "File4=" + kept +
                                   "\\Setup.ini\n" + "RemovalProgram=" + kept + "\\Setup.exe\n");
      EXPECT_EQ(LogCount("DirCount"), 3);
      EXPECT_EQ(LogCount("FileCount"), 4);
    } else {
      EXPECT_EQ(LogCount("FileCount"), 2);
      EXPECT_EQ(Log("RemovalProgram"), "<none>");
    }
  }
}

// The copy goes below the first of the product's own folders that is not one the IDE had; with
// none of them chosen nothing is kept, the download is named instead, and the finish page says
// to keep it.
TEST_F(KeptRemovalProgram, TheCopyGoesBelowTheProductsOwnFolder) {
  struct Case {
    const char* name;
    std::string units, sources, doc;
    std::string keptIn;  // empty: nothing kept
  };
  const Case cases[] = {
      {"the units' folder", target + "\\Units", target + "\\Source", "", target + "\\Units"},
      {"the units in the IDE's own folder", "$(DELPHI)\\Lib", target + "\\Source", "", target + "\\Source"},
      {"a folder made in the IDE's", "$(DELPHI)\\Norvik", "", "", ide.rootDir + "Norvik"},
      {"only the documentation", "", "", target + "\\Doc", target + "\\Doc"},
      {"none of the product's own", "$(DELPHI)\\Lib", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallChoices choices;
    choices.of(Category::Unit) = {true, !c.units.empty(), c.units};
    choices.of(Category::Source) = {true, !c.sources.empty(), c.sources};
    choices.of(Category::Doc) = {true, !c.doc.empty(), c.doc};
    Install(choices, packed);
    if (c.keptIn.empty()) {
      EXPECT_EQ(UninstallString(), "\"" + packed + "\" /Remove");
      EXPECT_NE(finish.find("The removal program could not be kept (no folder of the product's own was chosen): keep " +
                            packed + " to remove the components later"),
                std::string::npos)
          << finish;
      EXPECT_EQ(Log("RemovalProgram"), "<none>");
    } else {
      const std::string program = c.keptIn + "\\Uninstall Delphi7\\Setup.exe";
      EXPECT_EQ(UninstallString(), "\"" + program + "\" /Remove");
      EXPECT_EQ(ReadTextFile(program), kProgram);
      EXPECT_EQ(Log("RemovalProgram"), program);
    }
  }
}

// A file in the way is never replaced: the download is named instead, and the run says so.
TEST_F(KeptRemovalProgram, AFileInTheWayIsLeftAndTheDownloadNamed) {
  ForceDirectories(kept);
  WriteTextFile(kept + "\\Setup.exe", "someone else's");
  Install(UnitsAndSources(), packed);
  EXPECT_EQ(ReadTextFile(kept + "\\Setup.exe"), "someone else's");
  EXPECT_FALSE(FileExists(kept + "\\Setup.ini"));
  EXPECT_EQ(UninstallString(), "\"" + packed + "\" /Remove");
  EXPECT_NE(finish.find("The removal program could not be kept ("), std::string::npos) << finish;
  EXPECT_NE(finish.find("keep " + packed + " to remove the components later"), std::string::npos) << finish;

  // The folder was there before: its removal takes what the run logged and leaves it.
  Install(UnitsAndSources(), "");
  EXPECT_EQ(ReadTextFile(kept + "\\Setup.exe"), "someone else's");
}

// Started from the kept program, the removal takes everything else; the program and its folders
// are left to the copy it hands over to, which deletes them once the removal has ended, and only
// when the program is a copy of itself.
TEST_F(KeptRemovalProgram, ARemovalFromTheKeptProgramHandsItsOwnFilesOver) {
  Install(UnitsAndSources(), packed);
  const std::string keptProgram = kept + "\\Setup.exe";

  ui.QueueAnswers({MessageAnswer::Yes, MessageAnswer::Ok});
  TSetupForm remover(RunSeams{registry, RealDisk(), ui}, *view, SetupEdition::Full, keptProgram, Removing());
  EXPECT_FALSE(remover.FormCreate());
  EXPECT_EQ(ui.messages().back().text, "Norvik is removed");
  EXPECT_FALSE(FileExists(target + "\\Units\\PelmoraGrid.dcu"));
  EXPECT_FALSE(DirectoryExists(target + "\\Source"));
  EXPECT_EQ(ValueLines(registry, RegRoot::CurrentUser, kLogKey), Strings{});
  EXPECT_FALSE(registry.OpenKey(RegRoot::LocalMachine, kUninstallEntry, RegAccess::Read));
  // The running program's files stay, and the folder that holds them.
  EXPECT_TRUE(FileExists(keptProgram));
  EXPECT_TRUE(FileExists(kept + "\\Setup.ini"));
  EXPECT_EQ(remover.KeptCopyToDelete().program, keptProgram);
  EXPECT_EQ(remover.KeptCopyToDelete().folders, Strings{target + "\\Units"});

  const std::string stranger = temp / "Stranger.exe";
  WriteTextFile(stranger, "another program");
  EXPECT_FALSE(DeleteKeptCopy(remover.KeptCopyToDelete(), stranger));
  EXPECT_TRUE(FileExists(keptProgram));

  const std::string handedOver = temp / "Handed\\Setup.exe";
  ForceDirectories(temp / "Handed");
  ASSERT_TRUE(CopyFileA(keptProgram.c_str(), handedOver.c_str(), TRUE));
  // A folder that did not hold the program stays, empty or not, whatever the command line says.
  const std::string elsewhere = temp / "Empty";
  ForceDirectories(elsewhere);
  KeptCopy handed = remover.KeptCopyToDelete();
  handed.folders.push_back(elsewhere);
  EXPECT_TRUE(DeleteKeptCopy(handed, handedOver));
  EXPECT_FALSE(DirectoryExists(kept));
  EXPECT_FALSE(DirectoryExists(target + "\\Units"));
  EXPECT_TRUE(DirectoryExists(elsewhere));
}

// A removal from the kept program that could not take everything keeps that program, logged
// again, so that the next removal from it finishes and hands it over then.
TEST_F(KeptRemovalProgram, ARemovalThatLeavesSomethingKeepsTheProgramForTheNextOne) {
  Install(UnitsAndSources(), packed);
  const std::string keptProgram = kept + "\\Setup.exe";
  const std::string held = target + "\\Units\\PelmoraGrid.dcu";
  {
    UniqueFile open(CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(open.valid());
    ui.AnswerEveryFurtherBoxWith(MessageAnswer::Yes);
    TSetupForm remover(RunSeams{registry, RealDisk(), ui}, *view, SetupEdition::Full, keptProgram, Removing());
    remover.FormCreate();
    EXPECT_TRUE(remover.KeptCopyToDelete().program.empty());
    EXPECT_EQ(Log("RemovalProgram"), keptProgram);
  }
  view = std::make_unique<MemorySetupView>();
  TSetupForm again(RunSeams{registry, RealDisk(), ui}, *view, SetupEdition::Full, keptProgram, Removing());
  again.FormCreate();
  EXPECT_FALSE(FileExists(held));
  EXPECT_EQ(again.KeptCopyToDelete().program, keptProgram);
  EXPECT_EQ(again.KeptCopyToDelete().folders, Strings{target + "\\Units"});
}

}  // namespace
