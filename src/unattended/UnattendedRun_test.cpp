#include "UnattendedRun.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "MemoryRegistry.h"
#include "MemorySetupView.h"
#include "ScriptedInteraction.h"
#include "SetupFixture.h"
#include "SimulatedIde.h"
#include "TestSupport.h"
#include "TextFile.h"

TEST(UnattendedRun, ExitCodeOfEachWayARunEnds) {
  MemoryRegistry registry;
  ScriptedInteraction ui;
  TRegistry settings(registry, ui, SetupEdition::Full);
  struct Case {
    RunOutcome outcome;
    std::vector<FailureKind> failures;
    ExitCode code;
  } cases[] = {
      {RunOutcome::Installed, {}, ExitCode::Done},
      {RunOutcome::Removed, {}, ExitCode::Done},
      {RunOutcome::Declined, {}, ExitCode::Done},
      {RunOutcome::SettingsUnreadable, {}, ExitCode::SettingsFileUnreadable},
      {RunOutcome::LicenseNotAccepted, {}, ExitCode::LicenseNotAccepted},
      {RunOutcome::IdeUnknown, {}, ExitCode::IdeNotFound},
      {RunOutcome::IdeRunning, {}, ExitCode::IdeRunning},
      {RunOutcome::NothingToRemove, {}, ExitCode::NothingToRemove},
      {RunOutcome::Installed, {FailureKind::Registration}, ExitCode::RegistrationFailed},
      {RunOutcome::Removed, {FailureKind::Files}, ExitCode::FilesIncomplete},
      // Files the user lacks weigh more than an entry they can make by hand.
      {RunOutcome::Installed, {FailureKind::Registration, FailureKind::Files}, ExitCode::FilesIncomplete},
      {RunOutcome::Installed, {FailureKind::AddOn}, ExitCode::AddOnFailed},
      // The installation's own failures weigh more than the add-on's, which runs after it.
      {RunOutcome::Installed, {FailureKind::AddOn, FailureKind::Registration}, ExitCode::RegistrationFailed},
  };
  for (const Case& c : cases) {
    RunState run(settings, SetupEdition::Full, RealDisk());
    for (FailureKind kind : c.failures) run.Fail("failed", 5, kind);
    EXPECT_EQ(ExitCodeOf(c.outcome, run), c.code) << static_cast<int>(c.outcome) << " with " << c.failures.size();
  }
}

// What the answers leave out stays as the page shows it; a category the medium lacks stays off.
TEST(UnattendedRun, AnswersChangeOnlyWhatTheyNameOnThePage) {
  MemorySetupView view;
  for (const CategoryInfo& info : kCategories) {
    view.SetCategoryEnabled(info.category, info.category != Category::Demo);
    view.SetChecked(info.category, info.category != Category::Demo);
    view.SetPathText(info.category, "$(DELPHI)\\Norvik");
  }
  view.SetPaletteEnabled(true);
  view.SetPaletteText("Norvik");
  Answers answers;
  std::string error;
  ASSERT_TRUE(ParseAnswers("[Source]\r\nInstall=no\r\n[Units]\r\nFolder=C:\\Comps\\Units\r\n"
                           "[Demos]\r\nInstall=yes\r\n[Setup]\r\nPalette=Grids\r\n",
                           "answers.ini", &answers, &error))
      << error;
  std::vector<std::string> lines;
  ApplyAnswers(answers, view, [&](const std::string& line) { lines.push_back(line); });

  EXPECT_FALSE(view.Checked(Category::Source));
  EXPECT_EQ(view.PathText(Category::Source), "$(DELPHI)\\Norvik");
  EXPECT_TRUE(view.Checked(Category::Unit));
  EXPECT_EQ(view.PathText(Category::Unit), "C:\\Comps\\Units");
  EXPECT_FALSE(view.Checked(Category::Demo));
  EXPECT_TRUE(view.Checked(Category::Help));
  EXPECT_EQ(view.PaletteText(), "Grids");
  EXPECT_EQ(lines, std::vector<std::string>{"Answer ignored: the medium holds no Demos files."});

  // Saved again, the page's choices read back to the same page.
  Answers saved = AnswersOf(view);
  EXPECT_FALSE(saved.categories[static_cast<size_t>(Category::Demo)].install.has_value());
  MemorySetupView again;
  for (const CategoryInfo& info : kCategories) again.SetCategoryEnabled(info.category, true);
  again.SetPaletteEnabled(true);
  ASSERT_TRUE(ParseAnswers(FormatAnswers(saved), "saved.ini", &answers, &error)) << error;
  ApplyAnswers(answers, again, [](const std::string&) {});
  for (const CategoryInfo& info : kCategories) {
    if (info.category == Category::Demo) continue;
    EXPECT_EQ(again.Checked(info.category), view.Checked(info.category)) << info.checkName;
    EXPECT_EQ(again.PathText(info.category), view.PathText(info.category)) << info.checkName;
  }
  EXPECT_EQ(again.PaletteText(), "Grids");
}

