/*
 * Keeps the install log in the settings component's section `section_`. `Add` writes each numbered
 * record at once as "<name><n>", taking n from the running count held in `counts_`. `WriteCounts`
 * (or `KeepLeftovers`) later stores those counts as "<name>Count". `Read` scans every value in the
 * section once and ignores the counts, so it also picks up records whose counts were never
 * written. Each read and write selects `section_` first, so other code moving the component's
 * current section between calls does no harm.
 */
#include "InstallLog.h"

#include <algorithm>

#include "AnsiText.h"
#include "PathList.h"
#include "TrustedPaths.h"

std::string ReadStoredText(TRegistry& settings, SetupEdition edition, const std::string& name,
                           const std::string& defaultText) {
  // The fallback's type follows the edition. Whichever type the stored value turns out to have,
  // wide text is converted to ANSI and anything else is taken as plain text.
  Variant fallback =
      edition == SetupEdition::Full ? Variant::Wide(AnsiToWide(defaultText)) : Variant::String(defaultText);
  Variant value = settings.ReadValue(name, fallback);
  return value.basicType() == varOleStr ? WideToAnsi(value.wideText) : value.text;
}

namespace {

struct RecordName {
  LogRecord kind;
  const char* name;
  bool countedWhenNone;  // the count is written also when there is none
};

// The stored names, as every earlier build wrote them.
constexpr RecordName kRecordNames[] = {
    {LogRecord::Folder, "Dir", true},           {LogRecord::FolderThereBefore, "ExistingDir", false},
    {LogRecord::File, "File", true},            {LogRecord::KeptFile, "KeptFile", false},
    {LogRecord::KeptFolder, "KeptDir", false},  {LogRecord::Package, "Package", true},
    {LogRecord::Package64, "PackageX", false},  {LogRecord::Component, "Component", true},
    {LogRecord::Help, "Help", true},            {LogRecord::HtmlHelp, "HtmlHelp", false},
};

// Every `LogRecord` enumerator appears in `kRecordNames`, so the empty result is not reached for
// them.
const char* NameOf(LogRecord kind) {
  for (const RecordName& record : kRecordNames)
    if (record.kind == kind) return record.name;
  return "";
}

const char kPathOverride[] = "PathOverride";
const char kPathOverrideMade[] = "PathOverrideMade";
const char kHtmlHelpKeyMade[] = "HtmlHelpKeyMade";
const char kPathsChanged[] = "EnvOptionsUpdate";
const char kSourceDir[] = "SourceDir";
const char kRemovalProgram[] = "RemovalProgram";

// The number of a record name "<name><n>": n from 1 without leading zeros, up to the largest
// 32-bit number; 0 for any other text.
int32_t RecordNumber(const std::string& digits) {
  // A leading zero is refused so that "File01" is not read as a second "File1". Examples: "12"
  // gives 12, "007" gives 0. "2147483647" is accepted, and "2147483648" gives 0. Ten digits always
  // fit in `int64_t`, so the loop cannot overflow.
  if (digits.empty() || digits.size() > 10 || digits[0] == '0') return 0;
  int64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number <= INT32_MAX ? static_cast<int32_t>(number) : 0;
}

// Every platform's value name of every library path.
std::vector<std::string> LibraryPathLogNames() {
  std::vector<std::string> names;
  for (LibraryPath which : {LibraryPath::Search, LibraryPath::Browsing, LibraryPath::Include})
    for (const std::string& platform : PlatformNames()) names.push_back(LibraryPathLogName(which, platform));
  return names;
}

}  // namespace

std::string LibraryPathLogName(LibraryPath which, const std::string& platform) {
  std::string name = which == LibraryPath::Search     ? "SearchPath"
                     : which == LibraryPath::Browsing ? "BrowsePath"
                                                      : "IncludePath";
  // The platform is compared ignoring case. An empty platform or "win32" gives "SearchPath", and
  // "Win64" gives "SearchPath_Win64".
  if (!platform.empty() && !SameTextAscii(platform, "Win32")) name += "_" + platform;
  return name;
}

