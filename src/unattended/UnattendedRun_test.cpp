#include "UnattendedRun.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "MemoryRegistry.h"
#include "MemorySetupView.h"
#include "ScriptedInteraction.h"
#include "SimulatedIde.h"
#include "TestSupport.h"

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
    EXPECT_EQ(DefaultLogPath(dir / "Setup.exe"), std::string(temporary, length) + c.name);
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
                            dir / "Setup.exe");
  const UINT during = SetErrorMode(before);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(during & (SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX),
            UINT(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
}
