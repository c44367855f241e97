#include "TVLSetup.h"

#include <windows.h>

#include "AnsiText.h"
#include "MediumNames.h"
#include "PathList.h"
#include "RegistryAccessor.h"
#include "Shortcut.h"
#include "TextFile.h"
#include "UniqueHandle.h"

const std::array<const char*, 8> ScriptKeywords = {
    "PLUGIN", "TITLE", "LINKAS", "ONERROR", "ONSUCCESS", "MESSAGE", "DELETE", "COPYFILE",
};

const char* const kAddOnKey = "Software\\Calderix\\Tavrel";

namespace {

const char* const kAddOnTitle = "Tavrel Add-On";
const char* const kScriptName = "tvl\\Setup.dat";
const char* const kInstallerCaption = "Calderix Installer";
const char* const kNotRecordedText =
    "Installed, but the add-on cannot be removed via 'Add/Remove Programs': its uninstall "
    "information could not be saved";

}  // namespace

ScriptLine ParseScriptLine(const std::string& line) {
  ScriptLine parsed;
  std::string keyword = UpperAscii(TextBefore(line, "="));
  parsed.value = TextAfter(line, "=");
  for (size_t i = 0; i < ScriptKeywords.size(); ++i)
    if (keyword == ScriptKeywords[i]) parsed.kind = static_cast<int>(i + 1);
  return parsed;
}

void ExpandLineBreaks(std::string& text) {
  for (char& c : text)
    if (c == '#') c = '\r';
}

std::string GetRegString(Registry& registry, RegRoot root, const std::string& key,
                         const std::string& name) {
  RegistryAccessor accessor(registry, /*unicodeStrings=*/false, RegAccess::Read);
  accessor.SetRoot(root);
  if (!accessor.OpenKey("\\" + key, false)) return std::string();
  return accessor.ReadString(name).value_or(std::string());
}

bool SetRegString(Registry& registry, RegRoot root, const std::string& key, const std::string& name,
                  const std::string& data) {
  RegistryAccessor accessor(registry, /*unicodeStrings=*/false, RegAccess::All);
  accessor.SetRoot(root);
  return accessor.OpenKey("\\" + key, true) && accessor.WriteString(name, data);
}

