#include "Preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "JournalingRegistry.h"
#include "OverlayRegistry.h"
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
  const std::string name = JournalingRegistry::KeyName(root, path);
  if (!path.empty()) (*snapshot)[UpperAscii("key " + name)] = {"key " + name, ""};
  std::string valueName;
  RegValue value;
  for (uint32_t i = 0; key->EnumValue(i, &valueName, &value) == RegStatus::Ok; ++i) {
    const std::string id = "value [" + name + "] " + (valueName.empty() ? "@" : valueName);
    (*snapshot)[UpperAscii(id)] = {id, JournalingRegistry::ValueText(value)};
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
  void SetUp() override { PrepareDelphi7Run(); }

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
    TSetupForm form(on, ui, *view, SetupEdition::Full, medium + "\\Setup.exe", arguments);
    form.UseDisk(disk);
    if (!form.FormCreate()) return;
    for (const CategoryInfo& info : kCategories) view->SetPathText(info.category, target + "\\" + info.sourceFolder);
    view->SetPathText(Category::Help, "$(DELPHI)\\Help");
    view->SetPaletteText("Norvik");
    ASSERT_TRUE(form.Install());
  }

  // The plan of the run, in Difference's form; the disk and registry must be as they were.
  Lines Preview(const std::vector<std::string>& arguments = {}) {
    const Snapshot before = Take();
    OverlayRegistry overlay(registry);
    PreviewDisk disk;
    Run(overlay, disk, arguments);
    Lines lines;
    for (const PreviewDisk::Change& change : disk.Changes()) lines.push_back(Comparable(PlanLine(change)));
    for (const RegistryChange& change : RegistryChanges(overlay, registry)) lines.push_back(Comparable(PlanLine(change)));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(Difference(before, Take()), Lines{}) << "the preview changed something";
    return lines;
  }

  // The real run's changes, in Difference's form.
  Lines RealRun(const std::vector<std::string>& arguments = {}) {
    const Snapshot before = Take();
    Run(registry, TheSystemDisk(), arguments);
    return Difference(before, Take());
  }
};

// The preview lists exactly what the same run then changes, line for line, and changes nothing
// itself: a first installation, a second one over an edited source, and the removal.
TEST_F(PreviewRuns, ThePlanIsWhatTheRunThenChanges) {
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

}  // namespace
