#pragma once
// The add-on installer. At the end of an installation run OfferAddOnSetup compares the installed
// add-on library with the one shipped in the setup's "tvl" folder and, when the shipped one is
// newer and the user agrees, runs the script "tvl\Setup.dat": lines "KEYWORD=value" that name
// the add-on, ask for confirmation, copy files into the add-on folder, record the library's
// path, make start-menu shortcuts and set the texts of the one summary handed to the sink.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AddOnUtils.h"
#include "Installer.h"
#include "Registry.h"
#include "UserInteraction.h"

// LineKind values: 0 is the end of the script, 1 to 8 the keywords, 9 an unknown line.
enum ScriptLineKind : int {
  lkEnd = 0,
  lkPlugin = 1,
  lkTitle = 2,
  lkLinkAs = 3,
  lkOnError = 4,
  lkOnSuccess = 5,
  lkMessage = 6,
  lkDelete = 7,
  lkCopyFile = 8,
  lkUnknown = 9,
};

// Entry i - 1 is the keyword of LineKind i.
extern const std::array<const char*, 8> ScriptKeywords;

extern const char* const kAddOnKey;  // "Software\Calderix\Tavrel" below HKEY_CURRENT_USER

struct ScriptLine {
  int kind = lkUnknown;
  std::string value;
};
// One line of the script, without its line end: the keyword before the first "=" (trimmed,
// a to z upper-cased; the whole untrimmed line when there is no "="), the value after it cut to
// 1000 characters and trimmed.
ScriptLine ParseScriptLine(const std::string& line);
// Turns every "#" into a carriage return (character 13 alone).
void ExpandLineBreaks(std::string& text);

// The string value name of key below root; empty when anything is missing or of another kind.
std::string GetRegString(Registry& registry, RegRoot root, const std::string& key,
                         const std::string& name);
// Writes data as REG_SZ, creating the key; false when that failed.
bool SetRegString(Registry& registry, RegRoot root, const std::string& key, const std::string& name,
                  const std::string& data);
// HKLM ...\CurrentVersion "ProgramFilesDir", or "C:\Program Files" when there is none.
std::string GetProgramFilesDir(Registry& registry);
// name unchanged when it has a "\" or ":", else AddBackslash(dir) + name; an empty dir means
// GetSetupDir().
std::string ResolveFileName(const std::string& name, const std::string& dir);

// What one add-on run knows; reset in part by each run.
struct AddOnRunState {
  std::string AddOnDir;
  std::string AddOnTitle;
  std::string SuccessText = "Installation successful";
  std::string FailureText = "Installation failed!";
  std::string LastCopiedFile;
  bool ScriptSucceeded = true;
  int LineKind = lkEnd;
  // The add-on ran and did not end installed and recorded: no script, a failed step, or
  // nothing saved for its removal.
  bool RunFailed = false;
};

class TAddOnSetup {
 public:
  using MessageSink = std::function<void(const std::string&)>;

  // setupDir: the folder that holds "tvl" (the setup program's own folder by default).
  TAddOnSetup(Registry& registry, UserInteraction& ui, std::string setupDir = GetSetupDir());
  ~TAddOnSetup();

  // Where the summary and "Configuration file not found" go; the setup page sets AddFinishLine.
  void SetMessageSink(MessageSink sink) { sink_ = std::move(sink); }
  // Where the remover program is placed; empty (the default) means the Windows directory.
  void SetWindowsDir(std::string dir) { windowsDir_ = std::move(dir); }

  // The last step of an installation run: asks "Do you want to install a new version of the
  // Tavrel?" when the shipped tvl\tvl.dll is newer than the installed one, and runs the script
  // on Yes.
  void OfferAddOnSetup();
  // Runs tvl\Setup.dat; reports only through the message sink.
  void RunAddOnSetup();

  const AddOnRunState& State() const { return state_; }
  const std::string& SetupDir() const { return setupDir_; }

 private:
  bool OpenScript(const std::string& path);
  std::string ReadScriptLine();
  void CopyFileLine(const std::string& value);
  // library: the last copied file whose extension is ".dll".
  bool CopyAddOnFiles(const std::string& value, std::string* library);
  void Deliver(const std::string& text);

  Registry& registry_;
  UserInteraction& ui_;
  std::string setupDir_;
  std::string windowsDir_;
  MessageSink sink_;
  AddOnRunState state_;
  std::unique_ptr<TInstaller> installer_;
  std::vector<std::string> scriptLines_;
  size_t nextLine_ = 0;
};
