// Installations killed part way, then removed: the child program installs in a process of its
// own and ends itself right before its n-th registry write, for points spread over the whole
// run (the removal at its start, the copy, the path entries, the registration, the log counts),
// and at timed points that may fall inside a file copy. After each, a removal must leave the
// IDE's keys and the folders as a whole installation followed by a removal leaves them:
// nothing of the IDE's own lost, nothing of the installation left.

#include <gtest/gtest.h>
#include <windows.h>

#include <sstream>

#include "MainUnit.h"
#include "MemorySetupView.h"
#include "RunWorld.h"
#include "ScriptedInteraction.h"
#include "SimulatedIde.h"
#include "TestSupport.h"
#include "Win32Registry.h"

namespace {

constexpr size_t kBigFileSize = 16 << 20;
constexpr long kMostWritePoints = 200;
constexpr int kTimedPoints = 9;

class Interruptions : public RealRunFixture {
 protected:
  void SetUp() override {
    RedirectRunKeys(registry, scratch.path());
    FillRunMedium(medium, kBigFileSize);
  }

  // The IDE as freshly installed, no trace of the product.
  void ResetWorld() {
    real.DeleteTree(RegRoot::CurrentUser, scratch.path());
    real.CreateKey(RegRoot::CurrentUser, scratch.path(), RegAccess::All);
    RemoveTree(world);
    ide.Build(registry);
  }

  Snapshot Take() {
    Snapshot snapshot;
    for (const char* key : {"\\CU\\Borland", "\\LM\\Borland", "\\CU\\Uninstall", "\\LM\\Uninstall"})
      AddRegistrySnapshot(real, RegRoot::CurrentUser, scratch.path() + key, &snapshot);
    AddFolderSnapshot(world, &snapshot);
    return snapshot;
  }

  // The child's exit code; its result file's text in result when it ran to its end.
  int RunChild(long killAtWrite, long killAfterMs, std::string* result = nullptr) {
    std::string resultFile = temp / "result.txt";
    DeleteFileA(resultFile.c_str());
    std::ostringstream line;
    line << "\"" << HostPath(INSTALL_CHILD_EXE) << "\" \"" << scratch.path() << "\" \"" << medium << "\" \""
         << target << "\" " << killAtWrite << " " << killAfterMs << " \"" << resultFile << "\"";
    int code = RunProcess(line.str());
    if (result) *result = ReadTextFile(resultFile);
    return code;
  }

  // "/Remove" as started from Add/Remove Programs, answered Yes.
  void Remove() {
    ScriptedInteraction ui;
    ui.QueueAnswers({MessageAnswer::Yes, MessageAnswer::Ok});  // the question, then the report
    MemorySetupView view;
    RunMode removal;
    removal.remove = true;
    TSetupForm form({registry, RealDisk(), ui}, view, SetupEdition::Full, medium + "\\Setup.exe", removal);
    form.FormCreate();
  }

  // What a removal after an interrupted run left wrong: values and files of the IDE that are
  // gone or changed, and anything that neither the fresh IDE nor a whole installation followed
  // by a removal holds. The help index (.gid) is the help system's own and is rebuilt by it.
  static std::vector<std::string> Differences(const Snapshot& fresh, const Snapshot& baseline, const Snapshot& after) {
    std::vector<std::string> differences;
    for (const auto& [key, value] : fresh) {
      if (key.size() > 4 && key.compare(key.size() - 4, 4, ".gid") == 0) continue;
      auto found = after.find(key);
      if (found == after.end()) differences.push_back("lost " + key);
      else if (found->second != value) differences.push_back("changed " + key + " = " + found->second.substr(0, 200));
    }
    for (const auto& [key, value] : after) {
      auto inFresh = fresh.find(key);
      auto inBaseline = baseline.find(key);
      if ((inFresh == fresh.end() || inFresh->second != value) && (inBaseline == baseline.end() || inBaseline->second != value))
        differences.push_back("left " + key + " = " + value.substr(0, 200));
    }
    return differences;
  }
};

TEST_F(Interruptions, ARemovalAfterAnInstallationKilledAtAnyPointLeavesNothingAndLosesNothing) {
  ResetWorld();
  const Snapshot fresh = Take();

  std::string result;
  ASSERT_EQ(RunChild(0, 0, &result), 0);
  ASSERT_NE(result.find("All files copied successfully"), std::string::npos) << result;
  const long writes = std::stol(result.substr(result.find("writes ") + 7));
  const long runMs = std::stol(result.substr(result.find("ms ") + 3));
  const Snapshot installed = Take();
  ASSERT_TRUE(installed.count(target + "\\Units\\PelmoraBig.obj"));
  ASSERT_TRUE(installed.count(scratch.path() + "\\CU\\Borland\\Delphi\\7.0\\Palette\\Norvik"));
  Remove();
  const Snapshot baseline = Take();
  ASSERT_EQ(Differences(fresh, baseline, baseline), std::vector<std::string>());
  ASSERT_GE(writes, 50);

  std::vector<long> points;
  long count = std::min(writes, kMostWritePoints);
  for (long k = 0; k < count; ++k) points.push_back(1 + k * (writes - 1) / (count - 1));
  std::cout << writes << " registry writes in a whole run of " << runMs << " ms; killing before " << points.size()
            << " of them and at " << kTimedPoints << " timed points\n";

  std::vector<std::string> failures;
  auto check = [&](const std::string& point) {
    Remove();
    for (const std::string& difference : Differences(fresh, baseline, Take()))
      failures.push_back(point + ": " + difference);
  };
  for (long point : points) {
    ResetWorld();
    int code = RunChild(point, 0);
    EXPECT_EQ(code, kKilledExitCode) << "write " << point;
    check("killed before write " + std::to_string(point));
  }
  for (int k = 1; k <= kTimedPoints; ++k) {
    long ms = std::max(1L, runMs * k / (kTimedPoints + 1));
    ResetWorld();
    int code = RunChild(0, ms);
    EXPECT_TRUE(code == kKilledExitCode || code == 0) << code;
    check("killed after " + std::to_string(ms) + " ms");
  }
  std::ostringstream text;
  for (size_t i = 0; i < failures.size() && i < 40; ++i) text << failures[i] << "\n";
  EXPECT_TRUE(failures.empty()) << failures.size() << " differences, the first ones:\n" << text.str();
}

}  // namespace
