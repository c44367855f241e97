/*
 * Turns a Change into the words the run log and the preview plan print, and registry data into the
 * text those words quote. LogSentence hands files and folders to FileSentence and keys and values
 * to RegistrySentence, while PlanLine starts from a one-character sign for the action and then
 * names the subject. Files and folders pass through Shown in both forms. Keys are printed as their
 * path already stands, the form KeyName builds from a root name. No function keeps state, so they
 * can be called in any order.
 */
#include "ChangeText.h"

#include <cstdio>

#include "AnsiText.h"
#include "TrustedPaths.h"

namespace {

const char* RootName(RegRoot root) {
  switch (root) {
    case RegRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegRoot::CurrentUser: return "HKEY_CURRENT_USER";
    case RegRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case RegRoot::Users: return "HKEY_USERS";
    case RegRoot::CurrentConfig: return "HKEY_CURRENT_CONFIG";
    case RegRoot::DynData: return "HKEY_DYN_DATA";
  }
  // Reached only for a root outside the listed ones, which then prints as an empty name.
  return "";
}

// A file or folder as the finish page shows it, so that the log, the plan and the page agree
// however the run spelled it ("C:\IDE\" + "\Help").
std::string Shown(const Change& change) { return FullFormOf(change.path); }

std::string FileSentence(const Change& change) {
  const bool folder = change.subject == ChangeSubject::Folder;
  const std::string path = Shown(change);
  // The note wins over the action, so a copied-in file reads "File copied" whatever its action.
  // The folder flag is not consulted for either note.
  if (change.note == ChangeNote::CopiedIn) return "File copied: " + path;
  if (change.note == ChangeNote::ToRecycleBin)
    return (change.action == ChangeAction::Deleted ? "File moved to the recycle bin: "
                                                   : "File replaced, the one there before moved to the recycle bin: ") +
           path;
  switch (change.action) {
    case ChangeAction::Made: return (folder ? "Folder created: " : "File created: ") + path;
    case ChangeAction::Changed: return (folder ? "Folder changed: " : "File changed: ") + path;
    case ChangeAction::Deleted: return (folder ? "Folder deleted: " : "File deleted: ") + path;
  }
  return "";
}

std::string RegistrySentence(const Change& change) {
  // Any key action but Deleted is worded as created.
  if (change.subject == ChangeSubject::Key)
    return (change.action == ChangeAction::Deleted ? "Registry key deleted: " : "Registry key created: ") + change.path;
  // An empty name is the key's default value. It is shown as (Default) here, but as @ in the plan
  // line.
  const std::string value = change.path + " \"" + (change.name.empty() ? std::string("(Default)") : change.name) + "\"";
  switch (change.action) {
    case ChangeAction::Made: return "Registry value set: " + value + " = " + change.after + " (new)";
    case ChangeAction::Changed:
      return "Registry value set: " + value + " = " + change.after + " (was " + change.before + ")";
    case ChangeAction::Deleted: return "Registry value deleted: " + value + " (was " + change.before + ")";
  }
  return "";
}

char Sign(ChangeAction action) {
  switch (action) {
    case ChangeAction::Made: return '+';
    case ChangeAction::Changed: return '~';
    case ChangeAction::Deleted: return '-';
  }
  return '?';
}

// The plan names why a file went: it was the user's, edited since the installation, or
// another's in the way of the copy.
std::string PlanNote(const Change& change) {
  if (change.note != ChangeNote::ToRecycleBin) return "";
  return change.action == ChangeAction::Deleted ? " (the edited file goes to the recycle bin)"
                                                : " (the file there before goes to the recycle bin)";
}

}  // namespace

std::string KeyName(RegRoot root, const std::string& path) {
  return path.empty() ? RootName(root) : std::string(RootName(root)) + "\\" + path;
}

std::string ValueText(const RegValue& value) {
  if (IsStringType(value.type)) {
    if (value.type != kRegMultiSz) return "\"" + ValueAsAnsi(value) + "\"";
    // Every string of the list, each in quotes.
    std::string text;
    // The data is read as two bytes per character, and the list ends at the first empty string.
    // For "a\0b\0\0" the loop adds "a" and "b", then breaks at the second null in a row, giving
    // ["a", "b"].
    size_t characters = value.data.size() / 2;
    const auto* wide = reinterpret_cast<const wchar_t*>(value.data.data());
    size_t start = 0;
    for (size_t i = 0; i < characters; ++i) {
      if (wide[i] != L'\0') continue;
      if (i == start) break;
      text += (text.empty() ? "\"" : ", \"") + WideToAnsi(std::wstring(wide + start, wide + i)) + "\"";
      start = i + 1;
    }
    return "[" + text + "]";
  }
  if (value.type == kRegDword && value.data.size() == 4) {
    // Little-endian bytes 01 02 00 00 give 513. The top byte is widened to uint32_t before its
    // shift, so a byte of 0x80 or more stays out of a promoted int's sign bit. A DWORD of any
    // other size falls through to hex.
    uint32_t number = value.data[0] | value.data[1] << 8 | value.data[2] << 16 | uint32_t{value.data[3]} << 24;
    return std::to_string(number);
  }
  std::string text = "hex:";
  char byte[4];
  for (size_t i = 0; i < value.data.size(); ++i) {
    // Four bytes hold a comma, two hex digits and the terminator, so {0x0a, 0xff} becomes
    // hex:0a,ff.
    std::snprintf(byte, sizeof byte, "%s%02x", i ? "," : "", value.data[i]);
    text += byte;
  }
  return text;
}

std::string LogSentence(const Change& change) {
  switch (change.subject) {
    case ChangeSubject::File:
    case ChangeSubject::Folder: return FileSentence(change);
    case ChangeSubject::Key:
    case ChangeSubject::Value: return RegistrySentence(change);
  }
  return "";
}

std::string PlanLine(const Change& change) {
  std::string line(1, Sign(change.action));
  switch (change.subject) {
    case ChangeSubject::File: return line + " file " + Shown(change) + PlanNote(change);
    case ChangeSubject::Folder: return line + " folder " + Shown(change);
    case ChangeSubject::Key: return line + " key " + change.path;
    case ChangeSubject::Value: break;
  }
  // A changed default value reads "~ value [KEY] @ = NEW (was OLD)". A made value drops the "was"
  // part, and a deleted one drops the new value.
  line += " value [" + change.path + "] " + (change.name.empty() ? std::string("@") : change.name);
  if (change.action != ChangeAction::Deleted) line += " = " + change.after;
  if (change.action != ChangeAction::Made) line += " (was " + change.before + ")";
  return line;
}
