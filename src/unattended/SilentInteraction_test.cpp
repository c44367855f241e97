/*
 * Checks SilentInteraction against a ScriptedInteraction desktop. Its log lines are gathered in a
 * vector, so a test can compare both the lines written and the calls the desktop recorded.
 */
#include "SilentInteraction.h"

#include <gtest/gtest.h>

#include "ScriptedInteraction.h"

namespace {

// Members are built in declaration order, so desktop and lines exist before ui takes a reference
// to the one and a lambda that fills the other. Moving ui above them would give it unbuilt
// members.
struct SilentRun {
  ScriptedInteraction desktop;
  std::vector<std::string> lines;
  SilentInteraction ui;
  explicit SilentRun(bool licenseAccepted)
      : ui(desktop, [this](const std::string& line) { lines.push_back(line); }, licenseAccepted) {}
};

}  // namespace

// Every box is a log line and gets the button a person would find focused; nothing reaches the
// desktop but the window search.
TEST(SilentInteraction, BoxesBecomeLinesAnsweredWithTheirDefault) {
  SilentRun run(true);
  run.desktop.AddWindow("Delphi 7");
  EXPECT_EQ(run.ui.ShowMessage("Note", "Delphi is running.", MessageIcon::Warning, MessageButtons::YesNo),
            MessageAnswer::Yes);
  EXPECT_EQ(run.ui.ShowMessage("Setup", "Installation successful", MessageIcon::Information, MessageButtons::Ok),
            MessageAnswer::Ok);
  // OkCancel is answered OK, as every box but YesNo is. It still gets an Answered line because it
  // offers a choice.
  EXPECT_EQ(run.ui.ShowMessage("Setup", "Go on?", MessageIcon::Information, MessageButtons::OkCancel),
            MessageAnswer::Ok);
  EXPECT_EQ(run.ui.ChooseFolder("C:\\"), std::nullopt);
  run.ui.StartProgram("C:\\Windows\\notepad.exe", "C:\\Comps\\Readme.txt");
  EXPECT_TRUE(run.ui.TopLevelWindowExists("Delphi 7"));
  EXPECT_FALSE(run.ui.TopLevelWindowExists("Delphi 5"));
  EXPECT_EQ(run.lines, (std::vector<std::string>{
                           "Message \"Note\": Delphi is running.\r\nAnswered: Yes",
                           "Message \"Setup\": Installation successful",
                           "Message \"Setup\": Go on?\r\nAnswered: OK",
                           "Not started in a silent run: C:\\Windows\\notepad.exe C:\\Comps\\Readme.txt",
                       }));
  // Only the two searches reach the desktop. The boxes, the folder chooser and the program start
  // leave no call there.
  EXPECT_EQ(run.desktop.calls(), (std::vector<std::string>{"find window Delphi 7", "find window Delphi 5"}));
}

TEST(SilentInteraction, TheLicenceIsAcceptedOnlyByTheCommandLine) {
  for (bool accepted : {true, false}) {
    SilentRun run(accepted);
    // The licence text plays no part: only the flag given to SilentRun decides, and one log line
    // says which way.
    EXPECT_EQ(run.ui.ShowLicense("{\\rtf1 Terms}"), accepted);
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_NE(run.lines[0].find(accepted ? "accepted by /AcceptLicense" : "needs /AcceptLicense"), std::string::npos)
        << run.lines[0];
    EXPECT_TRUE(run.desktop.calls().empty());
  }
}
