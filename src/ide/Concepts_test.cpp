// Each IDE concept logs what it applies, and undoing the records read back from the log leaves the
// IDE's settings as they were: on the model in memory and on the real registry.

#include <gtest/gtest.h>

#include <algorithm>

#include "EasyRegistry.h"
#include "FileSystem.h"
#include "HelpFiles.h"
#include "HtmlHelp.h"
#include "IdeReleases.h"
#include "IdeTestRegistry.h"
#include "InstallLog.h"
#include "KnownPackages.h"
#include "LibraryInstall.h"
#include "LibraryPaths.h"
#include "Palette.h"
#include "PathOverride.h"
#include "PathsFlag.h"
#include "ScriptedInteraction.h"
#include "SimulatedIde.h"
#include "TestSupport.h"

namespace {

using Strings = std::vector<std::string>;

class IdeConcepts : public testing::TestWithParam<IdeTestRegistry::Kind> {
 protected:
  IdeConcepts() : registry_(GetParam()) {
    settings_.SetRoot(TRootOption::hkCurrentUser);
    settings_.SetRootSection("software");
    settings_.SetCompanyName("Calderix");
    settings_.SetProductName("Norvik\\Install");
    log_.SetSection("Log");
  }

  Strings Dump(const SimulatedIde& ide) { return KeyDump(registry_.get(), RegRoot::CurrentUser, ide.baseKey()); }
  // The dump without the lines that name text.
  static Strings Without(Strings lines, const std::string& text) {
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.find(text) != std::string::npos; }),
                lines.end());
    return lines;
  }

  IdeTestRegistry registry_;
  ScriptedInteraction ui_;
  TempDir temp_;
  TRegistry settings_{registry_.get(), ui_, SetupEdition::Full};
  InstallLog log_{settings_, SetupEdition::Full};
};

// A release from 2009 on with its 64-bit IDE: library paths of two platforms, both package lists,
// the HTML Help list, the PATH override and the paths flag. The flag stays set after the undo: the
// IDE must read the paths that were taken out.
TEST_P(IdeConcepts, ALaterReleaseIsLeftAsItWasSaveTheFlag) {
  const SimulatedIde later = Delphi12(temp_.path(), true);
  later.Build(registry_.get());
  TComponentInstall ide(registry_.get(), ui_, SetupEdition::Full, FindLaterIde(later.language), RealDisk());
  const Strings before = Dump(later);

  EXPECT_EQ(LibraryPaths(ide).Apply(log_, LibraryPath::Search, "C:\\Norvik\\Lib"), LibraryPathChange::Added);
  EXPECT_EQ(LibraryPaths(ide).Apply(log_, LibraryPath::Browsing, "C:\\Norvik\\Source\\Win64", "Win64"),
            LibraryPathChange::Added);
  EXPECT_TRUE(KnownPackages(ide).Apply(log_, "C:\\Norvik\\Bpl\\dclNorvik.bpl", "Norvik"));
  EXPECT_TRUE(KnownPackages(ide).Apply(log_, "C:\\Norvik\\Bpl\\Win64\\dclNorvik.bpl", "Norvik", PackageIde::Ide64));
  EXPECT_EQ(HtmlHelp(ide).Apply(log_, "Norvik", "C:\\Norvik\\Help\\Norvik.chm").change.kind, IdeChange::Done);
  EXPECT_EQ(PathOverride(ide).Apply(log_, "C:\\Norvik\\Bpl"), PathOverrideChange::Created);
  EXPECT_EQ(PathsFlag(ide).Apply(log_).kind, IdeChange::Done);
  // Nothing of a palette that this release does not take.
  Palette(ide).Apply(log_, "Norvik", "TNorvikGrid");
  log_.WriteCounts();
  EXPECT_EQ(log_.Count(LogRecord::Component), 0);
  ASSERT_NE(Dump(later), before);

  const LoggedInstallation logged = log_.Read();
  for (LibraryPath which : {LibraryPath::Search, LibraryPath::Browsing})
    for (const char* platform : {"", "Win64"})
      LibraryPaths(ide).Undo(which, logged.LibraryPathEntries(which, platform), platform);
  for (const std::string& package : logged.packages) KnownPackages(ide).Undo(package, PackageIde::Ide32);
  for (const std::string& package : logged.packages64) KnownPackages(ide).Undo(package, PackageIde::Ide64);
  for (const LoggedHtmlHelp& entry : logged.htmlHelp) HtmlHelp(ide).Undo(entry, logged.htmlHelpKeyMade);
  PathOverride(ide).Undo(logged.pathOverride, logged.pathOverrideMade);
  EXPECT_EQ(PathsFlag(ide).Undo().kind, IdeChange::Done);

  const Strings after = Dump(later);
  EXPECT_EQ(Without(after, "ForceEnvOptionsUpdate"), Without(before, "ForceEnvOptionsUpdate"));
  EXPECT_NE(Without(after, "ForceEnvOptionsUpdate"), after);
}

