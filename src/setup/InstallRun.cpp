// The installation run of the setup page: "Install" removes the previous installation, copies
// the chosen categories, registers packages, components and help, completes the install log,
// saves the choices and writes the Add/Remove Programs entry.

#include <windows.h>
#include <shlobj.h>

#include <algorithm>

#include "AnsiText.h"
#include "FileSystem.h"
#include "MainUnit.h"
#include "PathList.h"

std::string TSetupForm::ExpandedTarget(Category category) const {
  return Ide->ExpandPath(view_.PathText(category));
}

void TSetupForm::CreateTargetDir(const std::string& dir) {
  // Logged before it is made, as everything a run changes: a run cut short in between leaves
  // nothing that the next removal does not know of.
  LogItem("Dir", Run.DirCounter, dir);
  if (!ForceDirectories(dir)) Run.Fail("The folder " + dir + " could not be created", GetLastError());
}

void TSetupForm::LogItem(const std::string& prefix, int32_t& counter, const std::string& value) {
  Run.Log.Item(prefix, counter, value);
}

void TSetupForm::WriteSetupValue(const std::string& name, const std::string& value) {
  ComponentRegistry.SetSection(ChoicesSection());
  ComponentRegistry.WriteValue(name, Variant::String(value));
}

bool TSetupForm::AddSearchPath(const std::string& dir) { return AddIdePath(LibraryPath::Search, dir); }

bool TSetupForm::AddBrowsePath(const std::string& dir) { return AddIdePath(LibraryPath::Browsing, dir); }

bool TSetupForm::AddIdePath(LibraryPath which, const std::string& dir) {
  // Logged before the IDE learns of it, as everything a run changes.
  LibraryPathChange change = Ide->AddToLibraryPath(which, dir, [&](const std::string& entry) {
    const char* logValue = LibraryPathLogName(which);
    ComponentRegistry.SetSection(LogSection());
    std::vector<std::string> logged = SplitPathList(ReadText(logValue, ""));
    logged.push_back(entry);
    ComponentRegistry.WriteValue(logValue, Variant::String(JoinPathList(logged)));
  });
  if (change == LibraryPathChange::Unreadable) {
    std::string shown = dir;
    if (!shown.empty() && shown.back() == '\\') shown.pop_back();
    AddFinishLine(std::string("The IDE's ") + (which == LibraryPath::Search ? "library search path" : "browsing path") +
                  " could not be read; add " + shown + " to it by hand");
  }
  return change == LibraryPathChange::Present;
}

void TSetupForm::RegisterComponents() {
  std::string page = Trim(view_.PaletteText());
  if (page.empty()) page = ConfigValue("DefaultPalette");
  if (page.empty()) page = "Pelmora";
  std::string packageMessage;
  std::string helpMessage;
  WalkSection(*Config, "[REGISTER]", [&](const SectionEntry& entry) {
    const std::string& value = entry.value;
    // Each entry is logged before the IDE learns of it, so that a run cut short in between
    // leaves nothing in the IDE that removal does not undo.
    if (entry.keyword == "COMPONENT") {
      LogItem("Component", Run.ComponentCounter, value);
      Ide->AddToPalette(page, value);
    } else if (entry.keyword == "PACKAGE") {
      copier_.PackageMode = true;
      packageMessage = "Failed to install package " + TextBefore(value, " !!");
      std::string fileName = TextBefore(value, " ");
      std::string description = TextAfter(value, " ");
      std::string dir = copier_.TargetDirFor(Ide->ExpandPath(view_.PathText(Category::Package)), fileName);
      std::string path = AddBackslash(dir) + fileName;
      if (IsFile(path)) {
        path = Ide->CollapsePath(path);
        LogItem("Package", Run.PackageCounter, path);
        Ide->RegisterPackage(path, description);
        packageMessage = "Package " + fileName + " Installed";
      }
      AddFinishLine(packageMessage);
      copier_.PackageMode = false;
    } else if (entry.keyword == "HELP") {
      helpMessage = "Failed to register helpfile " + value + " !!";
      std::string dir = UpperAscii(Ide->ExpandPath(AddBackslash(view_.PathText(Category::Help))));
      if (IsBareFileName(value) && IsFile(dir + value)) {
        // The IDE's own help folder, however its root is written ("C:\IDE\" + "\Help").
        if (Ide->IsHelpFolder(dir)) dir.clear();
        LogItem("Help", Run.HelpCounter, value);
        Ide->InstallHelp(dir + value, ConfigValue("Component"));
        helpMessage = "Helpfile " + value + " registered";
      }
      AddFinishLine(helpMessage);
    }
  });
  Ide->PlacePalettePage(page);
  if (packageMessage.empty()) AddFinishLine("No Packages installed");
  if (helpMessage.empty()) AddFinishLine("No Help installed");
}

