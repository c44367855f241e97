/*
 * Covers two directions. PackDownload turns a medium folder into a packed download: it loads the
 * medium's settings, runs the given check, then lists the files without the program and the
 * output. It orders the files with the top level first and the settings file ahead of them, checks
 * that every name can be unpacked safely, and writes the result. StartFromProgramFile opens the
 * running program as a packed file and unpacks into a new temporary folder up to the last
 * top-level file. It then hands the reader and unpacking to a MediumUnpacking for the rest.
 * RunPackCommand and RefuseDamagedDownload wrap these with the run report, message boxes and an
 * ExitCode returned as int.
 */
#include "PackedRun.h"

#include <algorithm>
#include <cwchar>
#include <optional>

#include "AnsiText.h"
#include "FileSystem.h"
#include "PackedFile.h"
#include "PathList.h"
#include "SettingsFile.h"
#include "TrustedPaths.h"
#include "UnattendedRun.h"

namespace {

// _wcsicmp compares the wide forms without regard to letter case.
bool SameWidePath(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

// The medium's own entries: everything but the program that packs it and the file it writes,
// when they lie in the medium's folder.
std::vector<PackSource> WithoutProgramAndOutput(std::vector<PackSource> sources, const std::string& programPath,
                                                const std::string& outPath) {
  // Both are made full paths, so different spellings of the same file still compare equal to the
  // listed sources.
  const std::wstring program = AnsiToWide(FullPathName(programPath));
  const std::wstring out = AnsiToWide(FullPathName(outPath));
  std::vector<PackSource> kept;
  for (PackSource& source : sources) {
    // Folders are never dropped; only files matching the program or output are.
    if (!source.entry.IsFolder() && (SameWidePath(source.sourcePath, program) || SameWidePath(source.sourcePath, out)))
      continue;
    kept.push_back(std::move(source));
  }
  return kept;
}

// The files at the top of the medium go first, the settings file before them: start-up reads
// only these, and they are unpacked before it while the rest follows behind the page. A download
// that is renamed still knows its medium's name by the settings file.
void TopLevelFilesFirst(std::vector<PackSource>& sources, const std::string& settingsName) {
  // Rank 0 is the settings file at the top, 1 any other top-level file, and 2 folders and anything
  // nested. stable_sort keeps the listed order within a rank. With settingsName Demo.ini, the
  // order "Lib\\a.dcu", "readme.txt", "Demo.ini" becomes Demo.ini, readme.txt, Lib\\a.dcu.
  auto rank = [&settingsName](const PackSource& source) {
    if (source.entry.IsFolder() || source.entry.path.find('\\') != std::string::npos) return 2;
    return SameTextAscii(source.entry.path, settingsName) ? 0 : 1;
  };
  std::stable_sort(sources.begin(), sources.end(),
                   [&rank](const PackSource& a, const PackSource& b) { return rank(a) < rank(b); });
}

// How many entries, from the first, are unpacked before start-up: up to the last file at the
// top of the medium (with an older packer's order, what lies between too).
size_t FirstStepEnd(const std::vector<PackedEntry>& entries) {
  // One past the last top-level file. For Demo.ini, readme.txt, Lib, Lib\\a.dcu the result is 2. A
  // nested entry lying between two top-level files is included, and a medium with no top-level
  // file gives 0.
  size_t end = 0;
  for (size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].IsFolder() && entries[i].path.find('\\') == std::string::npos) end = i + 1;
  return end;
}

// The name the medium's files are named after: that of the settings file packed first, else the
// download's own.
std::string MediumNameOf(const std::vector<PackedEntry>& entries, const std::string& programPath) {
  // The first entry must be a top-level file whose name ends in ".ini", compared without case,
  // with at least one character before it. "Demo.INI" gives "Demo".
  if (!entries.empty() && !entries.front().IsFolder()) {
    const std::string& first = entries.front().path;
    if (first.find_first_of("\\/") == std::string::npos && first.size() > 4 &&
        SameTextAscii(first.substr(first.size() - 4), ".ini"))
      return first.substr(0, first.size() - 4);
  }
  return ExtractFileName(ProgramFileWithExtension(programPath, ""));
}

// Why a download cannot be used, in the words of its start.
std::string DamageReason(const PackStatus& status) {
  switch (status.problem) {
    case PackProblem::kCutOff: return "it ends too early: the download was cut short";
    case PackProblem::kPayloadChanged: return "its contents do not match their checksum";
    case PackProblem::kTrailerDamaged: return "its end is damaged";
    case PackProblem::kTableDamaged:
    case PackProblem::kDataDamaged: return "its packed files are damaged";
    case PackProblem::kUnsafePath: return "it names a file outside its own folder";
    case PackProblem::kReadFailed: return "it cannot be read (" + SystemErrorText(status.error) + ")";
    // Problems without a wording of their own fall back to PackStatusText.
    default: return PackStatusText(status);
  }
}

std::string DamagedMessage(const std::string& programPath, const PackStatus& status) {
  // These are failures to write the unpacked files, so the message does not advise downloading
  // again.
  if (status.problem == PackProblem::kExtractFailed || status.problem == PackProblem::kLinkInTheWay)
    return "Setup cannot unpack its files: " + PackStatusText(status) + ".\r\n\r\nNothing was changed.";
  if (status.problem == PackProblem::kLaterVersion)
    return "The download \"" + programPath + "\" was made by a later version of Setup and cannot be used by this "
           "one.\r\n\r\nNothing was changed.";
  return "The download \"" + programPath + "\" is damaged: " + DamageReason(status) +
         ".\r\n\r\nNothing was changed. Download the file again.";
}

}  // namespace

