/*
 * Tests InstallLog, which records an installation's folders, files, packages, help and library
 * path entries as numbered values under a registry key built from the fixture's root, company,
 * product and log section. Most tests drive the log's methods and then compare every raw value
 * under that key, read back by Stored, with an exact map, so any extra or renamed value fails
 * them. Counts are written only by WriteCounts, after the records. Read is checked against a key
 * written by hand, KeepLeftovers against numbering in the next installation, and a removal run
 * against a log made without the writer.
 */
#include "InstallLog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "SetupFixture.h"

namespace {

// Root section, company, product and log section set in the fixture constructor joined by
// backslashes; change both together or Stored reads an empty key.
const char kLogKey[] = "software\\Calderix\\Norvik\\Install\\Delphi7\\Log";

class InstallLogTest : public SetupFixture {
 protected:
  InstallLogTest() {
    settings.SetRoot(TRootOption::hkCurrentUser);
    settings.SetRootSection("software");
    settings.SetCompanyName("Calderix");
    settings.SetProductName("Norvik\\Install");
    log.SetSection("Delphi7\\Log");
  }

  // Every value of the log key as the registry holds it: "name=text", numbers in decimal.
  std::map<std::string, std::string> Stored() {
    std::map<std::string, std::string> values;
    // A missing key gives an empty map, which the removal test relies on to see the log gone.
    auto key = registry.OpenKey(RegRoot::CurrentUser, kLogKey, RegAccess::Read);
    if (!key) return values;
    std::string name;
    RegValue value;
    // Enumeration stops at the first status other than Ok, which ends the list of values.
    for (uint32_t i = 0; key->EnumValue(i, &name, &value) == RegStatus::Ok; ++i)
      values[name] = value.type == kRegDword ? std::to_string(value.data[0] | value.data[1] << 8) : ValueAsAnsi(value);
    return values;
  }