bool TSetupForm::CategoryTaken(Category category) const {
  return view_.CategoryEnabled(category) && view_.Checked(category) && !view_.PathText(category).empty();
}

void TSetupForm::ShowCopyProgress(int32_t filesCopied) {
  // The status bar is redrawn a few times a second, not per file: a redraw costs more than a
  // small file's copy.
  constexpr uint64_t kProgressInterval = 100;  // ms
  int32_t done = filesCopied - Run.FilesCopiedBefore;
  uint64_t now = GetTickCount64();
  if (done == 1 || done >= Run.FilesToCopy || now - Run.ProgressShownAt >= kProgressInterval) {
    Run.ProgressShownAt = now;
    view_.SetStatusText("Copying files... " + std::to_string(done) + " of " +
                        std::to_string(std::max(done, Run.FilesToCopy)));
  }
  view_.KeepResponsive();
}

void TSetupForm::OKBtnClick() {
  if (installing_ || view_.CurrentPage() != SetupPage::Setup) return;  // one run per start
  std::string language = ConfigValue("Language");
  if (!language.empty() && ui_.TopLevelWindowExists(language)) {
    MessageAnswer answer = ui_.ShowMessage(
        "Note",
        "Setup probably won't be able to remove/install all\r\nfiles while " + language +
            " is running.\r\n\r\nContinue anyway?",
        MessageIcon::Warning, MessageButtons::YesNo);
    if (answer != MessageAnswer::Yes) return;
  }
  installing_ = true;
  view_.SetInstallEnabled(false);

  view_.SetStatusText("Removing previous version...");
  DeleteObsolete();
  RemoveInstallation();
  Run.ResetCounters();
  AddFinishLine("Installing " + ProductTitle);

  view_.SetStatusText("Copying files...");
  // Counted first, so the status bar can say how far the copy is: one walk of the folders,
  // small beside the copy.
  Run.FilesToCopy = 0;
  for (const CategoryInfo& info : kCategories)
    if (CategoryTaken(info.category)) Run.FilesToCopy += CountFilesToCopy(SetupDir + info.sourceFolder);
  Run.FilesCopiedBefore = copier_.FilesCopied();
  Run.ProgressShownAt = 0;
  bool copied = true;
  for (const CategoryInfo& info : kCategories) {
    Category category = info.category;
    if (!CategoryTaken(category)) continue;
    std::string text = view_.PathText(category);
    std::string target = ExpandedTarget(category);
    if (HasUnresolvedMacro(target)) {
      // A folder nobody can resolve would be created below the current directory.
      AddFinishLine("The folder " + text + " cannot be resolved; nothing was copied there !!");
      Run.Fail("The folder " + text + " cannot be resolved", 0);
      copied = false;
      continue;
    }
    copier_.PackageMode = category == Category::Package;
    CreateTargetDir(target);
    if (category == Category::Unit) AddSearchPath(text);
    if (category == Category::Source) AddBrowsePath(text);
    if (category == Category::Help) WriteSetupValue("InstalledHelpPath", target);
    if (category == Category::Doc) WriteSetupValue("InstalledDocPath", target);
    if (copied) copied = copier_.CopyTree(SetupDir + info.sourceFolder, target);
    copier_.PackageMode = false;
    view_.KeepResponsive();
  }
  if (copied)
    AddFinishLine(Run.FileCounter ? "All files copied successfully" : "No files copied");
  else
    AddFinishLine(Run.FileCounter ? "Not all files copied !!" : "No files copied !!");

  view_.SetStatusText("Registering packages and components...");
  RegisterComponents();

  Run.WriteCounts();
  Run.Log.Write("SourceDir", Variant::String(SetupDir));

  ComponentRegistry.SetSection(ChoicesSection());
  ComponentRegistry.WriteValue("SetupPalette", Variant::String(view_.PaletteText()));
  for (const CategoryInfo& info : kCategories) {
    ComponentRegistry.WriteValue(info.savedFlag, Variant::Boolean(view_.Checked(info.category)));
    ComponentRegistry.WriteValue(info.savedPath, Variant::String(view_.PathText(info.category)));
  }

  for (const char* key : {"Message", "Message1", "Message2", "Message3"}) AddFinishLine(ConfigValue(key));
  AddFinishLine("NOTE:\r\nYou can uninstall the components via 'Add/Remove Programs' in the Control Panel");
  if (RecycledCount > 0) AddFinishLine("Some old files that might have been modified are copied to your recycle bin");

  // Quoted, so that a folder with blanks in its name cannot start another program.
  ComponentRegistry.RegisterUninstall(ProductTitle, "\"" + programPath_ + "\" /Remove", "");

  view_.SetStatusText("Done");
  view_.ShowPage(SetupPage::Finish);
  installing_ = false;
  addOn_->OfferAddOnSetup();
}
