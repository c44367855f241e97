/*
 * Tests the medium check against a real copy of the demo medium laid out in a temporary folder.
 * Each table case copies the medium and plants one mistake, either by a text replacement or by a
 * file-system change. It then runs ReportMediumCheck and compares every printed line and the exit
 * code. Planted carries whatever the mistake must keep open until the check is done. The second
 * test goes through the command line, the /Log file and the program's own path.
 */
#include "CheckRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "AnsiText.h"
#include "TestSupport.h"
#include "TextFile.h"
#include "UniqueHandle.h"

namespace {

// A folder of the build machine as the Windows programs under Wine see it.
std::string HostPath(std::string path) {
  // Every slash becomes a backslash under drive Z:, so "/tmp/demo" becomes "Z:\tmp\demo".
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

// The demo medium with its built add-on files, in a folder of its own, as a vendor ships it.
bool LayOutDemoMedium(const std::string& medium) {
  // Each step runs only if the one before succeeded. The two built add-on files go into tvl under
  // fixed names, and FALSE lets CopyFileA overwrite a file already there.
  return CopyFolderTree(HostPath(DEMO_MEDIUM_DIR), medium) &&
         CopyFileA(HostPath(TVL_DLL_FILE).c_str(), (medium + "\\tvl\\tvl.dll").c_str(), FALSE) &&
         CopyFileA(HostPath(CXREMOVE_FILE).c_str(), (medium + "\\tvl\\cxRemove.exe").c_str(), FALSE);
}

// The file with the first occurrence of from replaced by to; false when from is not in it.
bool ReplaceInFile(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = ReadTextFile(path);
  const size_t at = text.find(from);
  // A false return fails the case's ASSERT. A demo medium whose text has changed is then noticed
  // instead of being checked without its mistake.
  if (at == std::string::npos) return false;
  // Replacing with an empty string removes the text; the Component case uses this to take a whole
  // line out.
  text.replace(at, from.size(), to);
  return WriteTextFile(path, text);
}

// What a planted mistake may have to keep alive while the check runs.
struct Planted {
  std::string medium;
  // Keeps the folder link in place until the check has walked the medium.
  std::unique_ptr<FolderLink> link;
  // A handle held here stays open through the check, so the file cannot be read meanwhile.
  UniqueFile held;
};

struct MediumCase {
  const char* name;
  // Plants the mistake in Planted::medium; false fails the case before the check runs.
  std::function<bool(Planted&)> plant;
  std::vector<std::string> findings;  // the lines printed, in order
  const char* summary;
  ExitCode exitCode;
  // Only the case that needs the classic edition sets this.
  SetupEdition edition = SetupEdition::Full;
};

}  // namespace

// Each case plants one mistake in a copy of the demo medium; the check prints exactly these
// lines and ends with this exit code. The demo medium itself is clean.
TEST(MediumCheckRun, EveryPlantedMistakeIsPrintedWithItsExitCode) {
  // Paths of the settings file and the add-on script inside the planted medium.
  auto ini = [](Planted& p) { return p.medium + "\\Setup.ini"; };
  auto script = [](Planted& p) { return p.medium + "\\tvl\\Setup.dat"; };
  // The order of cases does not matter, since every case starts from its own fresh copy.
  const std::vector<MediumCase> cases = {
      {"the clean demo medium", [](Planted&) { return true; }, {}, "0 errors, 0 warnings", ExitCode::Done},
      {"a misspelt key",
       [&](Planted& p) { return ReplaceInFile(ini(p), "DocType=", "DocTyp="); },
       {"warning: Setup.ini(5): Unknown key \"DocTyp\": it is ignored. Did you mean DocType?"},
       "0 errors, 1 warning", ExitCode::MediumWarnings},
      {"a blank before the \"=\" of Language",
       [&](Planted& p) { return ReplaceInFile(ini(p), "Language=", "Language ="); },
       {"error: Setup.ini(3): Key Language is written with a blank beside its name: it is not read. Write Language= "
        "at the start of the line, without blanks.",
        "error: Setup.ini: Language names no IDE: nothing can be installed. Name the target IDE, such as "
        "Language=Delphi 7."},
       "2 errors, 0 warnings", ExitCode::MediumErrors},
      {"a later release that none has",
       [&](Planted& p) { return ReplaceInFile(ini(p), "Language=Delphi 7", "Language=Delphi 10.5"); },
       {"error: Setup.ini(3): Language \"Delphi 10.5\" names no release that this Setup knows. Name it as its "
        "product is named, such as Delphi 10.4 Sydney or RAD Studio 12, or by its key, such as BDS 23.0."},
       "1 error, 0 warnings", ExitCode::MediumErrors},
      {"an older IDE that never was",
       [&](Planted& p) { return ReplaceInFile(ini(p), "Language=Delphi 7", "Language=Delphi 9"); },
       {"error: Setup.ini(3): Language \"Delphi 9\" names no IDE that this Setup can install into. Write the IDE's "
        "name, one blank and its version number, such as Delphi 7, BCB 6 or BDS 2006."},
       "1 error, 0 warnings", ExitCode::MediumErrors},
      {"Delphi 2005, which the full edition binds as BDS 2005",
       [&](Planted& p) { return ReplaceInFile(ini(p), "Language=Delphi 7", "Language=Delphi 2005"); },
       {"error: Setup.ini(3): Language \"Delphi 2005\" names no IDE that this Setup can install into. Write the "
        "IDE's name, one blank and its version number, such as Delphi 7, BCB 6 or BDS 2006."},
       "1 error, 0 warnings", ExitCode::MediumErrors},
      {"Delphi 2005 for the classic edition",
       [&](Planted& p) { return ReplaceInFile(ini(p), "Language=Delphi 7", "Language=Delphi 2005"); }, {},
       "0 errors, 0 warnings", ExitCode::Done, SetupEdition::Classic},
      {"the Component key below the section entries of that name",
       [&](Planted& p) {
         // The Component line is taken from the top and put back after the HELP line, so it stands
         // only below section headers.
         return ReplaceInFile(ini(p), "Component=Norvik\n", "") &&
                ReplaceInFile(ini(p), "HELP=Pelmora.hlp\n", "HELP=Pelmora.hlp\nComponent=Norvik\n");
       },
       {"error: Setup.ini(16): The [DELETE] line \"COMPONENT=TPelmoraOldGrid\" is read as the key Component, which "
        "it stands above. Put the keys above the first section."},
       "1 error, 0 warnings", ExitCode::MediumErrors},
      {"a preferred folder that is neither below the IDE's nor a full path",
       [&](Planted& p) {
         // Both items are rewritten, yet only the first, Norvik, is expected in a finding.
         return ReplaceInFile(ini(p), "PrimaryDirectory=\\Norvik;C:\\Components\\Norvik",
                              "PrimaryDirectory=Norvik;$(DELPHI)\\Norvik");
       },
       {"warning: Setup.ini(4): PrimaryDirectory item \"Norvik\" is neither below the IDE's folder nor a full path: "
        "it counts from wherever the program runs. Begin it with \"\\\" for a folder below the IDE's, or with a "
        "drive, such as C:\\Components."},
       "0 errors, 1 warning", ExitCode::MediumWarnings},
      {"a [DELETE] mask that would take every unit",
       [&](Planted& p) { return ReplaceInFile(ini(p), "FILE=PelmoraOld*.dcu", "FILE=*.dcu"); },
       {"warning: Setup.ini(16): [DELETE] FILE \"*.dcu\" is skipped: a mask without a name would match every file "
        "of its kind. Name the product's files, such as PelmoraOld*.dcu."},
       "0 errors, 1 warning", ExitCode::MediumWarnings},
      {"a [REGISTER] package that is not on the medium",
       [&](Planted& p) { return ReplaceInFile(ini(p), "PACKAGE=dclPelmoraD7.bpl", "PACKAGE=dclPelmoraD8.bpl"); },
       {"error: Setup.ini(26): [REGISTER] PACKAGE \"dclPelmoraD8.bpl\" is not in the Package folder: its "
        "registration fails. Put dclPelmoraD8.bpl into Package, or correct the name."},
       "1 error, 0 warnings", ExitCode::MediumErrors},
      {"a [REGISTER] help file with a folder",
       [&](Planted& p) { return ReplaceInFile(ini(p), "HELP=Pelmora.hlp", "HELP=..\\Pelmora.hlp"); },
       {"error: Setup.ini(27): [REGISTER] HELP \"..\\Pelmora.hlp\" is refused: it must be a bare file name, without "
        "\"\\\", \"/\", \":\" or \"..\". Name the file alone, as it lies in the Help folder."},
       "1 error, 0 warnings", ExitCode::MediumErrors},
      {"an unknown section",
       [&](Planted& p) { return ReplaceInFile(ini(p), "[REGISTER]", "[REGISTRY]"); },
       {"warning: Setup.ini(22): Unknown section \"[REGISTRY]\": no section of this name is read. Did you mean [REGISTER]?"},
       "0 errors, 1 warning", ExitCode::MediumWarnings},
      {"a missing category folder",
       [](Planted& p) {
         RemoveTree(p.medium + "\\Demos");
         // Success is judged by the folder being gone, not by RemoveTree's own result.
         return !DirectoryExists(p.medium + "\\Demos");
       },
       {"warning: Demos: The category folder is missing: the category cannot be chosen. Add the folder with the "
        "category's files, unless the product has none."},
       "0 errors, 1 warning", ExitCode::MediumWarnings},
      {"an empty category folder",
       [](Planted& p) {
         // The only document is deleted and a .keep file is written. The check still reports the
         // folder as empty, so that file does not count as content.
         return DeleteFileA((p.medium + "\\Doc\\NorvikGuide.pdf").c_str()) &&
                WriteTextFile(p.medium + "\\Doc\\.keep", "");
       },
       {"warning: Doc: The category folder is empty: the category cannot be chosen. Put the category's files into "
        "it, or remove it."},
       "0 errors, 1 warning", ExitCode::MediumWarnings},
      {"a name the code page cannot hold",
       [](Planted& p) {
         // The wide API creates a name with a character outside the ANSI code page, which the
         // expected line shows as "?". CREATE_NEW fails if the name already exists.
         UniqueFile file(CreateFileW((AnsiToWide(p.medium) + L"\\Source\\Grid\xFF0FOld.pas").c_str(), GENERIC_WRITE, 0,
                                     nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
         // The handle closes when file leaves the lambda; the file itself stays for the check.
         return file.valid();
       },
       {"error: Source\\Grid?Old.pas: The name cannot be kept in the system's code page: the file is not copied. "
        "Rename it with characters of the ANSI code page, without \"\\\", \"/\" or \":\"."},
       "1 error, 0 warnings", ExitCode::MediumErrors},
      {"a linked folder below a category",
       [](Planted& p) {
         // Units\Shared becomes a link to the medium's own Source folder; the expected error names
         // only the link.
         p.link = std::make_unique<FolderLink>(p.medium + "\\Units\\Shared", p.medium + "\\Source");
         return p.link->made();
       },
       {"error: Units\\Shared: The folder is a junction or symbolic link: it is not copied. Put the files themselves "
        "in its place."},
       "1 error, 0 warnings", ExitCode::MediumErrors},
      {"platform folders of a release that builds for Win32 alone",
       [&](Planted& p) { return ReplaceInFile(ini(p), "Language=Delphi 7", "Language=Delphi 2010"); },
       {"warning: Setup.ini(23): [REGISTER] COMPONENT is not used for Delphi 2010: its packages place their "
        "components on the palette themselves. Remove the line, or keep it for the older IDEs.",
        "warning: Setup.ini(24): [REGISTER] COMPONENT is not used for Delphi 2010: its packages place their "
        "components on the palette themselves. Remove the line, or keep it for the older IDEs.",
        "warning: Setup.ini(25): [REGISTER] COMPONENT is not used for Delphi 2010: its packages place their "
        "components on the palette themselves. Remove the line, or keep it for the older IDEs.",
        "warning: Package\\Win64: Delphi 2010 has no Win64 platform: the folder is not installed. Remove the folder, "
        "or name a release from XE2 on in Language.",
        "warning: Units\\Win64: Delphi 2010 has no Win64 platform: the folder is not installed. Remove the folder, "
        "or name a release from XE2 on in Language."},
       "0 errors, 5 warnings", ExitCode::MediumWarnings},
      {"a missing information text",
       [](Planted& p) { return DeleteFileA((p.medium + "\\Setup.txt").c_str()) != FALSE; },
       {"warning: Setup.txt: The information text is missing: the Info button opens nothing. Put the product's "
        "information text beside the program as Setup.txt."},
       "0 errors, 1 warning", ExitCode::MediumWarnings},
      {"a licence that cannot be read",
       [](Planted& p) {
         // Held open without sharing, as another program may hold it.
         p.held.reset(CreateFileA((p.medium + "\\license.rtf").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
         // Share mode 0 denies every other open, so the check's read of license.rtf fails while
         // this handle lives.
         return p.held.valid();
       },
       {"error: license.rtf: The licence cannot be read: the program stops before anything is installed. Make it a "
        "readable file."},
       "1 error, 0 warnings", ExitCode::MediumErrors},
      {"an add-on file that is not in tvl",
       [&](Planted& p) { return ReplaceInFile(script(p), "COPYFILE=Tavrel.txt", "COPYFILE=Tavrel.pdf"); },
       {"error: tvl\\Setup.dat(10): COPYFILE \"Tavrel.pdf\" matches no file in the tvl folder: the add-on "
        "installation fails here. Put the file into tvl, or correct the name."},
       "1 error, 0 warnings", ExitCode::MediumErrors},
      {"an add-on shortcut name with a folder",
       [&](Planted& p) { return ReplaceInFile(script(p), "LINKAS=Tavrel Readme", "LINKAS=..\\Tavrel Readme"); },
       {"error: tvl\\Setup.dat(11): LINKAS \"..\\Tavrel Readme\" is refused: a shortcut's name has no \"\\\", \"/\", "
        "\":\" or \"..\". Name the shortcut alone, such as Tavrel Readme."},
       "1 error, 0 warnings", ExitCode::MediumErrors},
      {"a misspelt add-on keyword",
       [&](Planted& p) { return ReplaceInFile(script(p), "MESSAGE=", "MESAGE="); },
       {"warning: tvl\\Setup.dat(12): Unknown add-on line \"MESAGE=Tavrel is loaded the next time the IDE "
        "starts.\": it is skipped. Did you mean MESSAGE?"},
       "0 errors, 1 warning", ExitCode::MediumWarnings},
      {"a missing settings file",
       [&](Planted& p) { return DeleteFileA(ini(p).c_str()) != FALSE; },
       {"error: Setup.ini: The settings file is missing: the program stops at start. Put the settings file beside "
        "the program, named as the program with \".ini\"."},
       "1 error, 0 warnings", ExitCode::MediumErrors},
  };
  for (const MediumCase& c : cases) {
    // Names the case in every failure message from this iteration.
    SCOPED_TRACE(c.name);
    // A fresh temporary folder per case keeps one planted mistake out of the next case's medium.
    TempDir temp;
    Planted planted;
    // The medium lies in a Medium subfolder of the temporary folder, and LayOutDemoMedium fills
    // it.
    planted.medium = temp / "Medium";
    ASSERT_TRUE(LayOutDemoMedium(planted.medium));
    // A mistake that cannot be planted stops the whole test here, instead of checking an unchanged
    // medium.
    ASSERT_TRUE(c.plant(planted));
    // The settings name Setup is passed directly, without a program path or command line.
    const CheckReport report = ReportMediumCheck({planted.medium, "Setup", c.edition}, RealDisk());
    std::vector<std::string> expected = c.findings;
    // The summary is always the last line, after the findings in order.
    expected.push_back(c.summary);
    // Lines are compared as whole vectors, so an extra, missing or reordered finding fails.
    EXPECT_EQ(report.lines, expected);
    EXPECT_EQ(report.exitCode, c.exitCode);
    // The link and the open handle are released here, before temp removes the folder that holds
    // them.
    planted.link.reset();
    planted.held.reset();
  }
}

// The program's /Check: the medium beside the program, the lines time-stamped in the /Log file,
// the exit code returned; a log that cannot be opened or a wrong line is exit code 1 and no check.
TEST(MediumCheckRun, TheProgramsCheckWritesItsLinesToTheLog) {
  TempDir temp;
  const std::string medium = temp / "Medium";
  ASSERT_TRUE(LayOutDemoMedium(medium));
  // Naming a help file that is not in Help plants exactly one error, so the run below should give
  // exit code 10.
  ASSERT_TRUE(ReplaceInFile(medium + "\\Setup.ini", "HELP=Pelmora.hlp", "HELP=Pelmora2.hlp"));
  const std::string program = medium + "\\Setup.exe";
  // Each call parses its own arguments and checks the same medium with the full edition.
  auto check = [&](const std::vector<std::string>& arguments) {
    return RunMediumCheck(ParseCommandLine(arguments), program, SetupEdition::Full, RealDisk());
  };

  EXPECT_EQ(check({"/Check", "/Log=" + temp / "check.log"}), 10);
  // The log holds the finding and the summary, each behind a 20-character time stamp that
  // substr(20) skips.
  const std::vector<std::string> logged = SplitLines(ReadTextFile(temp / "check.log"));
  ASSERT_EQ(logged.size(), 2u);
  // "2026-12-17 13:07:46 " before each line.
  EXPECT_EQ(logged[0].substr(20), "error: Setup.ini(27): [REGISTER] HELP \"Pelmora2.hlp\" is not in the Help folder: "
                                  "its registration fails. Put Pelmora2.hlp into Help, or correct the name.");
  EXPECT_EQ(logged[1].substr(20), "1 error, 0 warnings");

  // The folder none does not exist, so the log cannot be opened. The result is exit code 1, and no
  // log file is left behind.
  EXPECT_EQ(check({"/Check", "/Log=" + temp / "none\\check.log"}), 1);
  EXPECT_FALSE(FileExists(temp / "none\\check.log"));
  // /Silent beside /Check is a wrong command line, which ends with exit code 1 before any check.
  EXPECT_EQ(check({"/Check", "/Silent"}), 1);
  // The program's own name names the settings file: a SetupClassic.exe beside it reads SetupClassic.ini.
  EXPECT_EQ(RunMediumCheck(ParseCommandLine({"/Check"}), medium + "\\SetupClassic.exe", SetupEdition::Classic,
                           RealDisk()),
            10);
}
