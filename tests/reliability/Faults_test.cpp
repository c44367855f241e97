// Faults during the runs, each with its exact outcome: a target drive that fills during the
// copy, a read-only target file, a file held open by another program during removal, registry
// keys that refuse opening or writing; and runs repeated: two installations or two removals in
// a row lose nothing and double nothing.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "RunWorld.h"
#include "SetupFixture.h"
#include "UniqueHandle.h"
#include "Win32Registry.h"

namespace {

const char kLog[] = "software\\Calderix\\Norvik\\Install\\Delphi7\\Log";
const char kUninstall[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

class Faults : public SetupFixture {
 protected:
  void SetUp() override { PrepareDelphi7Run(); }

  void Install() { StartWithTargets()->OKBtnClick(); }
  void Remove() {
    ui.QueueAnswers({MessageAnswer::Yes, MessageAnswer::Ok});  // the question, then the report
    MakeForm(Removing())->FormCreate();
  }

  // The IDE's keys and files and everything below the target.
  Snapshot Take() {
    Snapshot snapshot;
    AddRegistrySnapshot(registry, RegRoot::CurrentUser, ide.baseKey(), &snapshot);
    AddRegistrySnapshot(registry, RegRoot::LocalMachine, kUninstall, &snapshot);
    AddFolderSnapshot(ide.rootDir.substr(0, ide.rootDir.size() - 1), &snapshot);
    AddFolderSnapshot(target, &snapshot);
    return snapshot;
  }

  std::vector<std::string> LogItems(const std::string& prefix) {
    std::vector<std::string> items;
    for (int i = 1; i <= LogCount(prefix + "Count"); ++i) items.push_back(Log(prefix + std::to_string(i)));
    return items;
  }
};

TEST_F(Faults, AReadOnlyTargetFileStopsTheCopyAndIsLeftAsItWas) {
  std::string locked = target + "\\Units\\PelmoraGrid.dcu";
  ASSERT_TRUE(WriteTextFile(locked, "the user's own"));
  ASSERT_TRUE(SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY));
  Install();
  EXPECT_NE(view->FinishText().find("Not all files copied !!"), std::string::npos);
  std::vector<std::string> files = LogItems("File");
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(files.back(), locked);  // the failed copy is the last one logged
  EXPECT_EQ(ReadTextFile(locked), "the user's own");

  Remove();
  EXPECT_EQ(ReadTextFile(locked), "the user's own");  // a read-only file is never deleted
  for (const std::string& file : files)
    if (file != locked) {
      EXPECT_FALSE(FileExists(file)) << file;
    }
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The run keeps what it could not do, with the system's reason, for the finish page.
TEST_F(Faults, AFileThatRemovalKeepsIsAFailureWithTheSystemsErrorCode) {
  Install();
  std::string held = target + "\\Demos\\Grid\\GridDemo.dpr";
  UniqueFile handle(CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(handle);
  ui.QueueAnswers({MessageAnswer::Yes, MessageAnswer::Ok});  // the question, then the report of what stayed
  auto form = MakeForm(Removing());
  form->FormCreate();
  ASSERT_EQ(form->Run.Failures.size(), 1u);
  EXPECT_EQ(form->Run.Failures[0].what, "The file " + held + " could not be removed");
  EXPECT_EQ(form->Run.Failures[0].systemError, static_cast<uint32_t>(ERROR_SHARING_VIOLATION));
  handle.reset();
  Remove();
  EXPECT_FALSE(FileExists(held));
}

TEST_F(Faults, AFileHeldOpenDuringRemovalStaysAndTheNextRemovalTakesIt) {
  Install();
  std::vector<std::string> files = LogItems("File");
  std::string held = target + "\\Demos\\Grid\\GridDemo.dpr";
  UniqueFile handle(CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(handle);
  Remove();
  // It stays, and everything else goes: files, IDE entries, the uninstall entry.
  EXPECT_TRUE(FileExists(held));
  for (const std::string& file : files)
    if (file != held) {
      EXPECT_FALSE(FileExists(file)) << file;
    }
  EXPECT_FALSE(DirectoryExists(target + "\\Units"));
  EXPECT_EQ(Library("Search Path").find(target), std::string::npos);
  EXPECT_EQ(Value(RegRoot::CurrentUser, ide.baseKey() + "\\Palette", "Norvik"), "");
  EXPECT_FALSE(registry.OpenKey(RegRoot::LocalMachine, std::string(kUninstall) + "\\Norvik for Delphi 7", RegAccess::Read));
  // What it keeps is logged again: the file and its folders, parents first.
  EXPECT_EQ(LogItems("KeptFile"), std::vector<std::string>{held});
  EXPECT_EQ(LogItems("KeptDir"), (std::vector<std::string>{target + "\\Demos", target + "\\Demos\\Grid"}));
  EXPECT_EQ(LogCount("FileCount"), -1);

  // Still held at an installation's removal: kept across the installation too.
  Install();
  EXPECT_EQ(LogItems("KeptFile"), std::vector<std::string>{held});
  handle.reset();
  Remove();
  EXPECT_FALSE(FileExists(held));
  EXPECT_FALSE(DirectoryExists(target + "\\Demos"));
  EXPECT_EQ(LogCount("KeptFileCount"), -1);
}

// The same with the demo folder there before the first installation: kept through both
// removals as the user's, while its subfolder, the installation's, goes at the end.
TEST_F(Faults, AFolderThatWasThereBeforeStaysThatWayWhileAFileBelowItIsKept) {
  ASSERT_TRUE(ForceDirectories(target + "\\Demos"));
  Install();
  std::string held = target + "\\Demos\\Grid\\GridDemo.dpr";
  UniqueFile handle(CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(handle);
  Remove();
  EXPECT_EQ(LogItems("ExistingDir"), std::vector<std::string>{target + "\\Demos"});
  Install();
  Install();
  std::vector<std::string> existing = LogItems("ExistingDir");
  EXPECT_EQ(std::count(existing.begin(), existing.end(), target + "\\Demos"), 1);
  EXPECT_EQ(std::count(existing.begin(), existing.end(), target + "\\Demos\\Grid"), 0);
  handle.reset();
  Remove();
  EXPECT_FALSE(FileExists(held));
  EXPECT_FALSE(DirectoryExists(target + "\\Demos\\Grid"));
  EXPECT_TRUE(DirectoryExists(target + "\\Demos"));
}

TEST_F(Faults, RefusedKeysAreReportedAndTheRunGoesOn) {
  struct Case {
    const char* what;
    RegRoot root;
    std::string key;
    unsigned refusal;
    std::vector<std::string> messages;  // the first ones shown, in order
  } cases[] = {
      {"install log refuses opening", RegRoot::CurrentUser, kLog, MemoryRegistry::kRefuseOpen,
       {"Open section Dir1 failed, retrying", "Open section Dir1 failed again", "Open section File1 failed, retrying"}},
      {"install log refuses writing", RegRoot::CurrentUser, kLog, MemoryRegistry::kRefuseWrite,
       {"Open section Dir1 failed, retrying", "Open section Dir1 failed again"}},
      {"palette refuses writing", RegRoot::CurrentUser, ide.baseKey() + "\\Palette", MemoryRegistry::kRefuseWrite, {}},
      {"library refuses writing", RegRoot::CurrentUser, ide.baseKey() + "\\Library", MemoryRegistry::kRefuseWrite, {}},
      {"known packages refuse opening", RegRoot::CurrentUser, ide.baseKey() + "\\Known Packages", MemoryRegistry::kRefuseOpen, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    registry.DeleteTree(RegRoot::CurrentUser, "software\\Calderix");
    RemoveTree(target);
    ui = ScriptedInteraction();
    ui.AnswerEveryFurtherBoxWith(MessageAnswer::Ok);  // a report for every refused write
    Snapshot before = Take();
    registry.Refuse(c.root, c.key, c.refusal);
    Install();
    // The copy is not held up by the registry.
    EXPECT_NE(view->FinishText().find("All files copied successfully"), std::string::npos) << view->FinishText();
    EXPECT_TRUE(FileExists(target + "\\Units\\PelmoraGrid.dcu"));
    std::vector<std::string> shown;
    for (const auto& message : ui.messages()) shown.push_back(message.text);
    shown.resize(std::min(shown.size(), c.messages.size()));
    EXPECT_EQ(shown, c.messages);
    registry.Refuse(c.root, c.key, 0);
    if (c.key != kLog) {
      // Nothing of the refused IDE key changed.
      Snapshot after = Take();
      for (const auto& [key, value] : before)
        if (key.rfind(c.key, 0) == 0) {
          EXPECT_EQ(after[key], value) << key;
        }
    }
    Remove();
  }
}

TEST_F(Faults, TwoInstallationsInARowDoubleNothingAndTwoRemovalsLoseNothing) {
  Snapshot fresh = Take();
  Install();
  Snapshot once = Take();
  std::vector<std::string> filesOnce = LogItems("File");
  Install();
  EXPECT_EQ(Take(), once);  // the same lists, the same files
  EXPECT_EQ(LogItems("File"), filesOnce);
  EXPECT_EQ(LogCount("DirCount"), 8);  // the IDE's own Help folder among them, marked as there before
  EXPECT_EQ(LogCount("ComponentCount"), 1);

  Remove();
  Snapshot removed = Take();
  Remove();
  EXPECT_EQ(Take(), removed);
  for (const auto& [key, value] : fresh)
    if (key.find(".gid") == std::string::npos) {
      EXPECT_EQ(removed[key], value) << key;
    }
}

// The target drive fills during the copy. The child installs with its file size limit set
// (RLIMIT_FSIZE through the shell that starts it): Wine then ends the write that crosses the
// limit short and fails the next one, as a full drive does (a full tmpfs gives ERROR_DISK_FULL,
// the limit ERROR_GEN_FAILURE; the copy treats both alike). Mounting a small drive needs root.
class FullDisk : public RealRunFixture {
 protected:
  void SetUp() override {
    RedirectRunKeys(registry, scratch.path());
    FillRunMedium(medium, 4 << 20);
    ide.Build(registry);
  }
};

TEST_F(FullDisk, NotAllFilesCopiedAndThePartlyWrittenFileLoggedAndRemoved) {
  // Wine starts a Unix program without waiting for it: the script leaves the child's exit code
  // in a file when it is done.
  std::string script = std::string(BINARY_DIR) + "/fulldisk.sh";
  std::string done = std::string(BINARY_DIR) + "/fulldisk.done";
  std::string resultFile = temp / "result.txt";
  DeleteFileA(HostPath(done).c_str());
  {
    std::ofstream out(HostPath(script), std::ios::binary | std::ios::trunc);
    out << "ulimit -f 2048\ntrap '' XFSZ\nwine '" << HostPath(INSTALL_CHILD_EXE) << "' '" << scratch.path() << "' '"
        << medium << "' '" << target << "' 0 0 '" << resultFile << "'\necho $? >'" << done << ".part'\nmv '" << done
        << ".part' '" << done << "'\n";
  }
  ASSERT_NE(RunProcess("/bin/sh " + script), -1);
  for (int waited = 0; !FileExists(HostPath(done)) && waited < 120000; waited += 50) Sleep(50);
  ASSERT_EQ(ReadTextFile(HostPath(done)), "0\n");
  std::string result = ReadTextFile(resultFile);
  EXPECT_NE(result.find("Not all files copied !!"), std::string::npos) << result;

  auto log = real.OpenKey(RegRoot::CurrentUser, scratch.path() + "\\CU\\Calderix\\Norvik\\Install\\Delphi7\\Log", RegAccess::Read);
  ASSERT_TRUE(log);
  RegValue count;
  ASSERT_EQ(log->QueryValue("FileCount", &count), RegStatus::Ok);
  uint32_t files = count.data[0] | count.data[1] << 8;
  std::vector<std::string> logged;
  for (uint32_t i = 1; i <= files; ++i) {
    RegValue item;
    log->QueryValue("File" + std::to_string(i), &item);
    logged.push_back(ValueAsAnsi(item));
  }
  ASSERT_FALSE(logged.empty());
  // The copy stopped at the big file: it is the last one logged, and no partly written copy
  // is left of it.
  EXPECT_EQ(logged.back(), target + "\\Units\\PelmoraBig.obj");
  EXPECT_FALSE(FileExists(logged.back()));
  log.reset();

  ScriptedInteraction ui;
  ui.QueueAnswers({MessageAnswer::Yes, MessageAnswer::Ok});  // the question, then the report
  MemorySetupView view;
  TSetupForm({registry, RealDisk(), ui}, view, SetupEdition::Full, medium + "\\Setup.exe", Removing()).FormCreate();
  for (const std::string& file : logged) EXPECT_FALSE(FileExists(file)) << file;
  EXPECT_FALSE(DirectoryExists(target + "\\Units"));
}

}  // namespace