std::vector<std::string> LoggedInstallation::LibraryPathEntries(LibraryPath which, const std::string& platform) const {
  auto found = libraryPaths.find(LibraryPathLogName(which, platform));
  return found == libraryPaths.end() ? std::vector<std::string>() : found->second;
}

void InstallLog::Add(LogRecord kind, const std::string& value) {
  // The pre-increment makes each kind's records count from 1: the first `File` is written as
  // "File1", the next as "File2". Only the stored record is written here; its count stays in
  // memory until `WriteCounts`.
  Write(NameOf(kind) + std::to_string(++counts_[kind]), value);
}

void InstallLog::AddHtmlHelp(const LoggedHtmlHelp& entry) {
  // "<title>|<full path>": no path holds a "|".
  Add(LogRecord::HtmlHelp, entry.title + "|" + entry.path);
}

void InstallLog::NoteHtmlHelpKeyMade(const std::string& key) {
  // Only the first non-empty key is kept, and later calls leave it as it is. An empty key is
  // ignored.
  if (!key.empty() && Text(kHtmlHelpKeyMade).empty()) Write(kHtmlHelpKeyMade, key);
}

void InstallLog::AddLibraryPathEntry(LibraryPath which, const std::string& platform, const std::string& entry) {
  const std::string name = LibraryPathLogName(which, platform);
  // This reads, appends and writes back the joined list, so each call adds one entry to whatever
  // the value already holds.
  std::vector<std::string> logged = SplitPathList(Text(name));
  logged.push_back(entry);
  Write(name, JoinPathList(logged));
}

void InstallLog::AddPathOverrideEntry(const std::string& entry, bool valueMade) {
  std::vector<std::string> logged = SplitPathList(Text(kPathOverride));
  logged.push_back(entry);
  Write(kPathOverride, JoinPathList(logged));
  // The flag is only ever set to "1". A later call with `valueMade` false does not clear it.
  if (valueMade) Write(kPathOverrideMade, "1");
}

void InstallLog::NotePathsChanged() { Write(kPathsChanged, "1"); }

void InstallLog::NoteSourceDir(const std::string& dir) { Write(kSourceDir, dir); }

void InstallLog::NoteRemovalProgram(const std::string& path) { Write(kRemovalProgram, path); }

void InstallLog::WriteCounts() {
  settings_.SetSection(section_);
  for (const RecordName& record : kRecordNames) {
    // Kept files and folders are counted by `KeepLeftovers`. Writing their counts here would
    // overwrite those with this run's zero.
    if (record.kind == LogRecord::KeptFile || record.kind == LogRecord::KeptFolder) continue;  // the removal's
    const int32_t count = Count(record.kind);
    // A kind only some IDEs have: the logs of every other IDE stay as they were.
    if (count || record.countedWhenNone) settings_.WriteValue(std::string(record.name) + "Count", Variant::Integer(count));
  }
}

void InstallLog::StartInstallation() {
  // The "ExistingDir" records left by `KeepLeftovers` stay in the log. If it wrote ExistingDir1
  // and ExistingDir2, the count of 2 is kept, so this installation's next one becomes ExistingDir3
  // instead of overwriting ExistingDir1.
  const int32_t thereBefore = Count(LogRecord::FolderThereBefore);
  counts_.clear();
  if (thereBefore) counts_[LogRecord::FolderThereBefore] = thereBefore;
}

int32_t InstallLog::Count(LogRecord kind) const {
  auto found = counts_.find(kind);
  return found == counts_.end() ? 0 : found->second;
}