  // Declared before log, so it is constructed first and exists when log is built from it.
  TRegistry settings{registry, ui, SetupEdition::Full};
  InstallLog log{settings, SetupEdition::Full};
};

// Each record lands under the name that earlier builds wrote and read, counted at the end.
TEST_F(InstallLogTest, RecordsAreStoredUnderTheirNamesAndCountedAtTheEnd) {
  log.Add(LogRecord::Folder, "C:\\Norvik\\Units");
  log.Add(LogRecord::Folder, "C:\\IDE\\Help");
  // A folder that was there before is numbered apart from the folders the installation made, so
  // this is ExistingDir1 while Dir runs to 2.
  log.Add(LogRecord::FolderThereBefore, "C:\\IDE\\Help");
  log.Add(LogRecord::File, "C:\\Norvik\\Units\\Grid.dcu");
  log.Add(LogRecord::Package, "$(DELPHI)\\Projects\\Bpl\\dclGrid.bpl");
  // 64-bit packages take the PackageX names and count.
  log.Add(LogRecord::Package64, "$(BDS)\\bin64\\dclGrid.bpl");
  log.Add(LogRecord::Component, "TGrid");
  log.Add(LogRecord::Help, "Grid.hlp");
  log.NoteHtmlHelpKeyMade("Software\\Embarcadero\\BDS\\23.0\\Help\\HtmlHelp1Files");
  // Only the first noted key is kept.
  log.NoteHtmlHelpKeyMade("a later key is not noted");
  // Title and path are joined by "|".
  log.AddHtmlHelp({"Grid", "C:\\Norvik\\Help\\Grid.chm"});
  // An empty platform and Win32 both write the unsuffixed SearchPath, their entries joined by ";";
  // Win64 adds the "_Win64" suffix.
  log.AddLibraryPathEntry(LibraryPath::Search, "", "C:\\Norvik\\Units");
  log.AddLibraryPathEntry(LibraryPath::Search, "Win32", "C:\\Norvik\\Lib");
  log.AddLibraryPathEntry(LibraryPath::Browsing, "Win64", "C:\\Norvik\\Source");
  // The flag is stored separately as PathOverrideMade "1".
  log.AddPathOverrideEntry("C:\\Norvik\\Bpl", true);
  log.NotePathsChanged();
  log.NoteSourceDir("D:\\");
  // Taken before WriteCounts to show no count is written while records are added.
  const std::map<std::string, std::string> beforeCounts = Stored();
  EXPECT_EQ(beforeCounts.count("FileCount"), 0u) << "counts are written once, at the end";
  log.WriteCounts();

  const std::map<std::string, std::string> expected = {
      {"Dir1", "C:\\Norvik\\Units"},
      {"Dir2", "C:\\IDE\\Help"},
      {"ExistingDir1", "C:\\IDE\\Help"},
      {"File1", "C:\\Norvik\\Units\\Grid.dcu"},
      {"Package1", "$(DELPHI)\\Projects\\Bpl\\dclGrid.bpl"},
      {"PackageX1", "$(BDS)\\bin64\\dclGrid.bpl"},
      {"Component1", "TGrid"},
      {"Help1", "Grid.hlp"},
      {"HtmlHelpKeyMade", "Software\\Embarcadero\\BDS\\23.0\\Help\\HtmlHelp1Files"},
      {"HtmlHelp1", "Grid|C:\\Norvik\\Help\\Grid.chm"},
      {"SearchPath", "C:\\Norvik\\Units;C:\\Norvik\\Lib"},
      {"BrowsePath_Win64", "C:\\Norvik\\Source"},
      {"PathOverride", "C:\\Norvik\\Bpl"},
      {"PathOverrideMade", "1"},
      {"EnvOptionsUpdate", "1"},
      {"SourceDir", "D:\\"},
      {"DirCount", "2"},
      {"ExistingDirCount", "1"},
      {"FileCount", "1"},
      {"PackageCount", "1"},
      {"PackageXCount", "1"},
      {"ComponentCount", "1"},
      {"HelpCount", "1"},
      {"HtmlHelpCount", "1"},
  };
  EXPECT_EQ(Stored(), expected);
}

// Kinds that only some IDEs have are not counted where they were not used: the logs of the
// other IDEs stay as they always were.
TEST_F(InstallLogTest, AnInstallationWithNothingToCountWritesTheClassicCountsOnly) {
  // With nothing added, the ExistingDir, PackageX and HtmlHelp counts are left out entirely, not
  // written as 0.
  log.WriteCounts();
  const std::map<std::string, std::string> expected = {{"DirCount", "0"},     {"FileCount", "0"}, {"PackageCount", "0"},
                                                       {"ComponentCount", "0"}, {"HelpCount", "0"}};
  EXPECT_EQ(Stored(), expected);
}

// The reader takes every record that is there, whatever the counts say, in the order of the
// numbers; only a record's name followed by a number from 1 without leading zeros is one.
TEST_F(InstallLogTest, TheReaderTakesTheRecordsThatAreThereInNumberOrder) {
  auto key = registry.CreateKey(RegRoot::CurrentUser, kLogKey, RegAccess::All);
  // "file1" still counts as File1, so names match without regard to case. "FileCount", "File02",
  // "File0", "Filex", "Files3" and the over-long number are not records, and the counts are
  // ignored.
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"File10", "ten"},         {"File2", "two"},     {"file1", "one"},         {"FileCount", "1"},
      {"File02", "leading zero"}, {"File0", "zero"},   {"Filex", "no number"},   {"Files3", "another name"},
      {"File99999999999", "too large"}, {"KeptFile1", "kept"}, {"HtmlHelp1", "no bar"},
      {"HtmlHelp2", "Grid|C:\\a|b.chm"}, {"SearchPath_Win64", "C:\\x;C:\\y"},
  };
  for (const auto& [name, text] : stored) key->SetValue(name, MakeAnsiString(text));
  // Closes the handle before Read opens the key itself.
  key.reset();

  const LoggedInstallation logged = log.Read();
  // Ordered by number, 1, 2, 10, not by name, which would put File10 before File2.
  EXPECT_EQ(logged.files, (std::vector<std::string>{"one", "two", "ten"}));
  EXPECT_EQ(logged.keptFiles, std::vector<std::string>{"kept"});
  ASSERT_EQ(logged.htmlHelp.size(), 1u);  // one without its "|" names nothing
  // The split is at the last "|", so a title may hold one but a path may not.
  EXPECT_EQ(logged.htmlHelp[0].title, "Grid|C:\\a");
  EXPECT_EQ(logged.htmlHelp[0].path, "b.chm");
  EXPECT_EQ(logged.LibraryPathEntries(LibraryPath::Search, "Win64"), (std::vector<std::string>{"C:\\x", "C:\\y"}));
  // Entries stored only for Win64 are not returned for the default platform.
  EXPECT_TRUE(logged.LibraryPathEntries(LibraryPath::Search).empty());
}

// A removal leaves only what it had to keep; the next installation numbers the folders that
// were there before on from those.
TEST_F(InstallLogTest, LeftoversAreAllThatStaysAndTheirMarksAreNumberedOn) {
  log.Add(LogRecord::File, "C:\\Norvik\\Demos\\Held.dpr");
  // Arguments are files, folders and folders that were there before. The lower-case existing
  // folder matches "C:\Norvik\Demos" without regard to case and is stored in the kept folder's
  // spelling. The earlier File1 record does not survive.
  log.KeepLeftovers({"C:\\Norvik\\Demos\\Held.dpr"}, {"C:\\Norvik\\Demos\\Grid", "C:\\Norvik\\Demos"},
                    {"c:\\norvik\\demos"});
  // The parent folder is expected as KeptDir1, though it was passed second.
  std::map<std::string, std::string> expected = {
      {"KeptFile1", "C:\\Norvik\\Demos\\Held.dpr"},
      {"KeptDir1", "C:\\Norvik\\Demos"},
      {"KeptDir2", "C:\\Norvik\\Demos\\Grid"},
      {"ExistingDir1", "C:\\Norvik\\Demos"},
      {"KeptFileCount", "1"},
      {"KeptDirCount", "2"},
      {"ExistingDirCount", "1"},
  };
  EXPECT_EQ(Stored(), expected);

  // Dir numbering starts again at 1, but ExistingDir goes on after the kept ExistingDir1.
  log.StartInstallation();
  log.Add(LogRecord::Folder, "C:\\Norvik\\Units");
  log.Add(LogRecord::FolderThereBefore, "C:\\IDE\\Help");
  EXPECT_EQ(Stored()["Dir1"], "C:\\Norvik\\Units");
  EXPECT_EQ(Stored()["ExistingDir2"], "C:\\IDE\\Help");
}

