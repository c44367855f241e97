// The IDE's help configuration files: 8-bit text files of lines ending in CR LF, read whole,
// changed, and written back whole with every line trimmed. Older IDEs keep a configuration file
// (.cfg) and a contents file (.cnt), later ones a link file (.ohl) and an index file (.ohi)
// whose entries from other products go below a marker comment.

#include "HelpFiles.h"

#include <windows.h>

#include <algorithm>

#include "AnsiText.h"
#include "FileSystem.h"
#include "PathList.h"
#include "TextFile.h"

namespace {

const char kMarker[] = "THIRD-PARTY HELP";

// The lines of a text file; false when it cannot be read.
bool LoadLines(Disk& disk, const std::string& path, std::vector<std::string>* lines) {
  std::string text;
  if (!disk.ReadText(path, &text)) return false;
  *lines = SplitLines(text);
  return true;
}

// Writes the lines, each ended by CR LF, in place of the existing file; never creates one.
bool SaveLines(Disk& disk, const std::string& path, const std::vector<std::string>& lines) {
  return disk.IsFile(path) && disk.WriteText(path, JoinLines(lines));
}

// "C:\\IDE\\\\Help" and "C:\\IDE\\Help" name the same folder; a leading "\\\\" of a share stays.
std::string WithoutDoubledBackslashes(const std::string& path) {
  std::string result = path.substr(0, 2);
  for (size_t i = result.size(); i < path.size(); ++i)
    if (!(path[i] == '\\' && result.back() == '\\')) result += path[i];
  return result;
}

std::string ExtensionReplaced(const std::string& name, const std::string& extension) {
  size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + extension;
}

void TrimAll(std::vector<std::string>* lines) {
  for (std::string& line : *lines) line = Trim(line);
}

void DropTrailingEmptyLines(std::vector<std::string>* lines) {
  while (!lines->empty() && lines->back().empty()) lines->pop_back();
}

// The help file that a configuration line names: the part after its keyword (":Link ",
// ":Index Title=" and the like), after its last "=" and after its last "\", as the lines
// AddHelpLink, AddHelpIndex and AddToHelpSection write take it.
std::string HelpFileOfLine(const std::string& line) {
  std::string name = Trim(line);
  if (!name.empty() && name[0] == ':') {
    const size_t blank = name.find_first_of(" \t");
    name = blank == std::string::npos ? std::string() : name.substr(blank + 1);
  }
  const size_t equals = name.rfind('=');
  if (equals != std::string::npos) name = name.substr(equals + 1);
  const size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  return Trim(name);
}

// Clears the attributes of the help system's index file and deletes it; true when it is gone
// or was never there.
bool DeleteIndexFile(Disk& disk, const std::string& path) {
  if (disk.Attributes(path) == INVALID_FILE_ATTRIBUTES) return true;
  return disk.RemoveFile(path, true);
}

}  // namespace

HelpFiles::Plan HelpFiles::PlanHelp() const {
  Plan plan;
  if (ide_.IsBds || ide_.RootDir.empty()) return plan;
  const std::string help = AddBackslash(ide_.RootDir) + "Help\\";
  const std::string n = std::to_string(ide_.IdeVersion);
  std::string base;
  if (ide_.IsDelphi) {
    if (ide_.IdeVersion < 2) return plan;
    base = help + (ide_.IdeVersion >= 7 ? "d" : "Delphi") + n;
    if (ide_.IdeVersion <= 4) {
      plan.style = Style::LinkThenIndex;
      plan.linkFile = base + ".cfg";
      plan.indexFile = base + ".cnt";
      plan.resultFromIndex = true;
    } else {
      plan.style = Style::MarkerSections;
      plan.linkFile = base + ".ohl";
      plan.indexFile = base + ".ohi";
    }
    plan.indexFilesToDelete = {base + ".gid", base + "vcl.gid"};
    return plan;
  }
  switch (ide_.IdeVersion) {
    case 1:
      plan.style = Style::LinkThenIndex;
      plan.linkFile = help + "bcbhelp.cfg";
      plan.indexFile = help + "bcb.cnt";
      plan.indexFilesToDelete = {help + "bcb" + n + ".gid"};
      return plan;
    case 3:
      plan.style = Style::LinkThenIndex;
      plan.linkFile = help + "bcb.ohl";
      plan.indexFile = help + "bcb.ohi";
      plan.indexFilesToDelete = {help + "bcb" + n + ".gid"};
      return plan;
    case 4:
      plan.style = Style::LinkThenIndex;
      plan.linkFile = help + "bcb4.ohl";
      plan.indexFile = help + "bcb4.ohi";
      plan.indexFilesToDelete = {help + "bcb4.gid"};
      return plan;
    default:
      if (ide_.IdeVersion < 5) return plan;  // BCB 2 and unknown versions have no help files we know
      base = help + "bcb" + n;
      plan.style = Style::MarkerSections;
      plan.linkFile = base + ".ohl";
      plan.indexFile = base + ".ohi";
      plan.indexFilesToDelete = {base + ".gid"};
      return plan;
  }
}