ExitCode PackDownload(const std::string& programPath, const MediumPlace& medium, const std::string& outPath,
                      const MediumCheck& check, const LineFunction& say, std::string* failure) {
  // Says the text, keeps it for the caller and returns the code, so each failure below is one
  // call.
  auto fail = [&](ExitCode code, const std::string& text) {
    say(text);
    *failure = text;
    return code;
  };
  std::string error;
  const std::optional<SettingsFile> settings = SettingsFile::Load(medium.FileWithExtension(".ini"), &error);
  // An unreadable settings file stops the run before the check is made.
  if (!settings) return fail(ExitCode::SettingsFileUnreadable, error);
  const MediumVerdict verdict = check(medium);
  for (const std::string& line : verdict.lines) say(line);
  // Each line of the verdict was already said above. Only the summary is said again, while failure
  // gets the summary followed by every line for the message box.
  if (verdict.refuse) {
    std::string text = "The medium was not packed: its check found errors.";
    for (const std::string& line : verdict.lines) text += "\r\n" + line;
    say("The medium was not packed: its check found errors.");
    *failure = text;
    return verdict.exitCode;
  }

  // Made a full path once; the filter and every message below use this form.
  const std::string out = FullPathName(outPath);
  std::vector<PackSource> sources;
  PackStatus status = ListMedium(medium.folder, &sources);
  if (!status.ok()) return fail(ExitCode::PackFailed, "Not packed: " + PackStatusText(status) + ".");
  sources = WithoutProgramAndOutput(std::move(sources), programPath, out);
  TopLevelFilesFirst(sources, medium.name + ".ini");
  // Every name is checked before anything is written, so an unsafe name leaves no output file
  // behind.
  for (const PackSource& source : sources)
    if (!SafeRelativePath(source.entry.path))
      return fail(ExitCode::PackFailed,
                  "Not packed: the name \"" + source.entry.path + "\" on the medium cannot be unpacked safely.");

  PackOptions options;
  // The smallest download the coder makes: packing is slower, unpacking as fast.
  options.compression.level = 9;
  options.version = PackedVersionInfo{Trim(settings->Value("Component")), Trim(settings->Value("ComponentVersion")),
                                      Trim(settings->Value("Company"))};
  say("Packing " + std::to_string(sources.size()) + " files and folders of " + medium.folder + " into " + out);
  // The output is written from the ordered, filtered sources, which also fix the order the
  // start-up side relies on.
  status = WritePackedFile(programPath, sources, out, options);
  if (!status.ok()) return fail(ExitCode::PackFailed, "Not packed into \"" + out + "\": " + PackStatusText(status) + ".");
  uint64_t bytes = 0;
  // The total of the entries' recorded sizes, set beside the written file's size in the closing
  // line.
  for (const PackSource& source : sources) bytes += source.entry.size;
  WIN32_FILE_ATTRIBUTE_DATA written{};
  GetFileAttributesExA(out.c_str(), GetFileExInfoStandard, &written);
  say("Packed " + std::to_string(bytes) + " bytes into " + out + " (" +
      std::to_string((uint64_t(written.nFileSizeHigh) << 32) | written.nFileSizeLow) + " bytes)");
  return ExitCode::Done;
}