std::string GetProgramFilesDir(Registry& registry) {
  std::string dir = GetRegString(registry, RegRoot::LocalMachine,
                                 "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
  return dir.empty() ? "C:\\Program Files" : dir;
}

std::string ResolveFileName(const std::string& name, const std::string& dir) {
  if (name.find_first_of("\\:") != std::string::npos) return name;
  return AddBackslash(dir.empty() ? GetSetupDir() : dir) + name;
}

TAddOnSetup::TAddOnSetup(Registry& registry, UserInteraction& ui, std::string setupDir)
    : registry_(registry), ui_(ui), setupDir_(AddBackslash(setupDir)) {}

TAddOnSetup::~TAddOnSetup() = default;

void TAddOnSetup::Deliver(const std::string& text) {
  if (sink_) sink_(text);
}

void TAddOnSetup::OfferAddOnSetup() {
  auto ageOrZero = [](const std::string& path) {
    int32_t age = path.empty() ? -1 : FileAge(path);
    return age == -1 ? 0 : age;
  };
  state_.RunFailed = false;
  int32_t installed = ageOrZero(GetRegString(registry_, RegRoot::CurrentUser, kAddOnKey, "dll"));
  int32_t shipped = ageOrZero(setupDir_ + "tvl\\tvl.dll");
  if (shipped == 0 || installed >= shipped) return;
  if (ui_.ShowMessage("Setup", "Do you want to install a new version of the Tavrel?",
                      MessageIcon::None, MessageButtons::YesNo) == MessageAnswer::Yes)
    RunAddOnSetup();
}

bool TAddOnSetup::OpenScript(const std::string& path) {
  std::string text;
  if (!ReadWholeFile(path, &text, nullptr)) return false;
  scriptLines_ = SplitLines(text);
  nextLine_ = 0;
  return true;
}

std::string TAddOnSetup::ReadScriptLine() {
  // A line is run whenever there is one, also the last one without a line end after it.
  if (nextLine_ >= scriptLines_.size()) {
    state_.LineKind = lkEnd;
    return std::string();
  }
  ScriptLine parsed = ParseScriptLine(scriptLines_[nextLine_++]);
  state_.LineKind = parsed.kind;
  return parsed.value;
}

void TAddOnSetup::RunAddOnSetup() {
  state_.AddOnDir = ExtractFilePath(GetRegString(registry_, RegRoot::CurrentUser, kAddOnKey, "dll"));
  if (state_.AddOnDir.empty())
    state_.AddOnDir = AddBackslash(GetProgramFilesDir(registry_)) + "Calderix\\Tavrel";
  state_.ScriptSucceeded = true;
  state_.LineKind = lkEnd;
  state_.RunFailed = false;

  // From the setup's own folder: the current directory may be anywhere.
  if (!OpenScript(setupDir_ + kScriptName)) {
    state_.RunFailed = true;
    Deliver("Configuration file not found");
    return;
  }
  installer_ = std::make_unique<TInstaller>(registry_, kAddOnTitle, state_.AddOnDir, windowsDir_);

  do {
    std::string value = ReadScriptLine();
    switch (state_.LineKind) {
      case lkPlugin:
        state_.AddOnTitle = value;
        if (ui_.ShowMessage(kInstallerCaption, "You are about to install:\r" + state_.AddOnTitle,
                            MessageIcon::Information, MessageButtons::OkCancel) == MessageAnswer::Cancel) {
          // The program ends here; what was copied so far must stay in the log for the remover.
          installer_.reset();
          scriptLines_.clear();
          ui_.ExitNow();
          return;
        }
        break;
      case lkTitle:
        state_.AddOnTitle = value;
        break;
      case lkLinkAs:
        // A name with a folder, drive or parent part is refused there, as [DELETE] names are.
        CreateShortcut(registry_, *installer_, state_.LastCopiedFile, value);
        break;
      case lkOnError:
        ExpandLineBreaks(value);
        state_.FailureText = value;
        break;
      case lkOnSuccess:
        ExpandLineBreaks(value);
        state_.SuccessText = value;
        break;
      case lkMessage:
        ExpandLineBreaks(value);
        ui_.ShowMessage(kInstallerCaption, value, MessageIcon::Information, MessageButtons::Ok);
        break;
      case lkCopyFile:
        CopyFileLine(value);
        break;
      default:  // DELETE, unknown lines and the end
        break;
    }
  } while (state_.LineKind != lkEnd && state_.ScriptSucceeded);

  // Success only when the remover can find what was installed.
  bool recorded = installer_->SaveAll();
  std::string outcome = !state_.ScriptSucceeded ? state_.FailureText
                        : recorded              ? state_.SuccessText
                                                : kNotRecordedText;
  state_.RunFailed = !state_.ScriptSucceeded || !recorded;
  std::string summary = state_.AddOnTitle + " Installation\r\r" + outcome;
  installer_.reset();
  scriptLines_.clear();
  Deliver(summary);
}

void TAddOnSetup::CopyFileLine(const std::string& value) {
  if (installer_->InstallRemover(setupDir_ + "tvl\\" + value)) return;
  std::string library;
  state_.ScriptSucceeded = CopyAddOnFiles(value, &library);
  // The path of the library as copied: a mask or a folder part in the line names no file there.
  if (state_.ScriptSucceeded && !library.empty())
    SetRegString(registry_, RegRoot::CurrentUser, kAddOnKey, "dll", library);
}

bool TAddOnSetup::CopyAddOnFiles(const std::string& value, std::string* library) {
  if (!IsDirectory(state_.AddOnDir)) {
    ForceDirectories(state_.AddOnDir);
    installer_->LogDirectory(state_.AddOnDir);
  }
  state_.AddOnDir = AddBackslash(state_.AddOnDir);

  // Searched and copied from the same place, the setup's own "tvl" folder. Listed with the wide
  // functions: the ANSI ones turn a name the code page lacks into a look-alike such as "/".
  std::string pattern = setupDir_ + "tvl\\" + value;
  std::string sourceDir = ExtractFilePath(pattern);
  WIN32_FIND_DATAW match;
  UniqueFind find(FindFirstFileW(AnsiToWide(pattern).c_str(), &match));
  if (!find) return false;
  bool anyCopied = false;
  bool allCopied = true;
  do {
    // Folders (".", ".." and any a mask matches) are not files of the add-on.
    if (match.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::optional<std::string> name = ExactAnsiName(match.cFileName);
    std::string dest = name ? state_.AddOnDir + *name : std::string();
    if (!name || !LiesBelow(dest, state_.AddOnDir)) {
      Deliver("File not copied (its name cannot be kept): " + sourceDir + DisplayAnsiName(match.cFileName));
      allCopied = false;
      continue;
    }
    state_.LastCopiedFile = dest;
    // A read-only file of an earlier installation must not stop the copy.
    SetFileAttributesA(dest.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    bool copied = CopyFileA((sourceDir + *name).c_str(), dest.c_str(), FALSE) != FALSE;
    SetFileAttributesA(dest.c_str(), match.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    installer_->LogFile(dest);
    if (copied && UpperAscii(ExtractFileExt(dest)) == ".DLL") *library = dest;
    anyCopied = anyCopied || copied;
    allCopied = allCopied && copied;
  } while (FindNextFileW(find.get(), &match));

  // Any failed copy fails the step: reporting success would leave a half-installed add-on.
  bool succeeded = anyCopied && allCopied;
  if (succeeded) {
    std::string dir = state_.AddOnDir;
    if (dir.size() > 3) dir.pop_back();
    SetFileAttributesA(dir.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  }
  return succeeded;
}