// An installation as this build logs it, read back from the registry alone, is removed: its
// files, the folders it made (not the one that was there), its package and its library paths.
TEST_F(InstallLogTest, AnInstallationIsRemovedFromTheLogThisBuildWrites) {
  PrepareDelphi7Run();
  const std::string bpl = ide.rootDir + "\\Projects\\Bpl\\dclPelmoraD7.bpl";
  const std::string unit = target + "\\Units\\PelmoraGrid.dcu";
  const std::string source = target + "\\Source\\PelmoraGrid.pas";
  const std::string thereBefore = temp / "Shared";
  const std::string sharedFile = thereBefore + "\\Pelmora.txt";
  for (const std::string& file : {bpl, unit, source, sharedFile}) ASSERT_TRUE(WriteTextFile(file, "installed"));
  // As installed: midnight, so the removal knows them unchanged.
  for (const std::string& file : {bpl, unit, source, sharedFile})
    ASSERT_TRUE(SetLocalWriteTime(file, 2026, 3, 14, 0, 0, 0));
  const std::string library = ide.baseKey() + "\\Library";
  // The IDE's own paths are saved so the removal can be shown to strip only the entries appended
  // next.
  const std::string searchBefore = Library("Search Path");
  const std::string browseBefore = Library("Browsing Path");
  auto ideLibrary = registry.OpenKey(RegRoot::CurrentUser, library, RegAccess::All);
  ideLibrary->SetValue("Search Path", MakeAnsiString(searchBefore + ";" + target + "\\Units"));
  ideLibrary->SetValue("Browsing Path", MakeAnsiString(browseBefore + ";" + target + "\\Source"));
  ideLibrary.reset();
  // The package is registered under the same "$(DELPHI)" form the log's Package1 uses.
  registry.CreateKey(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages", RegAccess::All)
      ->SetValue("$(DELPHI)\\Projects\\Bpl\\dclPelmoraD7.bpl", MakeAnsiString("Norvik Pelmora Components"));

  // Dir3 and ExistingDir1 name the same folder, so it is listed as made but must survive as there
  // before.
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"Dir1", target + "\\Units"},       {"Dir2", target + "\\Source"},
      {"Dir3", thereBefore},              {"ExistingDir1", thereBefore},
      {"File1", bpl},                     {"File2", unit},
      {"File3", source},                  {"File4", sharedFile},
      {"Package1", "$(DELPHI)\\Projects\\Bpl\\dclPelmoraD7.bpl"},
      {"SearchPath", target + "\\Units"}, {"BrowsePath", target + "\\Source"},
      {"SourceDir", medium + "\\"},
  };
  auto key = registry.CreateKey(RegRoot::CurrentUser, kLogKey, RegAccess::All);
  for (const auto& [name, text] : stored) key->SetValue(name, MakeAnsiString(text));
  // Counts are DWORDs, as WriteCounts stores them in the first test.
  for (const auto& [name, count] : std::vector<std::pair<std::string, uint32_t>>{
           {"DirCount", 3}, {"ExistingDirCount", 1}, {"FileCount", 4}, {"PackageCount", 1},
           {"ComponentCount", 0}, {"HelpCount", 0}})
    key->SetValue(name, MakeDword(count));
  key.reset();

  auto form = MakeForm(Removing());
  // Answers are used in order by the prompts the removal shows.
  ui.QueueAnswers({MessageAnswer::Yes, MessageAnswer::Ok});
  // The whole removal runs inside FormCreate, which is expected to return false.
  EXPECT_FALSE(form->FormCreate());
  EXPECT_EQ(form->outcome(), RunOutcome::Removed);
  for (const std::string& file : {bpl, unit, source, sharedFile}) EXPECT_FALSE(FileExists(file)) << file;
  EXPECT_FALSE(DirectoryExists(target + "\\Units"));
  EXPECT_FALSE(DirectoryExists(target + "\\Source"));
  // A folder listed as there before is kept even though it also appears as Dir3.
  EXPECT_TRUE(DirectoryExists(thereBefore));
  EXPECT_EQ(Library("Search Path"), searchBefore);
  EXPECT_EQ(Library("Browsing Path"), browseBefore);
  EXPECT_EQ(Value(RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages", "$(DELPHI)\\Projects\\Bpl\\dclPelmoraD7.bpl"),
            "<none>");
  // The removal leaves no value under the log key.
  EXPECT_TRUE(Stored().empty());
}

}  // namespace
