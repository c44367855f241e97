#pragma once
// The IDE's help configuration files: 8-bit text files of lines ending in CR LF, read whole,
// changed, and written back whole with every line trimmed. Older IDEs keep a configuration file
// (.cfg) and a contents file (.cnt), later ones a link file (.ohl) and an index file (.ohi)
// whose entries from other products go below a marker comment.

#include <functional>
#include <string>
#include <vector>

#include "Disk.h"
#include "InstallLog.h"
#include "LibraryInstall.h"

class HelpFiles {
 public:
  explicit HelpFiles(TComponentInstall& ide) : ide_(ide) {}

  // The help file's name logged (a Help record), then the file (its full path, or its name alone
  // in the IDE's own help folder) registered.
  IdeChange Apply(InstallLog& log, const std::string& name, const std::string& helpFile, const std::string& title);
  // Undoes one logged help file: its lines out of the configuration files, and the file and its
  // companions removed from the help folder through removeFile.
  void Undo(const std::string& name, const std::function<bool(const std::string&)>& removeFile) {
    Uninstall(name, removeFile);
  }

  // LeftAlone for an IDE whose help files the program does not change (a BDS, or a release whose
  // help it does not know); Failed, with the system's reason, when the help could not be
  // registered.
  IdeChange Install(const std::string& helpFile, const std::string& title);
  bool AddLink(const std::string& file, const std::string& helpFile);
  bool AddIndex(const std::string& file, const std::string& helpFile, const std::string& title);
  bool AddToSection(const std::string& file, const std::string& marker, const std::string& line);
  // Full paths of the help configuration files that Install edits for this IDE (none for a
  // BDS), so that removal can clean exactly those.
  std::vector<std::string> ConfigFiles() const;
  // The IDE's own help folder: RootDir\Help\.
  std::string Folder() const;
  // Whether dir (with or without its trailing "\") is the IDE's own help folder, however its
  // root is written ("C:\IDE\" + "\Help"), ignoring the case of a to z.
  bool IsFolder(const std::string& dir) const;
  // Takes every line naming helpFile out of the IDE's help configuration files, and removes the
  // help file and its companions (.gid, .fts, .cnt) from the help folder through removeFile
  // (which decides whether a file is deleted, recycled or kept). When a line went, the help
  // system's own index files are deleted, to be made again.
  void Uninstall(const std::string& helpFile, const std::function<bool(const std::string&)>& removeFile);

 private:
  // Which help files Install changes for this IDE, and how.
  enum class Style { None, LinkThenIndex, MarkerSections };
  struct Plan {
    Style style = Style::None;
    std::string linkFile;    // .cfg or .ohl
    std::string indexFile;   // .cnt or .ohi
    bool resultFromIndex = false;  // the index step decides the result, not the link step
    std::vector<std::string> indexFilesToDelete;  // the help system's .gid files
  };
  Plan PlanHelp() const;

  TComponentInstall& ide_;
};

// Deletes every line of a help configuration file that names helpFile as a whole, ignoring
// case: the line's file name (after its keyword, its last "=" and its last "\") is helpFile.
// Saves the file (lines ended by CR LF) only when a line went. True when it was rewritten.
// An empty helpFile matches nothing.
bool RemoveHelpLines(const std::string& configFile, const std::string& helpFile, Disk& disk);