// A release from 2009 on takes the page from its packages: an answered page is ignored, and the
// run's log says why.
TEST(UnattendedRun, APalettePageAnswerIsIgnoredForTheLaterReleases) {
  MemorySetupView view;
  view.SetPaletteText(kPaletteFromPackage);
  view.SetPaletteEnabled(false);
  Answers answers;
  std::string error;
  ASSERT_TRUE(ParseAnswers("[Setup]\r\nPalette=Grids\r\n", "answers.ini", &answers, &error)) << error;
  std::vector<std::string> lines;
  ApplyAnswers(answers, view, [&](const std::string& line) { lines.push_back(line); });
  EXPECT_EQ(view.PaletteText(), kPaletteFromPackage);
  EXPECT_EQ(lines, std::vector<std::string>{
                       "Answer ignored: this IDE takes no palette page; each package places its own components."});
}

// The answers file holds folders as the page shows them; only the IDE can say whether a macro
// in one names a folder on this machine.
TEST(UnattendedRun, AnsweredFoldersMustResolveOnThisIde) {
  TempDir dir;
  MemoryRegistry registry;
  ScriptedInteraction ui;
  Delphi7(dir.path()).Build(registry);
  TComponentInstall ide(registry, ui, SetupEdition::Full, "Delphi", 7, RealDisk());
  struct Case {
    const char* folder;
    std::string problem;
  } cases[] = {
      {"$(DELPHI)\\Norvik", ""},
      {"$(DELPHI)", ""},
      {"D:\\Comps", ""},
      {"$(SETUPTESTNOSUCHMACRO)\\Norvik",
       "Answers: Folder in [Source] \"$(SETUPTESTNOSUCHMACRO)\\Norvik\" holds a macro that Delphi does not know"},
  };
  for (const Case& c : cases) {
    Answers answers;
    answers.categories[static_cast<size_t>(Category::Source)].folder = c.folder;
    EXPECT_EQ(AnsweredFolderProblem(answers, ide), c.problem) << c.folder;
  }
}

