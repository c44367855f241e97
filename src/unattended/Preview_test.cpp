#include "Preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "ChangeText.h"
#include "OverlayRegistry.h"
#include "PackedFile.h"
#include "PreviewDisk.h"
#include "SetupFixture.h"
#include "TextFile.h"

namespace {

using Lines = std::vector<std::string>;

// Everything a run can change, one entry each: "key K", "value [K] name", "folder P", "file P",
// by that text in upper case, with what the entry holds.
using Snapshot = std::map<std::string, std::pair<std::string, std::string>>;

void TakeKeys(Registry& registry, RegRoot root, const std::string& path, Snapshot* snapshot) {
  std::unique_ptr<RegKey> key = registry.OpenKey(root, path, RegAccess::Read);
  if (!key) return;
  const std::string name = KeyName(root, path);
  if (!path.empty()) (*snapshot)[UpperAscii("key " + name)] = {"key " + name, ""};
  std::string valueName;
  RegValue value;
  for (uint32_t i = 0; key->EnumValue(i, &valueName, &value) == RegStatus::Ok; ++i) {
    const std::string id = "value [" + name + "] " + (valueName.empty() ? "@" : valueName);
    (*snapshot)[UpperAscii(id)] = {id, ValueText(value)};
  }
  std::vector<std::string> subkeys;
  key->SubKeyNames(&subkeys);
  for (const std::string& subkey : subkeys) TakeKeys(registry, root, path.empty() ? subkey : path + "\\" + subkey, snapshot);
}

void TakeFiles(const std::string& folder, Snapshot* snapshot) {
  for (const std::string& name : FolderNames(folder)) {
    const std::string path = folder + "\\" + name;
    if (DirectoryExists(path)) {
      (*snapshot)[UpperAscii("folder " + path)] = {"folder " + path, ""};
      TakeFiles(path, snapshot);
      continue;
    }
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    std::string content;
    ReadWholeFile(path, &content, nullptr);
    (*snapshot)[UpperAscii("file " + path)] = {
        "file " + path, std::to_string(data.ftLastWriteTime.dwHighDateTime) + ":" +
                            std::to_string(data.ftLastWriteTime.dwLowDateTime) + ":" + content};
  }
}

// What changed between two snapshots, in the plan's form without values: "+ file P", "~ value [K] N".
Lines Difference(const Snapshot& before, const Snapshot& after) {
  Lines lines;
  for (const auto& [id, entry] : before) {
    auto now = after.find(id);
    if (now == after.end())
      lines.push_back("- " + entry.first);
    else if (now->second.second != entry.second)
      lines.push_back("~ " + entry.first);
  }
  for (const auto& [id, entry] : after)
    if (!before.count(id)) lines.push_back("+ " + entry.first);
  for (std::string& line : lines) line = UpperAscii(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A plan line cut to what Difference shows: no new value, no old one, no note.
std::string Comparable(std::string line) {
  for (const char* end : {" = ", " (was ", " (the "}) {
    size_t at = line.find(end);
    if (at != std::string::npos) line.erase(at);
  }
  return UpperAscii(line);
}

class PreviewRuns : public SetupFixture {
 protected:

  Snapshot Take() {
    Snapshot snapshot;
    TakeKeys(registry, RegRoot::CurrentUser, "", &snapshot);
    TakeKeys(registry, RegRoot::LocalMachine, "", &snapshot);
    TakeFiles(temp.path(), &snapshot);
    return snapshot;
  }

  // Runs the page's "Install" (or, with /Remove, the removal) on registry and disk, the page's
  // folders pointed into the temporary folder.
  void Run(Registry& on, Disk& disk, const std::vector<std::string>& arguments) {
    ui = ScriptedInteraction();
    if (!arguments.empty()) ui.QueueAnswers({MessageAnswer::Yes, MessageAnswer::Ok});
    view = std::make_unique<MemorySetupView>();
    RunMode mode;
    mode.remove = !arguments.empty();
    mode.packedFrom = packedFrom;
    TSetupForm form({on, disk, ui}, *view, SetupEdition::Full, medium + "\\Setup.exe", mode);
    if (!form.FormCreate()) return;
    for (const CategoryInfo& info : kCategories) view->SetPathText(info.category, target + "\\" + info.sourceFolder);
    if (!ide.later()) {
      view->SetPathText(Category::Help, "$(DELPHI)\\Help");
      view->SetPaletteText("Norvik");
    }
    ASSERT_TRUE(form.Install());
  }

  // The plan of the run, in Difference's form; the disk and registry must be as they were.
  Lines Preview(const std::vector<std::string>& arguments = {}) {
    const Snapshot before = Take();
    OverlayRegistry overlay(registry);
    PreviewDisk disk;
    Run(overlay, disk, arguments);
    Lines lines;
    for (const Change& change : disk.Changes()) lines.push_back(Comparable(PlanLine(change)));
    for (const Change& change : RegistryChanges(overlay, registry)) lines.push_back(Comparable(PlanLine(change)));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(Difference(before, Take()), Lines{}) << "the preview changed something";
    return lines;
  }

  // The real run's changes, in Difference's form.
  Lines RealRun(const std::vector<std::string>& arguments = {}) {
    const Snapshot before = Take();
    Run(registry, RealDisk(), arguments);
    return Difference(before, Take());
  }

  // The packed download the runs are started from; none when empty.
  std::string packedFrom;
};

// The preview lists exactly what the same run then changes, line for line, and changes nothing
// itself: a first installation, a second one over an edited source, and the removal.
TEST_F(PreviewRuns, ThePlanIsWhatTheRunThenChanges) {
  PrepareDelphi7Run();
  Lines plan = Preview();
  Lines real = RealRun();
  EXPECT_GT(real.size(), 30u);
  EXPECT_EQ(plan, real) << "first installation";
  EXPECT_NE(std::find(plan.begin(), plan.end(), UpperAscii("+ file " + target + "\\Units\\PelmoraGrid.dcu")), plan.end());

  WriteTextFile(target + "\\Source\\PelmoraGrid.pas", "edited by the user\r\n");
  SetLocalWriteTime(target + "\\Source\\PelmoraGrid.pas", 2024, 5, 14, 12, 30, 0);
  plan = Preview();
  real = RealRun();
  EXPECT_EQ(plan, real) << "second installation over an edited source";
  EXPECT_NE(std::find(plan.begin(), plan.end(), UpperAscii("~ file " + target + "\\Source\\PelmoraGrid.pas")), plan.end());

  plan = Preview({"/Remove"});
  real = RealRun({"/Remove"});
  EXPECT_GT(real.size(), 20u);
  EXPECT_EQ(plan, real) << "removal";
}

// Started from a packed download, the plan holds the removal program that the run keeps, as the
// real run then makes it.
TEST_F(PreviewRuns, ThePlanOfARunFromAPackedDownloadHoldsTheKeptRemovalProgram) {
  PrepareDelphi7Run();
  WriteTextFile(temp / "Program.exe", "MZ the program's own bytes....\r\n");
  packedFrom = temp / "Norvik Setup.exe";
  ASSERT_TRUE(PackMedium(temp / "Program.exe", medium, packedFrom).ok());
  Lines plan = Preview();
  Lines real = RealRun();
  EXPECT_EQ(plan, real);
  const std::string kept = target + "\\Units\\Uninstall Delphi7";
  for (const std::string& made : {"+ folder " + kept, "+ file " + kept + "\\Setup.exe", "+ file " + kept + "\\Setup.ini"}) {
    EXPECT_NE(std::find(real.begin(), real.end(), UpperAscii(made)), real.end()) << made;
    EXPECT_NE(std::find(plan.begin(), plan.end(), UpperAscii(made)), plan.end()) << made;
  }
  EXPECT_EQ(view->FinishText().find("could not be kept"), std::string::npos) << view->FinishText();
}

}  // namespace

// The same into 12 with the 64-bit IDE from a medium built per platform: each platform's folders
// and paths, both IDEs' package lists, the paths flag.
TEST_F(PreviewRuns, ThePlanIsWhatTheRunThenChangesInALaterIdePerPlatform) {
  PrepareLaterRun(Delphi12(temp.path(), true));
  FillPlatformMedium();
  Lines plan = Preview();
  Lines real = RealRun();
  EXPECT_EQ(plan, real) << "installation";
  for (const std::string& expected :
       {"+ file " + common + "\\Bpl\\Win64\\dclNorvik.bpl", "+ value [HKEY_CURRENT_USER\\" + ide.baseKey() +
                                                              "\\Known Packages x64] " + common + "\\Bpl\\Win64\\dclNorvik.bpl"})
    EXPECT_NE(std::find(plan.begin(), plan.end(), UpperAscii(expected)), plan.end()) << expected;
  plan = Preview({"/Remove"});
  real = RealRun({"/Remove"});
  EXPECT_EQ(plan, real) << "removal";
}

// Runtime packages left in a folder that the run makes go on the IDE's PATH override: the
// preview must see the packages in the folder that only its own disk holds.
TEST_F(PreviewRuns, ThePlanHoldsThePathOverrideForANewPackageFolder) {
  PrepareLaterRun(Delphi12(temp.path(), false));
  AddMediumFile("Package\\Norvik.bpl");
  AddMediumFile("Package\\dclNorvik.bpl");
  // No package output folder of the IDE's: the packages stay in the chosen folder.
  registry.OpenKey(RegRoot::CurrentUser, ide.baseKey() + "\\Library\\Win32", RegAccess::Write)
      ->SetValue("Package DPL Output", MakeAnsiString(temp / "NoSuchBpl"));
  Lines plan = Preview();
  Lines real = RealRun();
  EXPECT_EQ(plan, real);
  const std::string path = UpperAscii("+ value [HKEY_CURRENT_USER\\" + ide.baseKey() + "\\Environment Variables] PATH");
  EXPECT_NE(std::find(real.begin(), real.end(), path), real.end());
  EXPECT_NE(std::find(plan.begin(), plan.end(), path), plan.end());
}

// The preview disk answers later reads as the real disk would after the same steps, refuses
// what the real one refuses, and counts only net changes; the real disk never changes.
TEST(PreviewDisk, LaterReadsSeeTheChangesAndOnlyNetChangesAreListed) {
  TempDir temp;
  const std::string lib = temp / "Lib";
  ASSERT_TRUE(ForceDirectories(lib));
  ASSERT_TRUE(WriteTextFile(lib + "\\Old.dcu", "old"));
  ASSERT_TRUE(WriteTextFile(lib + "\\Locked.dcu", "locked"));
  SetFileAttributesA((lib + "\\Locked.dcu").c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(WriteTextFile(temp / "Grid.dcu", "new"));
  WIN32_FILE_ATTRIBUTE_DATA source = {};
  GetFileAttributesExA((temp / "Grid.dcu").c_str(), GetFileExInfoStandard, &source);

  PreviewDisk disk;
  EXPECT_TRUE(disk.MakeFolder(lib + "\\Sub"));
  EXPECT_FALSE(disk.MakeFolder(lib + "\\Sub"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(disk.MakeFolder(lib + "\\Missing\\Deeper"));
  EXPECT_EQ(disk.CopyFileIn(temp / "Grid.dcu", lib + "\\\\Sub\\Grid.dcu", source.dwFileAttributes, source.ftLastWriteTime),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(disk.CopyFileIn(temp / "Grid.dcu", lib + "\\Locked.dcu", source.dwFileAttributes, source.ftLastWriteTime),
            static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(disk.IsFile(lib + "\\Sub\\Grid.dcu"));
  EXPECT_EQ(disk.TimeOfDay(lib + "\\Sub\\Grid.dcu"), 0);  // the installed-file mark
  EXPECT_FALSE(disk.RemoveFolder(lib + "\\Sub"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  EXPECT_EQ(disk.FindFiles(lib + "\\Sub", "*.dcu"), Lines{lib + "\\Sub\\Grid.dcu"});

  EXPECT_TRUE(disk.RemoveFile(lib + "\\Old.dcu"));
  EXPECT_FALSE(disk.IsFile(lib + "\\Old.dcu"));
  EXPECT_EQ(disk.FindFiles(lib, "*.dcu"), Lines{lib + "\\Locked.dcu"});
  EXPECT_FALSE(disk.RemoveFile(lib + "\\Locked.dcu"));
  std::string text;
  EXPECT_FALSE(disk.ReadText(lib + "\\Old.dcu", &text));
  EXPECT_TRUE(disk.WriteText(lib + "\\Notes.txt", "planned"));
  EXPECT_TRUE(disk.ReadText(lib + "\\Notes.txt", &text));
  EXPECT_EQ(text, "planned");
  const std::string program = "MZ a program";
  MemorySource streamed(program);
  EXPECT_EQ(disk.CreateFileFrom(lib + "\\Setup.exe", streamed, FILE_ATTRIBUTE_ARCHIVE, source.ftLastWriteTime),
            static_cast<DWORD>(ERROR_SUCCESS));
  MemorySource again(program);
  EXPECT_EQ(disk.CreateFileFrom(lib + "\\Setup.exe", again, FILE_ATTRIBUTE_ARCHIVE, source.ftLastWriteTime),
            static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_TRUE(disk.ReadText(lib + "\\Setup.exe", &text));
  EXPECT_EQ(text, program);
  // Made and taken away again: no change.
  EXPECT_TRUE(disk.MakeFolder(lib + "\\Gone"));
  EXPECT_TRUE(disk.RemoveFolder(lib + "\\Gone"));

  Lines changes;
  for (const Change& change : disk.Changes()) changes.push_back(PlanLine(change));
  EXPECT_EQ(changes, (Lines{"+ file " + lib + "\\Notes.txt", "- file " + lib + "\\Old.dcu", "+ file " + lib + "\\Setup.exe",
                            "+ folder " + lib + "\\Sub", "+ file " + lib + "\\Sub\\Grid.dcu"}));
  EXPECT_FALSE(FileExists(lib + "\\Setup.exe"));
  EXPECT_TRUE(FileExists(lib + "\\Old.dcu"));
  EXPECT_FALSE(DirectoryExists(lib + "\\Sub"));
  EXPECT_FALSE(FileExists(lib + "\\Notes.txt"));
  SetFileAttributesA((lib + "\\Locked.dcu").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A value set back to what it held, or a key made and deleted again, is no change; a deleted key
// names itself and each value it held.
TEST(RegistryChanges, NetChangesWithWhatWasThereBefore) {
  MemoryRegistry base;
  base.CreateKey(RegRoot::CurrentUser, "Software\\Ide\\Library", RegAccess::All)
      ->SetValue("Search Path", MakeAnsiString("C:\\Lib"));
  base.CreateKey(RegRoot::CurrentUser, "Software\\Ide\\Old", RegAccess::All)->SetValue("", MakeDword(7));
  OverlayRegistry overlay(base);
  auto library = overlay.OpenKey(RegRoot::CurrentUser, "Software\\Ide\\Library", RegAccess::All);
  library->SetValue("Search Path", MakeAnsiString("C:\\Lib;C:\\Grid"));
  library->SetValue("Browsing Path", MakeAnsiString("C:\\Src"));
  library->SetValue("Browsing Path", MakeAnsiString("C:\\Src2"));
  overlay.CreateKey(RegRoot::CurrentUser, "Software\\Ide\\Temp", RegAccess::All)->SetValue("x", MakeDword(1));
  overlay.DeleteTree(RegRoot::CurrentUser, "Software\\Ide\\Temp");
  overlay.DeleteTree(RegRoot::CurrentUser, "Software\\Ide\\Old");
  overlay.CreateKey(RegRoot::CurrentUser, "Software\\Vendor\\Grid", RegAccess::All)->SetValue("Dir1", MakeAnsiString("C:\\Grid"));
  auto undo = overlay.CreateKey(RegRoot::CurrentUser, "Software\\Ide\\Library", RegAccess::All);

  Lines lines;
  for (const Change& change : RegistryChanges(overlay, base)) lines.push_back(PlanLine(change));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (Lines{
                       "+ key HKEY_CURRENT_USER\\Software\\Vendor",
                       "+ key HKEY_CURRENT_USER\\Software\\Vendor\\Grid",
                       "+ value [HKEY_CURRENT_USER\\Software\\Ide\\Library] Browsing Path = \"C:\\Src2\"",
                       "+ value [HKEY_CURRENT_USER\\Software\\Vendor\\Grid] Dir1 = \"C:\\Grid\"",
                       "- key HKEY_CURRENT_USER\\Software\\Ide\\Old",
                       "- value [HKEY_CURRENT_USER\\Software\\Ide\\Old] @ (was 7)",
                       "~ value [HKEY_CURRENT_USER\\Software\\Ide\\Library] Search Path = \"C:\\Lib;C:\\Grid\" (was \"C:\\Lib\")",
                   }));
  library->SetValue("Search Path", MakeAnsiString("C:\\Lib"));
  lines.clear();
  for (const Change& change : RegistryChanges(overlay, base))
    if (change.path.find("Library") != std::string::npos) lines.push_back(PlanLine(change));
  EXPECT_EQ(lines, Lines{"+ value [HKEY_CURRENT_USER\\Software\\Ide\\Library] Browsing Path = \"C:\\Src2\""});
}