PackedStart StartFromProgramFile(const std::string& programPath, const std::string& tempParent, Disk& disk,
                                 const UnpackFolder::NameSource& names) {
  PackedStart start;
  auto reader = std::make_unique<PackedFileReader>();
  const PackStatus opened = reader->Open(programPath);
  // A program that cannot read itself is left to run as it always did.
  if (opened.problem == PackProblem::kNotPacked || opened.problem == PackProblem::kCannotOpen) return start;
  // From here every early return is a damaged start carrying a message for the user.
  start.kind = PackedStart::Kind::Damaged;
  if (!opened.ok()) {
    start.message = DamagedMessage(programPath, opened);
    return start;
  }
  const DWORD made = start.folder.Make(tempParent, names);
  if (made != ERROR_SUCCESS) {
    start.message = "Setup cannot unpack its files into a new folder below \"" + tempParent +
                    "\": " + SystemErrorText(made) + "\r\n\r\nNothing was changed.";
    return start;
  }
  std::vector<UnpackFolder::Entry> held;
  // The folder is told each entry's relative path and attributes before anything is unpacked into
  // it.
  for (size_t i = 0; i < reader->entries().size(); ++i)
    held.push_back({reader->relativePaths()[i], reader->entries()[i].attributes});
  start.folder.Holds(std::move(held));
  std::unique_ptr<PayloadUnpacking> unpacking = reader->Unpacking(disk, start.folder.path());
  // Only the first step runs now, synchronously; the rest waits for the MediumUnpacking made
  // below.
  const PackStatus unpacked = unpacking->UpTo(FirstStepEnd(reader->entries()));
  if (!unpacked.ok()) {
    // The new folder is removed, so a failed start leaves nothing in tempParent.
    start.folder.Remove();
    start.message = DamagedMessage(programPath, unpacked);
    return start;
  }
  start.kind = PackedStart::Kind::Unpacked;
  start.medium = {start.folder.path(), MediumNameOf(reader->entries(), programPath)};
  // DamagedMessage goes along as the failure wording, so a later failure in the rest reads like
  // one found here.
  start.rest = std::make_unique<MediumUnpacking>(std::move(reader), std::move(unpacking), programPath, DamagedMessage);
  return start;
}

namespace {

std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += " " + argument;
  return text;
}

std::string TitleOf(const std::string& programPath) { return ExtractFileName(ProgramFileWithExtension(programPath, "")); }

}  // namespace

int RunPackCommand(const CommandLineResult& command, const std::vector<std::string>& arguments,
                   UserInteraction& desktop, const RunOrigin& origin, const MediumCheck& check) {
  const CommandLineOptions& options = command.options;
  // SetErrorMode(0) returns the current mode. That mode is combined with the two flags and set
  // again, keeping earlier flags while silent runs stop the system's error boxes.
  if (command.silent) SetErrorMode(SetErrorMode(0) | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  RunReport report;
  std::string error;
  // Without a log file the report goes to a console.
  if (options.logFile.empty()) {
    report.OpenConsole();
  } else if (!report.Open(options.logFile, &error)) {
    report.Line(error);
    if (!command.silent) desktop.ShowMessage(TitleOf(origin.programPath), error, MessageIcon::Error, MessageButtons::Ok);
    // The report is closed with BadCommandLine even though its log could not be opened.
    report.Finish("", ExitCode::BadCommandLine);
    return static_cast<int>(ExitCode::BadCommandLine);
  }
  report.Line("Setup started: " + origin.programPath + Joined(arguments));
  std::string failure;
  const ExitCode code = PackDownload(origin.programPath, origin.medium, options.packFile, check, report.Sink(), &failure);
  // The message box shows failure, which PackDownload filled for every code other than Done.
  if (code != ExitCode::Done && !command.silent)
    desktop.ShowMessage(TitleOf(origin.programPath), failure, MessageIcon::Error, MessageButtons::Ok);
  report.Finish("", code);
  return static_cast<int>(code);
}

int RefuseDamagedDownload(const CommandLineResult& command, const std::vector<std::string>& arguments,
                          UserInteraction& desktop, const std::string& programPath, const std::string& message) {
  const ExitCode code = ExitCode::DownloadDamaged;
  // A log file counts only when the command line itself was read without error.
  const bool named = command.ok && !command.options.logFile.empty();
  // A report is written only for silent runs or a named log; otherwise the message box alone tells
  // the user.
  if (command.silent || named) {
    RunReport report;
    std::string error;
    if (named)
      report.Open(command.options.logFile, &error);
    else
      report.OpenDefault(MediumBeside(programPath), &error);
    report.Line("Setup started: " + programPath + Joined(arguments));
    report.Line(message);
    report.Finish("", code);
  }
  if (!command.silent) desktop.ShowMessage(TitleOf(programPath), message, MessageIcon::Error, MessageButtons::Ok);
  return static_cast<int>(code);
}
