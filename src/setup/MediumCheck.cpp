/*
 * Checks a setup medium folder and returns findings, each an error or warning with a file, an
 * optional line, what is wrong and what to do. MediumChecker::Run runs four checks in a fixed
 * order: the settings file, the category folders, the licence and information texts, then the
 * add-on script in "tvl". The settings check must come first. It fills settings_, lines_ and
 * release_, and the [REGISTER], palette and platform-folder checks read them. FindingLine,
 * FindingsSummary and HasErrors turn the returned list into text, a count and a pass/fail answer.
 */
#include "MediumCheck.h"

#include <algorithm>
#include <optional>

#include "AnsiText.h"
#include "Categories.h"
#include "FileSystem.h"
#include "IdeReleases.h"
#include "MediumNames.h"
#include "PathList.h"
#include "SettingsFile.h"
#include "Shortcut.h"
#include "TVLSetup.h"
#include "TextFile.h"
#include "TrustedPaths.h"

namespace {

// Keys read by name from the lines with no section, compared ignoring case; a name not listed here
// is reported as unknown.
const char* const kKnownKeys[] = {"Language",     "Component",      "ComponentVersion", "PrimaryDirectory",
                                  "DocType",      "AdditionalPalette", "DefaultPalette", "RegistrySection",
                                  "HelpTitle",    "Message",        "Message1",         "Message2",
                                  "Message3",     "Company"};
// Keywords accepted in [DELETE]; membership is tested ignoring case by IsOneOf.
const char* const kDeleteKeywords[] = {"FILE", "COMPONENT", "HELP", "PACKAGE"};
const char* const kRegisterKeywords[] = {"COMPONENT", "PACKAGE", "HELP"};
// Section headers are recognised only when the whole line equals one of these, ignoring case.
const char* const kSections[] = {"[DELETE]", "[REGISTER]"};

// Edits that turn a into b, ignoring the case of a to z.
size_t EditDistance(const std::string& a, const std::string& b) {
  const std::string x = UpperAscii(a);
  const std::string y = UpperAscii(b);
  // Single-row Levenshtein: row[j] holds the distance from the first i letters of x to the first j
  // of y. "DELTE" to "DELETE" ends at 1.
  std::vector<size_t> row(y.size() + 1);
  for (size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= x.size(); ++i) {
    // diagonal keeps the previous row's row[j-1] before it is overwritten, which the substitution
    // step needs.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= y.size(); ++j) {
      const size_t above = row[j];
      // The three moves are deletion, insertion and substitution; a match costs nothing.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

// The known name a misspelt one most likely meant: at most two edits away, and fewer than half
// its letters.
template <typename Names>
std::optional<std::string> NearestName(const std::string& written, const Names& known) {
  // No candidate yields nullopt, and the callers then list all names instead of suggesting one.
  std::optional<std::string> nearest;
  // Starting at 3 admits at most two edits. Because the comparison is strict, the first name of
  // the list wins a tie. "Compnent" against "Component" is 1 edit and 2 < 9, so it is suggested;
  // "[DEL]" against "[DELETE]" is 3 edits and is refused.
  size_t best = 3;
  for (const char* name : known) {
    const size_t distance = EditDistance(written, name);
    // The second test keeps short names from matching anything: a 3-letter name accepts only one
    // edit, since 2 edits give 4, which is not below 3.
    if (distance < best && distance * 2 < std::string(name).size()) {
      best = distance;
      nearest = name;
    }
  }
  return nearest;
}

// True when text equals any name, ignoring case.
template <typename Names>
bool IsOneOf(const std::string& text, const Names& names) {
  for (const char* name : names)
    if (SameTextAscii(text, name)) return true;
  return false;
}

// Joins the names with ", ", for the hints that list every choice.
template <typename Names>
std::string NamesList(const Names& names) {
  std::string list;
  for (const char* name : names) list += (list.empty() ? "" : ", ") + std::string(name);
  return list;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// One check of one medium: where the findings go, and what the checks share.
class MediumChecker {
 public:
  // Keeps references only, so medium and disk must outlive the checker. Call Run once, because it
  // moves the findings out.
  MediumChecker(const MediumToCheck& medium, Disk& disk) : medium_(medium), disk_(disk) {}

  std::vector<MediumFinding> Run() {
    // Must run first: it sets release_, which the category checks below read.
    CheckSettingsFile();
    CheckCategories();
    CheckTexts();
    CheckAddOnScript();
    return std::move(findings_);
  }

 private:
  std::string PathOf(const std::string& relative) const { return AddBackslash(medium_.folder) + relative; }

  // A line of 0 means the finding concerns the file as a whole; FindingLine then prints no number.
  void Error(const std::string& file, size_t line, const std::string& what, const std::string& todo) {
    findings_.push_back({FindingSeverity::Error, file, line, what, todo});
  }
  void Warning(const std::string& file, size_t line, const std::string& what, const std::string& todo) {
    findings_.push_back({FindingSeverity::Warning, file, line, what, todo});
  }

  // --- the settings file ---

  void CheckSettingsFile() {
    // The settings file is named after the program, so a renamed program needs a renamed .ini.
    settingsName_ = medium_.programName + ".ini";
    const std::string path = PathOf(settingsName_);
    std::string text;
    // A missing or unreadable file returns early with settings_, lines_ and release_ left empty,
    // and the checks after this one still run.
    if (!disk_.IsFile(path)) {
      Error(settingsName_, 0, "The settings file is missing: the program stops at start",
            "Put the settings file beside the program, named as the program with \".ini\"");
      return;
    }
    if (!disk_.ReadText(path, &text)) {
      Error(settingsName_, 0, "The settings file cannot be read: the program stops at start",
            "Make it a readable text file of the ANSI code page");
      return;
    }
    settings_ = SettingsFile::FromText(text);
    lines_ = SectionLines(settings_);
    // The release decides what the sections' entries do.
    if (medium_.edition == SetupEdition::Full) {
      // Only the full edition looks up the later releases; in the classic edition release_ stays
      // empty, so the rules for 2009 and later never apply there.
      const LaterIdeName later = FindLaterIde(settings_.Value("Language"));
      if (later.kind == LaterIdeName::Known) release_ = later;
    }
    CheckLines();
    CheckKeysInSections();
    CheckLanguage();
    CheckProduct();
    CheckPrimaryDirectory();
  }

  // Blank and ";" lines are skipped. Headers, [DELETE] and [REGISTER] entries each get their own
  // check, lines in other sections are passed over, and only lines before any section reach
  // CheckKeyLine.
  void CheckLines() {
    for (const SectionLine& line : lines_) {
      if (line.text.empty() || line.text[0] == ';') continue;
      if (line.header) {
        CheckSectionHeader(line);
      } else if (SameTextAscii(line.section, "[DELETE]")) {
        CheckDeleteEntry(line);
      } else if (SameTextAscii(line.section, "[REGISTER]")) {
        CheckRegisterEntry(line);
      } else if (!line.section.empty()) {
        // The lines of a section the program does not know: named with their section.
        continue;
      } else {
        // Above the first section or in one the program does not know: the keyed lookup reads it.
        CheckKeyLine(line);
      }
    }
  }

  void CheckSectionHeader(const SectionLine& line) {
    // Any other header that starts with a known section, such as "[DELETE] old", gets its own
    // warning below; the rest are checked for a likely misspelling.
    if (IsOneOf(line.text, kSections)) return;
    for (const char* section : kSections)
      if (StartsWithAscii(line.text, section)) {
        Warning(settingsName_, line.number,
                "Section line " + Quoted(line.text) + " has text after its \"]\": it opens no section, and the " +
                    section + " lines below it are ignored",
                std::string("Write ") + section + " alone on its line");
        return;
      }
    std::optional<std::string> nearest = NearestName(line.text, kSections);
    Warning(settingsName_, line.number, "Unknown section " + Quoted(line.text) + ": no section of this name is read",
            nearest ? "Did you mean " + *nearest + "?" : "The sections are " + NamesList(kSections));
  }

  void CheckKeyLine(const SectionLine& line) {
    // line.number counts from 1, so the raw text is taken from index number-1. The raw text keeps
    // its blanks, which the blank check below needs.
    const std::string& raw = settings_.lines()[line.number - 1];
    const size_t equals = raw.find('=');
    if (equals == std::string::npos) {
      Warning(settingsName_, line.number, "Line " + Quoted(line.text) + " has no \"=\": it is ignored",
              "Write a key as Name=value, or begin a comment with \";\"");
      return;
    }
    const std::string name = raw.substr(0, equals);
    // An exact match goes to the repeat check. A match only after trimming, such as "Language
    // =Delphi 7", is an error, because the keyed lookup does not trim and so never reads it.
    for (const char* key : kKnownKeys) {
      if (SameTextAscii(name, key)) {
        CheckRepeatedKey(line, key);
        return;
      }
      if (SameTextAscii(Trim(name), key)) {
        Error(settingsName_, line.number,
              std::string("Key ") + key + " is written with a blank beside its name: it is not read",
              std::string("Write ") + key + "= at the start of the line, without blanks");
        return;
      }
    }
    std::optional<std::string> nearest = NearestName(Trim(name), kKnownKeys);
    Warning(settingsName_, line.number, "Unknown key " + Quoted(name) + ": it is ignored",
            nearest ? "Did you mean " + *nearest + "?" : "Remove the line, or name one of the keys: " + NamesList(kKnownKeys));
  }

  void CheckRepeatedKey(const SectionLine& line, const std::string& key) {
    std::optional<size_t> first = settings_.LineOf(key);
    if (!first || *first + 1 == line.number) return;
    // A section entry read as the key is named by CheckKeysInSections.
    if (IsOneOf(lines_[*first].section, kSections)) return;
    Warning(settingsName_, line.number,
            "Key " + key + " is given again: the first one, on line " + std::to_string(*first + 1) + ", is used",
            "Remove one of the two lines");
  }

  // A section entry whose keyword equals a key ignoring case is what the key reads when it stands
  // above the key's own line.
  void CheckKeysInSections() {
    // For each known key, the first line that the lookup matches is looked at. If that line sits
    // in [DELETE] or [REGISTER], an entry such as "COMPONENT=..." is what the key Component reads.
    for (const char* key : kKnownKeys) {
      std::optional<size_t> first = settings_.LineOf(key);
      if (!first || !IsOneOf(lines_[*first].section, kSections)) continue;
      Error(settingsName_, *first + 1,
            "The " + lines_[*first].section + " line " + Quoted(lines_[*first].text) + " is read as the key " + key +
                ", which it stands above",
            std::string("Put the keys above the first section"));
    }
  }

  // The older IDEs that a Language value binds: each has its own key below SOFTWARE\Borland.
  bool IsOlderIde(const IdeTarget& target) const {
    // Accepted versions: Delphi 2 to 7, BCB 1 and 3 to 6, and BDS 2005 to 2007. Delphi 8 or BCB 2
    // is refused.
    const int32_t v = target.version;
    const bool bdsYear = v >= 2005 && v <= 2007;
    // The classic edition takes any release from 2005 on as a BDS, by its number alone.
    if (medium_.edition == SetupEdition::Classic && bdsYear)
      return SameTextAscii(target.name, "BDS") || SameTextAscii(target.name, "Delphi");
    if (SameTextAscii(target.name, "Delphi")) return v >= 2 && v <= 7;
    if (SameTextAscii(target.name, "BCB")) return v == 1 || (v >= 3 && v <= 6);
    if (SameTextAscii(target.name, "BDS")) return bdsYear;
    return false;
  }

  void CheckLanguage() {
    const std::optional<size_t> index = settings_.LineOf("Language");
    const size_t line = index ? *index + 1 : 0;
    const std::string language = settings_.Value("Language");
    if (language.empty()) {
      Error(settingsName_, line, "Language names no IDE: nothing can be installed",
            "Name the target IDE, such as Language=Delphi 7");
      return;
    }
    if (medium_.edition == SetupEdition::Full) {
      // A Known later name is accepted and an Unknown one is an error. Any other kind falls
      // through to the older-IDE test, as every name does in the classic edition.
      const LaterIdeName later = FindLaterIde(language);
      if (later.kind == LaterIdeName::Known) return;
      if (later.kind == LaterIdeName::Unknown) {
        Error(settingsName_, line, "Language " + Quoted(language) + " names no release that this Setup knows",
              "Name it as its product is named, such as Delphi 10.4 Sydney or RAD Studio 12, or by its key, "
              "such as BDS 23.0");
        return;
      }
    }
    const IdeTarget target = SplitLanguage(language);
    if (IsOlderIde(target)) return;
    Error(settingsName_, line, "Language " + Quoted(language) + " names no IDE that this Setup can install into",
          "Write the IDE's name, one blank and its version number, such as Delphi 7, BCB 6 or BDS 2006");
  }

  void CheckProduct() {
    const std::optional<size_t> index = settings_.LineOf("Component");
    const std::string component = settings_.Value("Component");
    if (component.empty())
      Warning(settingsName_, index ? *index + 1 : 0,
              "Component names no product: the window title, the finish page and the Add/Remove Programs entry "
              "lack its name",
              "Name the product, such as Component=Norvik");
    // Built as the program builds its title, such as "Norvik for Delphi 7". A "\" in Component or
    // in Language is caught, even when Component is empty.
    const std::string title = component + " for " + settings_.Value("Language");
    if (title.find('\\') != std::string::npos)
      Error(settingsName_, index ? *index + 1 : 0,
            "The product " + Quoted(title) +
                " holds \"\\\", which the name of its Add/Remove Programs entry cannot hold: the program stops at start",
            "Take the \"\\\" out of Component and Language");
    if (settings_.Value("RegistrySection").empty())
      Warning(settingsName_, 0,
              "RegistrySection is missing: the saved choices and the install log are kept beside those of other "
              "products without one",
              "Name the product's own key, such as RegistrySection=Norvik\\Install");
  }

  void CheckPrimaryDirectory() {
    const std::optional<size_t> index = settings_.LineOf("PrimaryDirectory");
    if (!index) return;
    for (const std::string& item : SplitPathList(settings_.Value("PrimaryDirectory"))) {
      // A macro is the IDE's to resolve when the choice is used.
      if (item.empty() || item[0] == '\\' || IsAbsoluteFolder(item) || StartsWithAscii(item, "$(")) continue;
      Warning(settingsName_, *index + 1,
              "PrimaryDirectory item " + Quoted(item) +
                  " is neither below the IDE's folder nor a full path: it counts from wherever the program runs",
              "Begin it with \"\\\" for a folder below the IDE's, or with a drive, such as C:\\Components");
    }
  }

  void UnknownKeyword(const SectionLine& line, const char* const* first, const char* const* last) {
    // Copies the array range into a vector, because NearestName and NamesList iterate a container
    // of names.
    std::vector<const char*> keywords(first, last);
    std::optional<std::string> nearest = NearestName(line.entry.keyword, keywords);
    Warning(settingsName_, line.number,
            "Unknown " + line.section + " keyword " + Quoted(line.entry.keyword) + ": the line is ignored",
            nearest ? "Did you mean " + *nearest + "?" : "The keywords are " + NamesList(keywords));
  }

  bool SectionLineHasEntry(const SectionLine& line) {
    if (line.hasEquals) return true;
    Warning(settingsName_, line.number, "Line " + Quoted(line.text) + " in " + line.section + " has no \"=\": it is ignored",
            "Write an entry as KEYWORD=value, or begin a comment with \";\"");
    return false;
  }

  // What the removal's [DELETE] walk skips, and why.
  void CheckDeleteEntry(const SectionLine& line) {
    // Only the first reason that applies is reported, in the order below. "FILE=*.dcu" is a bare
    // name, so it gets the mask warning.
    if (!SectionLineHasEntry(line)) return;
    const SectionEntry& entry = line.entry;
    if (!IsOneOf(entry.keyword, kDeleteKeywords)) {
      UnknownKeyword(line, std::begin(kDeleteKeywords), std::end(kDeleteKeywords));
      return;
    }
    const std::string named = "[DELETE] " + entry.keyword + " " + Quoted(entry.value);
    if (entry.value.empty()) {
      Warning(settingsName_, line.number, "[DELETE] " + entry.keyword + " has no value: it is skipped, as it would match everything",
              "Name what to delete, or remove the line");
    } else if ((entry.keyword == "FILE" || entry.keyword == "HELP") && !IsBareFileName(entry.value)) {
      Warning(settingsName_, line.number,
              named + " is skipped: it must be a bare file name, without \"\\\", \"/\", \":\" or \"..\"",
              "Name the file alone; the IDE's own folders are searched");
    } else if (entry.keyword == "FILE" && !IsSpecificFileMask(entry.value)) {
      Warning(settingsName_, line.number, named + " is skipped: a mask without a name would match every file of its kind",
              "Name the product's files, such as PelmoraOld*.dcu");
    } else if (entry.keyword == "HELP" && !IsHelpFileName(entry.value)) {
      Warning(settingsName_, line.number, named + " is skipped: it names no one help file",
              "Name the help file with its extension and without wildcards, such as PelmoraOld.hlp");
    } else if (entry.keyword == "PACKAGE" && (entry.value == "." || entry.value == "\\")) {
      Warning(settingsName_, line.number, named + " is skipped: it names no package",
              "Name the old package, such as PelmoraOld");
    }
  }

  void CheckRegisterEntry(const SectionLine& line) {
    if (!SectionLineHasEntry(line)) return;
    const SectionEntry& entry = line.entry;
    if (!IsOneOf(entry.keyword, kRegisterKeywords)) {
      UnknownKeyword(line, std::begin(kRegisterKeywords), std::end(kRegisterKeywords));
    } else if (entry.keyword == "COMPONENT") {
      CheckRegisteredComponent(line);
    } else if (entry.keyword == "PACKAGE") {
      // For PACKAGE, only the text before the first blank is the file name: "PelmoraGrid.bpl
      // extra" checks PelmoraGrid.bpl. HELP uses the whole value.
      CheckRegisteredFile(line, TextBefore(entry.value, " "), Category::Package);
    } else {
      CheckRegisteredFile(line, entry.value, Category::Help);
    }
  }

  void CheckRegisteredComponent(const SectionLine& line) {
    // An empty class is warned in every edition. The later-release note applies only when release_
    // is set.
    if (line.entry.value.empty())
      Warning(settingsName_, line.number, "[REGISTER] COMPONENT names no class", "Name the component's class, or remove the line");
    else if (release_)
      Warning(settingsName_, line.number,
              "[REGISTER] COMPONENT is not used for " + release_->title +
                  ": its packages place their components on the palette themselves",
              "Remove the line, or keep it for the older IDEs");
  }

  // A file that [REGISTER] names must come from the category's folder of the medium.
  void CheckRegisteredFile(const SectionLine& line, const std::string& name, Category category) {
    const std::string folder = InfoOf(category).sourceFolder;
    const std::string named = "[REGISTER] " + line.entry.keyword + " " + Quoted(name);
    if (name.empty()) {
      Error(settingsName_, line.number, "[REGISTER] " + line.entry.keyword + " names no file: its registration fails",
            "Name a file of the " + folder + " folder, or remove the line");
      return;
    }
    if (!IsBareFileName(name)) {
      Error(settingsName_, line.number,
            named + " is refused: it must be a bare file name, without \"\\\", \"/\", \":\" or \"..\"",
            "Name the file alone, as it lies in the " + folder + " folder");
      return;
    }
    // Any one of the places holding the file is enough. For a later release a package may lie only
    // in "<folder>\Win64" and still pass.
    std::vector<std::string> places = {folder + "\\" + name};
    // A release from 2009 on finds the Win32 and Win64 builds in their platform folders.
    if (release_ && category == Category::Package)
      for (const char* platform : {"Win32", "Win64"}) places.push_back(folder + "\\" + platform + "\\" + name);
    for (const std::string& place : places)
      if (disk_.IsFile(PathOf(place))) return;
    Error(settingsName_, line.number, named + " is not in the " + folder + " folder: its registration fails",
          "Put " + name + " into " + folder + ", or correct the name");
  }

  // --- the category folders ---

  void CheckCategories() {
    // Each category is checked by its source folder below the medium. A missing folder is only a
    // warning, because a product may have no files of that kind.
    for (const CategoryInfo& info : kCategories) {
      const std::string folder = info.sourceFolder;
      // INVALID_FILE_ATTRIBUTES stands for "not there"; the other branches tell a plain file and a
      // linked folder apart from a real folder.
      const DWORD attributes = disk_.Attributes(PathOf(folder));
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        Warning(folder, 0, "The category folder is missing: the category cannot be chosen",
                "Add the folder with the category's files, unless the product has none");
      } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Error(folder, 0, "The category's name is taken by a file: the category cannot be chosen",
              "Make it a folder that holds the category's files");
      } else if (IsLinkedFolder(attributes)) {
        Error(folder, 0, "The category folder is a junction or symbolic link, which the copy does not follow",
              "Put the files themselves into the folder");
      } else {
        CheckCategoryFolder(info);
      }
    }
  }

  void CheckCategoryFolder(const CategoryInfo& info) {
    const std::string folder = info.sourceFolder;
    const std::vector<Disk::FolderEntry> entries = disk_.ListFolder(PathOf(folder));
    // Entries whose names begin with "." do not count, so a folder holding only ".svn" is empty.
    // An empty folder gets no further check.
    const bool empty = std::none_of(entries.begin(), entries.end(),
                                    [](const Disk::FolderEntry& entry) { return entry.name[0] != L'.'; });
    if (empty) {
      Warning(folder, 0, "The category folder is empty: the category cannot be chosen",
              "Put the category's files into it, or remove it");
      return;
    }
    CheckPlatformFolders(info, entries);
    CheckTree(folder, entries);
  }

  // Every name below a category folder that the copy cannot keep, and every linked folder it does
  // not enter; names that begin with "." are not copied and not looked at.
  void CheckTree(const std::string& folder, const std::vector<Disk::FolderEntry>& entries) {
    for (const Disk::FolderEntry& entry : entries) {
      // The test reads the first character, so each entry's name must be non-empty.
      if (entry.name[0] == L'.') continue;
      const bool isFolder = entry.attributes & FILE_ATTRIBUTE_DIRECTORY;
      // A name that does not map exactly to the ANSI code page is reported with its displayable
      // form, and a folder with such a name is not entered.
      std::optional<std::string> name = ExactAnsiName(entry.name);
      if (!name) {
        Error(folder + "\\" + DisplayAnsiName(entry.name), 0,
              std::string("The name cannot be kept in the system's code page: the ") +
                  (isFolder ? "folder and everything in it are" : "file is") + " not copied",
              "Rename it with characters of the ANSI code page, without \"\\\", \"/\" or \":\"");
        continue;
      }
      const std::string path = folder + "\\" + *name;
      if (IsLinkedFolder(entry.attributes)) {
        Error(path, 0, "The folder is a junction or symbolic link: it is not copied",
              "Put the files themselves in its place");
      } else if (isFolder) {
        // Recurses with the path relative to the medium, so findings name paths such as
        // "Source\Sub\File.pas".
        CheckTree(path, disk_.ListFolder(PathOf(path)));
      }
    }
  }

  // The releases 2009 to XE build for Win32 alone: their other platform folders are not copied.
  void CheckPlatformFolders(const CategoryInfo& info, const std::vector<Disk::FolderEntry>& entries) {
    // Applies only with a later release whose key number is below 9, and only to the four
    // categories that can hold platform folders.
    if (!release_ || release_->release->keyNumber >= 9) return;
    const Category category = info.category;
    if (category != Category::Package && category != Category::Unit && category != Category::Header &&
        category != Category::Source)
      return;
    for (const Disk::FolderEntry& entry : entries) {
      if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      std::optional<std::string> name = ExactAnsiName(entry.name);
      // An unreadable name yields an empty platform and is skipped, so *name below is read only
      // when it holds a value.
      const std::string platform = name ? PlatformKeyName(*name) : std::string();
      if (platform.empty() || platform == "Win32") continue;
      Warning(std::string(info.sourceFolder) + "\\" + *name, 0,
              release_->title + " has no " + platform + " platform: the folder is not installed",
              "Remove the folder, or name a release from XE2 on in Language");
    }
  }

  // --- the licence and the information text ---

  void CheckTexts() {
    // The information text is also named after the program. Its absence is only a warning.
    const std::string info = medium_.programName + ".txt";
    std::string text;
    if (!disk_.IsFile(PathOf(info)))
      Warning(info, 0, "The information text is missing: the Info button opens nothing",
              "Put the product's information text beside the program as " + info);
    else if (!disk_.ReadText(PathOf(info), &text))
      Warning(info, 0, "The information text cannot be read", "Make it a readable text file");

    const bool rtf = disk_.IsFile(PathOf("license.rtf"));
    const bool txt = disk_.IsFile(PathOf("license.txt"));
    if (rtf && txt)
      Warning("license.txt", 0, "The licence license.txt is never shown: license.rtf is shown instead",
              "Keep one of the two");
    if (!rtf && !txt) return;
    // license.rtf takes precedence when both exist, as start-up shows it, so only that file is
    // read and checked for empty text.
    const std::string licence = rtf ? "license.rtf" : "license.txt";
    if (!disk_.ReadText(PathOf(licence), &text))
      Error(licence, 0, "The licence cannot be read: the program stops before anything is installed",
            "Make it a readable file");
    else if (Trim(text).empty())
      Warning(licence, 0, "The licence is empty: the user is asked to accept an empty text",
              "Put the licence text into it, or remove the file");
  }

  // --- the add-on script ---

  void CheckAddOnScript() {
    // Runs only when the medium has a "tvl" folder.
    if (!disk_.IsDirectory(PathOf("tvl"))) return;
    const std::string script = "tvl\\Setup.dat";
    const bool library = disk_.IsFile(PathOf("tvl\\tvl.dll"));
    std::string text;
    // A missing script is an error only when tvl.dll is there; without the library nothing would
    // read it.
    if (!disk_.IsFile(PathOf(script))) {
      if (library)
        Error(script, 0, "The add-on script is missing: the add-on installation ends with \"Configuration file not found\"",
              "Put Setup.dat into tvl, or take tvl.dll out");
      return;
    }
    if (!disk_.ReadText(PathOf(script), &text)) {
      Error(script, 0, "The add-on script cannot be read: the add-on installation fails", "Make it a readable text file");
      return;
    }
    if (!library)
      Warning("tvl\\tvl.dll", 0, "The add-on library is missing: the add-on is never offered and its script never runs",
              "Put tvl.dll into tvl, or remove the tvl folder");
    // Shared across lines so that each LINKAS knows whether any COPYFILE stood above it; numbering
    // of the script's lines starts at 1.
    bool copiedBefore = false;
    const std::vector<std::string> lines = SplitLines(text);
    for (size_t index = 0; index < lines.size(); ++index)
      CheckScriptLine(script, index + 1, lines[index], copiedBefore);
  }

  // One line as the add-on installer parses it.
  void CheckScriptLine(const std::string& script, size_t number, const std::string& line, bool& copiedBefore) {
    const ScriptLine parsed = ParseScriptLine(line);
    switch (parsed.kind) {
      case lkUnknown: {
        const std::string text = Trim(line);
        // Blank and ";" lines are not findings. For the suggestion only the text before "=" is
        // compared with the script keywords.
        if (text.empty() || text[0] == ';') return;
        std::optional<std::string> nearest = NearestName(Trim(TextBefore(line, "=")), ScriptKeywords);
        Warning(script, number, "Unknown add-on line " + Quoted(text) + ": it is skipped",
                nearest ? "Did you mean " + *nearest + "?" : "The keywords are " + NamesList(ScriptKeywords));
        return;
      }
      case lkCopyFile:
        CheckCopyFile(script, number, parsed.value);
        copiedBefore = true;
        return;
      case lkLinkAs:
        if (!IsPlainLinkName(parsed.value))
          Error(script, number,
                "LINKAS " + Quoted(parsed.value) + " is refused: a shortcut's name has no \"\\\", \"/\", \":\" or \"..\"",
                "Name the shortcut alone, such as Tavrel Readme");
        else if (!copiedBefore)
          Warning(script, number, "LINKAS stands before any COPYFILE: no shortcut is made",
                  "Put it after the COPYFILE of the file it starts");
        return;
      // Other kinds that parse need no check here.
      default:
        return;
    }
  }

  // The files a COPYFILE value names in the setup's "tvl" folder, as the installer's search finds
  // them: none at all, or one whose name cannot be kept, fails the add-on there.
  void CheckCopyFile(const std::string& script, size_t number, const std::string& value) {
    const std::string named = "COPYFILE " + Quoted(value);
    if (value.empty()) {
      Error(script, number, "COPYFILE names no file: the add-on installation fails here", "Name a file of the tvl folder");
      return;
    }
    // The value may hold a subfolder and a mask. "docs\*.txt" lists "tvl\docs" and matches "*.txt"
    // against its file names, skipping folders.
    const std::string pattern = PathOf("tvl\\" + value);
    const std::string mask = ExtractFileName(pattern);
    bool matched = false;
    for (const Disk::FolderEntry& entry : disk_.ListFolder(ExtractFilePath(pattern))) {
      if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      std::optional<std::string> name = ExactAnsiName(entry.name);
      // A name that does not map to ANSI is matched by its displayable form, so it still counts as
      // a match and is reported as an error.
      if (!MaskMatchesLongName(name ? *name : DisplayAnsiName(entry.name), mask)) continue;
      matched = true;
      if (!name)
        Error(script, number,
              named + " matches " + Quoted(DisplayAnsiName(entry.name)) +
                  ", whose name cannot be kept in the system's code page: the add-on installation fails here",
              "Rename the file with characters of the ANSI code page");
    }
    // The error is raised once for the whole value, after every entry has been looked at.
    if (!matched)
      Error(script, number, named + " matches no file in the tvl folder: the add-on installation fails here",
            "Put the file into tvl, or correct the name");
  }

  // The settings state below is filled by CheckSettingsFile; release_ holds a value only for a
  // Known later name in the full edition.
  const MediumToCheck& medium_;
  Disk& disk_;
  std::vector<MediumFinding> findings_;
  std::string settingsName_;
  SettingsFile settings_;
  std::vector<SectionLine> lines_;
  std::optional<LaterIdeName> release_;
};

}  // namespace

std::vector<MediumFinding> CheckMedium(const MediumToCheck& medium, Disk& disk) {
  // A new checker for each call, so no findings carry over from one medium to the next.
  return MediumChecker(medium, disk).Run();
}

std::string FindingLine(const MediumFinding& finding) {
  // Adds a closing "." unless the text already ends in ".", "?" or "!". {Warning, "Setup.ini", 12,
  // "Unknown key \"Lang\": it is ignored", "Did you mean Language?"} gives: warning:
  // Setup.ini(12): Unknown key "Lang": it is ignored. Did you mean Language?
  auto sentence = [](const std::string& text) {
    return !text.empty() && std::string(".?!").find(text.back()) == std::string::npos ? text + "." : text;
  };
  std::string line = finding.severity == FindingSeverity::Error ? "error: " : "warning: ";
  line += finding.file;
  if (finding.line > 0) line += "(" + std::to_string(finding.line) + ")";
  line += ": " + sentence(finding.what);
  if (!finding.todo.empty()) line += " " + sentence(finding.todo);
  return line;
}

std::string FindingsSummary(const std::vector<MediumFinding>& findings) {
  const auto errors = std::count_if(findings.begin(), findings.end(),
                                    [](const MediumFinding& f) { return f.severity == FindingSeverity::Error; });
  // Every finding that is not an error is counted as a warning.
  const auto warnings = static_cast<long>(findings.size()) - errors;
  // The plural is dropped only for exactly one: one error and three warnings give "1 error, 3
  // warnings", and none gives "0 errors".
  auto counted = [](long n, const char* noun) { return std::to_string(n) + " " + noun + (n == 1 ? "" : "s"); };
  return counted(errors, "error") + ", " + counted(warnings, "warning");
}

bool HasErrors(const std::vector<MediumFinding>& findings) {
  // Warnings alone never make this true.
  return std::any_of(findings.begin(), findings.end(),
                     [](const MediumFinding& f) { return f.severity == FindingSeverity::Error; });
}