// The product's name comes from the settings file: in the default log's name, what a file name
// cannot hold is replaced, so the log lies in the temporary folder itself whatever it says.
TEST(UnattendedRun, TheDefaultLogIsNamedSafelyInTheTemporaryFolder) {
  TempDir dir;
  char temporary[MAX_PATH + 1] = {};
  DWORD length = GetTempPathA(MAX_PATH + 1, temporary);
  ASSERT_GT(length, 0u);
  struct Case {
    const char* component;
    std::string name;
  } cases[] = {
      {"Norvik", "Norvik Setup.log"},
      {"..\\..\\Windows\\win", ".._.._Windows_win Setup.log"},
      {"C:\\Logs\\x", "C__Logs_x Setup.log"},
      {"a/b:c*d?e\"f<g>h|i\tj", "a_b_c_d_e_f_g_h_i_j Setup.log"},
      {"", "Setup.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    ASSERT_TRUE(WriteTextFile(dir / "Setup.ini", std::string("Component=") + c.component + "\r\nLanguage=Delphi 7\r\n"));
    EXPECT_EQ(DefaultLogPath(MediumBeside(dir / "Setup.exe")), std::string(temporary, length) + c.name);
  }
}

// No system box for a drive without its medium: nobody is there to answer it.
TEST(UnattendedRun, ASilentRunAsksTheSystemForNoErrorBoxes) {
  TempDir dir;
  MemoryRegistry registry;
  ScriptedInteraction desktop;
  const std::vector<std::string> arguments = {"/Silent", "/?", "/Log=" + (dir / "run.log")};
  const UINT before = SetErrorMode(0);
  int code = RunWithoutPage(ParseCommandLine(arguments), arguments, registry, desktop, SetupEdition::Full,
                            RunOrigin::Beside(dir / "Setup.exe"));
  const UINT during = SetErrorMode(before);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(during & (SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX),
            UINT(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
}

namespace {

// A silent run of the sample medium into a simulated Delphi 7, its folders below target.
class SilentRunLog : public SetupFixture {
 protected:
  // Runs Setup.exe silently with the arguments; the lines of its /Log file without their time
  // stamps.
  std::vector<std::string> RunLogged(const std::string& name, std::vector<std::string> arguments) {
    const std::string logFile = temp / (name + ".log");
    // A removal's "/Remove" comes first.
    for (const std::string& option : std::vector<std::string>{"/Silent", "/Log=" + logFile}) arguments.push_back(option);
    ScriptedInteraction desktop;
    RunWithoutPage(ParseCommandLine(arguments), arguments, registry, desktop, SetupEdition::Full,
                   RunOrigin::Beside(medium + "\\Setup.exe"));
    std::string text;
    EXPECT_TRUE(ReadWholeFile(logFile, &text, nullptr)) << logFile;
    std::vector<std::string> lines;
    for (const std::string& line : SplitLines(text))
      if (line.size() > 20) lines.push_back(line.substr(20));  // "2026-12-16 16:20:01 "
    return lines;
  }

  // Every category into its own folder below target\Deep, which is not there yet; the help into
  // the IDE's help folder, whose contents files the run edits.
  void WriteAnswers() {
    std::string text;
    for (const std::string section : kAnswerCategories)
      text += "[" + section + "]\r\nInstall=yes\r\nFolder=" +
              (section == "Help" ? std::string("$(DELPHI)\\Help") : target + "\\Deep\\" + section) + "\r\n";
    WriteTextFile(answers_, text);
  }

  std::string answers_ = temp / "answers.ini";
};

// The plan lines of a preview's log: "+ file PATH" and so on.
std::vector<std::string> PlanLines(const std::vector<std::string>& log) {
  std::vector<std::string> plan;
  for (const std::string& line : log)
    if (line.size() > 4 && line.compare(0, 2, "  ") == 0 && std::string("+~-").find(line[2]) != std::string::npos &&
        line[3] == ' ')
      plan.push_back(line.substr(2));
  return plan;
}

// The sentences of a run log that may say what a plan line says.
std::vector<std::string> SentencesFor(const std::string& planLine) {
  const char sign = planLine[0];
  const std::string rest = planLine.substr(2);
  auto after = [&](const char* kind) { return rest.compare(0, strlen(kind), kind) == 0 ? rest.substr(strlen(kind)) : ""; };
  if (!after("folder ").empty())
    return {(sign == '+' ? "Folder created: " : "Folder deleted: ") + after("folder ")};
  if (!after("file ").empty()) {
    std::string path = after("file ");
    path = path.substr(0, path.find(" ("));
    if (sign == '+') return {"File copied: " + path, "File created: " + path};
    if (sign == '~') return {"File copied: " + path, "File changed: " + path};
    return {"File deleted: " + path, "File moved to the recycle bin: " + path};
  }
  // A key deleted takes its values and subkeys along: the log names the key, or a key above it.
  auto deletedKeys = [](std::string key) {
    std::vector<std::string> sentences;
    for (; key.find('\\') != std::string::npos; key.erase(key.rfind('\\')))
      sentences.push_back("Registry key deleted: " + key);
    return sentences;
  };
  if (!after("key ").empty())
    return sign == '+' ? std::vector<std::string>{"Registry key created: " + after("key ")} : deletedKeys(after("key "));
  // "+ value [KEY] NAME = NEW (was OLD)": the log writes the key and the name in quotes.
  const std::string value = after("value [");
  const size_t close = value.find("] ");
  std::string name = value.substr(close + 2);
  for (const char* end : {" = ", " (was "}) name = name.substr(0, name.find(end));
  const std::string key = value.substr(0, close);
  const std::string quoted = key + " \"" + (name == "@" ? "(Default)" : name) + "\"";
  if (sign != '-') return {"Registry value set: " + quoted};
  std::vector<std::string> sentences = deletedKeys(key);
  sentences.push_back("Registry value deleted: " + quoted);
  return sentences;
}

// Whether a line of log is the sentence, or the sentence followed by more ("... = NEW (was OLD)").
bool Says(const std::vector<std::string>& log, const std::string& sentence) {
  for (const std::string& line : log)
    if (SameTextAscii(line.substr(0, sentence.size()), sentence) &&
        (line.size() == sentence.size() || line[sentence.size()] == ' '))
      return true;
  return false;
}

}  // namespace

// Whatever a preview lists, the log of the same run then names, each in its own sentence and
// written as the plan writes it (a file below the IDE's root with one "\", not the doubled one of
// "$(DELPHI)\Help"): the folders and keys made on the way to the one asked for, and what a safe
// write clears away, included. Only the install log's own values are left to the install log.
TEST_F(SilentRunLog, NamesEveryChangeThePlanLists) {
  PrepareDelphi7Run();
  WriteAnswers();
  // What an earlier write of the IDE's help contents left when it was cut short.
  ASSERT_TRUE(WriteTextFile(ide.helpDir() + "d7.ohl" + kUnfinishedWriteSuffix, "half\r\n"));
  const std::string installLogKey = "HKEY_CURRENT_USER\\software\\Calderix\\Norvik\\Install\\Delphi7\\Log";
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"/AcceptLicense", "/Answers=" + answers_},
                                                    std::vector<std::string>{"/Remove"}}) {
    SCOPED_TRACE(arguments[0]);
    std::vector<std::string> preview = arguments;
    preview.push_back("/Preview");
    const std::string run = arguments[0].substr(1);
    const std::vector<std::string> plan = PlanLines(RunLogged(run + " preview", preview));
    const std::vector<std::string> log = RunLogged(run, arguments);
    EXPECT_GT(plan.size(), 20u);
    for (const std::string& line : plan) {
      if (UpperAscii(line).find(UpperAscii(installLogKey)) != std::string::npos) continue;
      const std::vector<std::string> sentences = SentencesFor(line);
      EXPECT_TRUE(std::any_of(sentences.begin(), sentences.end(),
                              [&](const std::string& sentence) { return Says(log, sentence); }))
          << line;
    }
  }
}