// An IDE up to 2007: the palette, Known Packages, the help files and the search path.
TEST_P(IdeConcepts, AnOlderIdeIsLeftAsItWas) {
  const SimulatedIde delphi7 = Delphi7(temp_.path());
  delphi7.Build(registry_.get());
  TComponentInstall ide(registry_.get(), ui_, SetupEdition::Full, "Delphi", 7, RealDisk());
  const std::string helpFolder = HelpFiles(ide).Folder();
  WriteTextFile(helpFolder + "Norvik.hlp", "help");
  const Strings before = Dump(delphi7);
  std::map<std::string, std::string> helpConfig;
  for (const std::string& file : HelpFiles(ide).ConfigFiles()) helpConfig[file] = ReadTextFile(file);

  EXPECT_EQ(LibraryPaths(ide).Apply(log_, LibraryPath::Search, "C:\\Norvik\\Lib"), LibraryPathChange::Added);
  EXPECT_TRUE(KnownPackages(ide).Apply(log_, "C:\\Norvik\\Bpl\\dclNorvik.bpl", "Norvik"));
  Palette(ide).Apply(log_, "Samples", "TNorvikGrid");
  EXPECT_EQ(HelpFiles(ide).Apply(log_, "Norvik.hlp", "Norvik.hlp", "Norvik").kind, IdeChange::Done);
  log_.WriteCounts();
  ASSERT_NE(Dump(delphi7), before);

  const LoggedInstallation logged = log_.Read();
  LibraryPaths(ide).Undo(LibraryPath::Search, logged.LibraryPathEntries(LibraryPath::Search));
  for (const std::string& package : logged.packages) KnownPackages(ide).Undo(package);
  for (const std::string& component : logged.components) Palette(ide).Undo(component);
  for (const std::string& help : logged.helpFiles)
    HelpFiles(ide).Undo(help, [](const std::string& file) { return DeleteFileA(file.c_str()) != 0; });

  // The page keeps its classes; it is written back without its empty last entry.
  EXPECT_EQ(Without(Dump(delphi7), "|Samples="), Without(before, "|Samples="));
  EXPECT_EQ(ide.ReadRegString(RegRoot::CurrentUser, "\\Palette", "Samples"), "TGauge;TColorGrid;TSpinButton;TSpinEdit");
  for (const auto& [file, text] : helpConfig) EXPECT_EQ(ReadTextFile(file), text) << file;
  EXPECT_FALSE(IsFile(helpFolder + "Norvik.hlp"));
}

INSTANTIATE_TEST_SUITE_P(Backends, IdeConcepts, testing::Values(IdeTestRegistry::kMemory, IdeTestRegistry::kReal),
                         [](const testing::TestParamInfo<IdeTestRegistry::Kind>& info) {
                           return IdeTestRegistry::Name(info.param);
                         });

}  // namespace