LoggedInstallation InstallLog::Read() {
  // One pass over what the key holds: numbered records by kind, the other values by name (the
  // registry's names ignore case).
  std::map<LogRecord, std::vector<std::pair<int32_t, std::string>>> numbered;
  std::map<std::string, std::string> values;
  settings_.SetSection(section_);
  for (auto& [name, text] : settings_.ReadTexts()) {
    // The name is split at its first digit. "File12" gives the prefix "File" and number 12.
    // "FileCount" has no digit, so its number is 0. "SearchPath_Win64" gives the prefix
    // "SearchPath_Win", which matches no record, so it remains only a plain value.
    size_t digits = name.find_first_of("0123456789");
    int32_t number = digits == std::string::npos ? 0 : RecordNumber(name.substr(digits));
    // Only a record's name (in any letter case) followed by a number names a record.
    for (const RecordName& record : kRecordNames)
      if (number != 0 && SameTextAscii(name.substr(0, digits), record.name))
        numbered[record.kind].emplace_back(number, text);
    // Numbered records are also stored here under their upper-cased names. Lookups only ask for
    // the single values, so these extra entries are never read.
    values[UpperAscii(name)] = std::move(text);
  }
  auto texts = [&](LogRecord kind) {
    auto& found = numbered[kind];
    // Records are ordered by their number. Gaps, such as File1 and File3 without File2, are kept
    // in that order.
    std::sort(found.begin(), found.end());
    std::vector<std::string> ordered;
    for (auto& record : found) ordered.push_back(std::move(record.second));
    return ordered;
  };
  auto value = [&](const std::string& name) {
    auto found = values.find(UpperAscii(name));
    return found == values.end() ? std::string() : found->second;
  };
  LoggedInstallation logged;
  logged.folders = texts(LogRecord::Folder);
  logged.foldersThereBefore = texts(LogRecord::FolderThereBefore);
  logged.files = texts(LogRecord::File);
  logged.keptFiles = texts(LogRecord::KeptFile);
  logged.keptFolders = texts(LogRecord::KeptFolder);
  logged.packages = texts(LogRecord::Package);
  logged.packages64 = texts(LogRecord::Package64);
  logged.components = texts(LogRecord::Component);
  logged.helpFiles = texts(LogRecord::Help);
  for (const std::string& item : texts(LogRecord::HtmlHelp)) {
    // The split is at the last "|", so a title may contain "|" but a path may not. An item with no
    // "|" is dropped.
    const size_t bar = item.rfind('|');
    if (bar != std::string::npos) logged.htmlHelp.push_back({item.substr(0, bar), item.substr(bar + 1)});
  }
  logged.htmlHelpKeyMade = value(kHtmlHelpKeyMade);
  logged.pathOverride = SplitPathList(value(kPathOverride));
  logged.pathOverrideMade = value(kPathOverrideMade) == "1";
  logged.removalProgram = value(kRemovalProgram);
  for (const std::string& name : LibraryPathLogNames()) {
    const std::string entries = value(name);
    // Empty values are left out of the map, and `LibraryPathEntries` returns an empty list for
    // them.
    if (!entries.empty()) logged.libraryPaths[name] = SplitPathList(entries);
  }
  return logged;
}

std::string InstallLog::SourceDir() { return Text(kSourceDir); }

void InstallLog::Clear() { settings_.ClearSection(section_); }

void InstallLog::KeepLeftovers(const std::vector<std::string>& keptFiles, const std::vector<std::string>& keptFolders,
                               const std::vector<std::string>& foldersThereBefore) {
  Clear();
  // Both the section and the in-memory counts are reset, so the leftover records number from 1.
  counts_.clear();
  for (const std::string& file : keptFiles) Add(LogRecord::KeptFile, file);
  for (auto dir = keptFolders.rbegin(); dir != keptFolders.rend(); ++dir) {
    Add(LogRecord::KeptFolder, *dir);
    // A kept folder that was there before also gets an "ExistingDir" record. `StartInstallation`
    // then carries that count over to the next installation.
    if (NamesSamePath(foldersThereBefore, *dir)) Add(LogRecord::FolderThereBefore, *dir);
  }
  settings_.SetSection(section_);
  // Counts are written only for kinds that have records, so a removal that had nothing to leave
  // writes no counts.
  for (LogRecord kind : {LogRecord::KeptFile, LogRecord::KeptFolder, LogRecord::FolderThereBefore})
    if (Count(kind)) settings_.WriteValue(std::string(NameOf(kind)) + "Count", Variant::Integer(Count(kind)));
}

std::string InstallLog::Text(const std::string& name) {
  settings_.SetSection(section_);
  // A missing value reads as empty text.
  return ReadStoredText(settings_, edition_, name, "");
}

void InstallLog::Write(const std::string& name, const std::string& value) {
  settings_.SetSection(section_);
  settings_.WriteValue(name, Variant::String(value));
}