std::vector<std::string> HelpFiles::ConfigFiles() const {
  Plan plan = PlanHelp();
  switch (plan.style) {
    case Style::None: return {};
    case Style::LinkThenIndex: return {plan.linkFile, plan.indexFile};
    case Style::MarkerSections: return {plan.indexFile, plan.linkFile};
  }
  return {};
}

IdeChange HelpFiles::Install(const std::string& helpFile, const std::string& title) {
  if (ide_.IsBds) return {IdeChange::LeftAlone};
  if (helpFile.empty()) return IdeChange::Failure(ERROR_INVALID_PARAMETER);
  if (ide_.RootDir.empty()) return IdeChange::Failure(ERROR_PATH_NOT_FOUND);  // no IDE, no help folder
  Plan plan = PlanHelp();
  bool result = false;
  DWORD error = ERROR_SUCCESS;
  // Each step's reason is taken as it fails, before another call changes it.
  auto step = [&error](bool done) {
    if (!done && error == ERROR_SUCCESS) error = GetLastError();
    return done;
  };
  switch (plan.style) {
    case Style::None: return {IdeChange::LeftAlone};
    case Style::LinkThenIndex: {
      DWORD linkError = ERROR_SUCCESS, indexError = ERROR_SUCCESS;
      bool linked = AddLink(plan.linkFile, helpFile);
      if (!linked) linkError = GetLastError();
      bool indexed = AddIndex(plan.indexFile, helpFile, title);
      if (!indexed) indexError = GetLastError();
      result = plan.resultFromIndex ? indexed : linked;
      error = plan.resultFromIndex ? indexError : linkError;
      break;
    }
    case Style::MarkerSections:
      if (!AddToSection(plan.indexFile, kMarker, ":Index " + title + "=" + helpFile))
        AddIndex(plan.indexFile, helpFile, title);
      result = AddToSection(plan.linkFile, kMarker, ":Link " + helpFile);
      if (!result) result = step(AddLink(plan.linkFile, helpFile));
      break;
  }
  // The help system rebuilds its index files when they are gone; only after a change that
  // worked, and a file that stays makes the whole step fail.
  if (result)
    for (const std::string& indexFile : plan.indexFilesToDelete) result = step(DeleteIndexFile(ide_.disk(), indexFile)) && result;
  if (result) return {};
  return IdeChange::Failure(error ? error : ERROR_GEN_FAILURE);
}

bool HelpFiles::AddLink(const std::string& file, const std::string& helpFile) {
  if (ide_.IsBds) return true;
  const std::string link = ":LINK " + helpFile;
  std::vector<std::string> lines;
  if (!LoadLines(ide_.disk(), file, &lines)) return false;
  TrimAll(&lines);
  for (const std::string& line : lines)
    if (SameTextAscii(line, link)) return true;
  DropTrailingEmptyLines(&lines);
  lines.push_back(link);
  lines.push_back(std::string());
  TrimAll(&lines);
  return SaveLines(ide_.disk(), file, lines);
}

