#pragma once
// The add-on's install log and Add/Remove Programs entry, below
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<KeyName>, or below the
// same path of HKEY_CURRENT_USER when the machine's key refuses a user without administrator
// rights (the log and the entry then stay together there). The maker's
// remover program is started from that entry with the key's name and reads the "Setup" subkey:
// "Dir1".. and "File1".. ("<path> [<age>]"). One object per add-on run: created with the title
// and the add-on folder, it loads what an earlier installation into that folder logged, merges
// the run's entries and writes the whole log back when it is destroyed.

#include <cstdint>
#include <string>
#include <vector>

#include "Registry.h"
#include "RegistryAccessor.h"

extern const char* const kUninstallRootKey;  // "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall"
extern const char* const kRemoverFileName;   // "cxRemove.exe"

// Eight upper-case hex digits: per byte x ^= c, s += c, x rotated left by one; then x + s.
std::string PathHash(const std::string& text);
// The name of a log entry: the text before its first " [".
std::string StripStamp(const std::string& entry);
// The text after the first " [", without the closing "]"; empty when there is no " [".
std::string StampOf(const std::string& entry);
// Removes every entry with the same name (letter case of a to z ignored), then appends entry.
void AddUnique(std::vector<std::string>& list, const std::string& entry);

class TInstaller {
 public:
  // folder only forms the key name. windowsDir is where the remover program goes; empty means
  // the system's Windows directory (tests pass a folder of their own).
  TInstaller(Registry& registry, const std::string& title, const std::string& folder,
             const std::string& windowsDir = std::string());
  // Saves the log when anything was logged since it was loaded or saved.
  ~TInstaller();
  TInstaller(const TInstaller&) = delete;
  TInstaller& operator=(const TInstaller&) = delete;

  void LogFile(const std::string& fileName);
  void LogDirectory(const std::string& dir);
  // True when path names the remover program: it has then been copied into the Windows
  // directory (when newer than the one there), and the uninstall entry written when a remover
  // is in place there afterwards.
  bool InstallRemover(const std::string& path);
  // False when neither root took the entry.
  bool WriteUninstallEntry();
  // Rewrites the "Setup" subkey from the two lists; values of an earlier, longer log go. False
  // when neither root took it.
  bool SaveLog();
  // Saves the log when anything is left to save; false when the log or an uninstall entry
  // that was asked for could not be written, so the remover cannot take the add-on away.
  bool SaveAll();

  const std::string& Title() const { return title_; }
  const std::string& KeyName() const { return keyName_; }
  const std::string& UninstallKey() const { return uninstallKey_; }
  const std::string& DisplaySuffix() const { return displaySuffix_; }
  const std::vector<std::string>& Files() const { return files_; }
  const std::vector<std::string>& Directories() const { return directories_; }
  bool Modified() const { return modified_; }
  // The full path the remover program is copied to.
  std::string RemoverPath() const;
  // The command of the Add/Remove Programs entry: the quoted remover path, the quoted key name.
  std::string UninstallCommand() const;

 private:
  void FindDisplaySuffix();
  void LoadLog();
  std::string LogKey() const;

  bool OpenForWriting(const std::string& key);

  RegistryAccessor registry_;
  RegistryAccessor reader_;  // reads only: a standard user may read the machine's keys
  bool entryFailed_ = false;
  std::string title_;
  std::string keyName_;
  std::string uninstallKey_;
  std::string displaySuffix_;
  std::string windowsDir_;
  bool modified_ = false;
  std::vector<std::string> directories_;
  std::vector<std::string> files_;
};