bool HelpFiles::AddIndex(const std::string& file, const std::string& helpFile,
                                     const std::string& title) {
  if (ide_.IsBds) return true;
  std::vector<std::string> lines;
  if (!LoadLines(ide_.disk(), file, &lines)) return false;
  TrimAll(&lines);
  // Any index line for the same help file counts, whatever its title.
  long last = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!StartsWithAscii(lines[i], ":INDEX ")) continue;
    last = static_cast<long>(i);
    if (ContainsAscii(lines[i], "=" + helpFile)) return true;
  }
  if (last < 0) last = static_cast<long>(lines.size()) - 1;
  lines.insert(lines.begin() + (last + 1), ":INDEX " + title + "=" + helpFile);
  DropTrailingEmptyLines(&lines);
  lines.push_back(std::string());
  TrimAll(&lines);
  return SaveLines(ide_.disk(), file, lines);
}

bool HelpFiles::AddToSection(const std::string& file, const std::string& marker,
                                         const std::string& line) {
  std::vector<std::string> lines;
  if (!LoadLines(ide_.disk(), file, &lines)) return false;
  TrimAll(&lines);
  for (const std::string& existing : lines)
    if (SameTextAscii(existing, line)) return false;
  // Every marker comment gets the line below it.
  std::vector<std::string> changed;
  bool inserted = false;
  for (const std::string& existing : lines) {
    changed.push_back(existing);
    if (!existing.empty() && existing[0] == ';' && FindAscii(existing, marker, 1) != std::string::npos) {
      changed.push_back(line);
      inserted = true;
    }
  }
  TrimAll(&changed);
  return inserted && SaveLines(ide_.disk(), file, changed);
}

std::string HelpFiles::Folder() const { return AddBackslash(ide_.RootDir) + "Help\\"; }

bool HelpFiles::IsFolder(const std::string& dir) const {
  return SameTextAscii(WithoutDoubledBackslashes(AddBackslash(dir)), WithoutDoubledBackslashes(Folder()));
}

void HelpFiles::Uninstall(const std::string& helpFile,
                                      const std::function<bool(const std::string&)>& removeFile) {
  if (ide_.RootDir.empty() || helpFile.empty()) return;  // no help folder to clean
  const std::string helpDir = Folder();
  const std::string prefix = ide_.HelpPrefix();
  std::vector<std::string> configFiles;
  for (const char* extension : {".cfg", ".cnt", ".ohi", ".ohl"}) configFiles.push_back(helpDir + prefix + extension);
  // The files that registration edits are named differently from Delphi 7 on and for BCB 1.
  for (const std::string& file : ConfigFiles()) configFiles.push_back(file);
  bool changed = false;
  for (const std::string& file : configFiles) changed = RemoveHelpLines(file, helpFile, ide_.disk()) || changed;
  // As after registration: the help system's index still names the help file until rebuilt.
  // It is the IDE's own, made again by its help system, and no file of the help file's.
  if (changed) {
    for (const std::string& indexFile : PlanHelp().indexFilesToDelete) DeleteIndexFile(ide_.disk(), indexFile);
    DeleteIndexFile(ide_.disk(), helpDir + prefix + ".gid");
  }

  removeFile(helpDir + helpFile);
  for (const char* extension : {".gid", ".fts", ".cnt"}) removeFile(helpDir + ExtensionReplaced(helpFile, extension));
}

bool RemoveHelpLines(const std::string& configFile, const std::string& helpFile, Disk& disk) {
  if (helpFile.empty()) return false;
  // An installation killed while it rewrote the file leaves its unfinished copy beside it.
  const std::string unfinished = configFile + kUnfinishedWriteSuffix;
  if (disk.Attributes(unfinished) != INVALID_FILE_ATTRIBUTES) disk.RemoveFile(unfinished, true);
  std::vector<std::string> lines;
  if (!LoadLines(disk, configFile, &lines)) return false;
  bool removed = false;
  for (size_t i = lines.size(); i-- > 0;) {
    // The whole file name: "Grid.hlp" is not "DBGrid.hlp", another product's help.
    if (SameTextAscii(HelpFileOfLine(lines[i]), helpFile)) {
      lines.erase(lines.begin() + static_cast<ptrdiff_t>(i));
      removed = true;
    }
  }
  return removed && SaveLines(disk, configFile, lines);
}

IdeChange HelpFiles::Apply(InstallLog& log, const std::string& name, const std::string& helpFile,
                           const std::string& title) {
  log.Add(LogRecord::Help, name);
  return Install(helpFile, title);
}
