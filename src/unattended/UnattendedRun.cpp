/*
 * Carries out a run that the command line sets going without the page. RunWithoutPage reports a
 * wrong command line or the help (in a box, or in the log when silent), or else hands over to
 * RunSilently. RunSilently opens a RunReport, loads the answers, and builds a ComposedRun around a
 * SilentInteraction and a MemorySetupView. It then drives TSetupForm through FormCreate, Install
 * and FormDestroy, logging the IDE found and each choice. ExitCodeOf maps the form's outcome and
 * failures to the exit code, and each path that opens a report ends with Finish, whose last line
 * names that code.
 */
#include "UnattendedRun.h"

#include "KeptCopy.h"

#include <windows.h>

#include "AnsiText.h"
#include "ChangeText.h"
#include "ComposedRun.h"
#include "FileSystem.h"
#include "JournalingRegistry.h"
#include "KeptCopy.h"
#include "OverlayRegistry.h"
#include "Preview.h"
#include "PreviewDisk.h"
#include "MemorySetupView.h"
#include "SettingsFile.h"
#include "SilentInteraction.h"
#include "TextFile.h"

namespace {

// Each argument is preceded by a space, so the result can follow the program path directly. An
// argument holding a space is quoted: {"/Silent", "C:\\My Log.txt"} gives " /Silent \"C:\\My
// Log.txt\"".
std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments)
    text += " " + (argument.find(' ') == std::string::npos ? argument : "\"" + argument + "\"");
  return text;
}

// The IDE as start-up found it, for the log.
std::string IdeLine(const TComponentInstall& ide) {
  // A release shows its own title; any other IDE shows its name and version number joined by a
  // space.
  std::string name = ide.Release ? ide.ReleaseTitle : ide.IdeName + " " + std::to_string(ide.IdeVersion);
  if (!ide.HasRootDir) return "Target IDE: " + name + " is not installed.";
  if (ide.NeverStarted)
    return "Target IDE: " + name + " in " + ide.RootDir + " has never been started by this user: start it once, "
           "then run Setup again.";
  return "Target IDE: " + name + " in " + ide.RootDir;
}

// Writes one line per category, in kCategories order. Each is named by the kAnswerCategories entry
// at the same index, found by pointer difference, so the two tables must stay aligned. The palette
// line appears only when the page offers a palette.
void LogChoices(const SetupView& view, const LineFunction& log) {
  for (const CategoryInfo& info : kCategories) {
    std::string name = kAnswerCategories[static_cast<size_t>(&info - kCategories.data())];
    if (!view.CategoryEnabled(info.category))
      log("Choice " + name + ": not on the medium");
    else if (view.Checked(info.category))
      log("Choice " + name + ": install to " + view.PathText(info.category));
    else
      log("Choice " + name + ": not installed");
  }
  if (view.PaletteEnabled()) log("Choice palette page: " + view.PaletteText());
}

int RunSilently(const CommandLineOptions& options, const std::vector<std::string>& arguments, Registry& registry,
                UserInteraction& desktop, SetupEdition edition, const RunOrigin& origin) {
  const std::string& programPath = origin.programPath;
  RunReport report;
  std::string error;
  // Without /Log, the program names the log itself, and OpenNew makes a fresh file beside any file
  // of that name. With /Log, the named file is appended to.
  bool logOpen =
      options.logFile.empty() ? report.OpenDefault(origin.medium, &error) : report.Open(options.logFile, &error);
  // Logged even when the file failed to open: FindOutput has already found the console or
  // redirected output, and that still gets the line.
  report.Line("Setup started: " + programPath + Joined(arguments));
  if (!origin.packedFrom.empty()) report.Line("Medium unpacked into " + origin.medium.folder);
  // The sink captures this report. report is declared first, so it outlives ui, run and form,
  // which all hold log.
  LineFunction log = report.Sink();
  // A log asked for by name that cannot be written is a wrong command line: nobody would learn
  // how the run went. Without /Log, the console is enough.
  if (!logOpen) {
    report.Line(error);
    if (!options.logFile.empty()) {
      report.Finish("", ExitCode::BadCommandLine);
      return static_cast<int>(ExitCode::BadCommandLine);
    }
  }

  Answers answers;
  // A bad answers file ends the run before any form exists, with the answers' own exit code.
  if (!options.answersFile.empty() && !LoadAnswers(options.answersFile, &answers, &error)) {
    report.Line(error);
    report.Finish("", kAnswersErrorExitCode);
    return static_cast<int>(kAnswersErrorExitCode);
  }

  // A preview's plan compares what it would change with the real registry and disk; any other
  // run reports each change as it makes it.
  SilentInteraction ui(desktop, log, options.acceptLicense);
  ComposedRun run(options, origin, registry, ui, log);
  MemorySetupView view(edition);
  bool previewed = false;
  std::string previewEnd;
  // In a preview, the plan callback only records that a plan is wanted and the text it ends with.
  // The plan itself is written once the form has finished.
  if (run.previewing())
    run.mode.showPlan = [&](const std::string& end) {
      previewed = true;
      previewEnd = end;
    };
  TSetupForm form(run.seams(), view, edition, programPath, run.mode);
  run.Attach(form);

  form.FormCreate();
  // ExitCodeOf gives Done for Started, so only an outcome that stopped FormCreate sets a different
  // code here.
  ExitCode code = ExitCodeOf(form.outcome(), form.Run);
  if (form.outcome() == RunOutcome::Started) {
    log(IdeLine(*form.Ide));
    // When the IDE is missing or was never started, the run ends with IdeNotFound and installs
    // nothing; IdeLine has already logged why.
    if (!form.Ide->HasRootDir || form.Ide->NeverStarted) {
      code = ExitCode::IdeNotFound;
    } else {
      run.QuietInstallLog(form);
      // Answer folders can be checked against the IDE's macros only now, after FormCreate has
      // found the IDE. A problem ends the run before anything reaches the page, so the form is
      // destroyed on this path too.
      std::string problem = AnsweredFolderProblem(answers, *form.Ide);
      if (!problem.empty()) {
        log(problem);
        report.Finish("", kAnswersErrorExitCode);
        form.FormDestroy();
        return static_cast<int>(kAnswersErrorExitCode);
      }
      // Answers go on the page before the choices are logged, so the log shows exactly what
      // Install will use.
      ApplyAnswers(answers, view, log);
      LogChoices(view, log);
      if (form.Install()) {
        if (options.preview) {
          previewed = true;
          previewEnd = view.FinishText();
        } else {
          log("The install log is kept in " +
              KeyName(RegRoot::CurrentUser, form.places().installLogKey));
          // An answers file without an add-on entry counts as no; /AddOn on its own is enough.
          if (options.addOn || answers.addOn.value_or(false)) form.OfferAddOn();
        }
      }
      // Computed again because Install changes both the outcome and the recorded failures.
      code = ExitCodeOf(form.outcome(), form.Run);
    }
  }
  // The removal ran from the copy its installation kept: that copy goes once this run has ended.
  if (!form.KeptCopyToDelete().program.empty() && !StartKeptCopyDeletion(form.KeptCopyToDelete()))
    log("The removal program " + form.KeptCopyToDelete().program + " could not be deleted: delete its folder by hand.");
  // A preview's log ends with its plan lines and no finish paragraphs. Any other run logs the
  // finish page's text.
  if (previewed) {
    for (const std::string& line : SplitLines(run.Plan(form, previewEnd))) log(line);
    report.Finish("", code);
  } else {
    report.Finish(view.FinishText(), code);
  }
  form.FormDestroy();
  return static_cast<int>(code);
}

}  // namespace

// For a run that installed or removed, failures are ranked files, then registration, then add-on.
// A run with several failures reports the first of these it has.
ExitCode ExitCodeOf(RunOutcome outcome, const RunState& run) {
  switch (outcome) {
    case RunOutcome::SettingsUnreadable: return ExitCode::SettingsFileUnreadable;
    case RunOutcome::LicenseNotAccepted: return ExitCode::LicenseNotAccepted;
    case RunOutcome::IdeUnknown: return ExitCode::IdeNotFound;
    case RunOutcome::IdeRunning: return ExitCode::IdeRunning;
    case RunOutcome::NothingToRemove: return ExitCode::NothingToRemove;
    case RunOutcome::FolderRefused: return ExitCode::BadCommandLine;
    case RunOutcome::MediumUnusable: return ExitCode::DownloadDamaged;
    case RunOutcome::Installed:
    case RunOutcome::Removed:
      if (run.Failed(FailureKind::Files)) return ExitCode::FilesIncomplete;
      if (run.Failed(FailureKind::Registration)) return ExitCode::RegistrationFailed;
      if (run.Failed(FailureKind::AddOn)) return ExitCode::AddOnFailed;
      return ExitCode::Done;
    case RunOutcome::Started:
    case RunOutcome::Declined: return ExitCode::Done;
  }
  return ExitCode::Done;
}

// Answers match categories by index, so answers.categories follows kCategories. An answer left
// empty keeps the page's value. Asking to install a category the medium lacks is logged; asking
// not to install one is passed over in silence.
void ApplyAnswers(const Answers& answers, SetupView& view, const LineFunction& log) {
  for (size_t i = 0; i < kCategories.size(); ++i) {
    const CategoryAnswer& answer = answers.categories[i];
    Category category = kCategories[i].category;
    if (!view.CategoryEnabled(category)) {
      if (answer.install.value_or(false))
        log(std::string("Answer ignored: the medium holds no ") + kAnswerCategories[i] + " files.");
      continue;
    }
    if (answer.install) view.SetChecked(category, *answer.install);
    if (answer.folder) view.SetPathText(category, *answer.folder);
  }
  if (answers.palette) {
    if (view.PaletteEnabled())
      view.SetPaletteText(*answers.palette);
    else if (view.PaletteText() == kPaletteFromPackage)
      log("Answer ignored: this IDE takes no palette page; each package places its own components.");
    else
      log("Answer ignored: this IDE takes no palette page.");
  }
}

// Returns at the first answered folder that still holds a macro after ide expands it. Categories
// without a folder answer are skipped.
std::string AnsweredFolderProblem(const Answers& answers, const TComponentInstall& ide) {
  for (size_t i = 0; i < kCategories.size(); ++i) {
    const std::optional<std::string>& folder = answers.categories[i].folder;
    if (!folder) continue;
    // The rest of the folder was checked when the file was read.
    if (HasUnresolvedMacro(ide.ExpandPath(*folder)))
      return std::string("Answers: Folder in [") + kAnswerCategories[i] + "] \"" + *folder +
             "\" holds a macro that " + ide.IdeName + " does not know";
  }
  return "";
}

// Categories the medium lacks stay unanswered, so feeding the result back through ApplyAnswers
// leaves them as the page has them.
Answers AnswersOf(const SetupView& view) {
  Answers answers;
  for (size_t i = 0; i < kCategories.size(); ++i) {
    Category category = kCategories[i].category;
    if (!view.CategoryEnabled(category)) continue;
    answers.categories[i].install = view.Checked(category);
    answers.categories[i].folder = view.PathText(category);
  }
  if (view.PaletteEnabled()) answers.palette = view.PaletteText();
  return answers;
}

// A settings file that cannot be loaded, or a blank Component value, falls back to the medium's
// name. For example, a Component of "A/B" gives "A_B Setup.log".
std::string DefaultLogPath(const MediumPlace& medium) {
  std::string error;
  std::optional<SettingsFile> settings = SettingsFile::Load(medium.FileWithExtension(".ini"), &error);
  std::string product = settings ? Trim(settings->Value("Component")) : std::string();
  for (char& c : product)
    if (static_cast<unsigned char>(c) < 32 || std::string("\\/:*?\"<>|").find(c) != std::string::npos) c = '_';
  std::string name = product.empty() ? medium.name + ".log" : product + " Setup.log";
  return UserTempFolder() + name;
}

// Both ways of opening look for the console before the file. A file that fails to open still
// leaves the lines going to the console.
bool RunReport::Open(const std::string& path, std::string* error) {
  FindOutput();
  return log_.Open(path, error);
}

bool RunReport::OpenDefault(const MediumPlace& medium, std::string* error) {
  FindOutput();
  std::string opened;
  return log_.OpenNew(DefaultLogPath(medium), &opened, error);
}

// Marks the report active even when no output is found. The redirected standard output is
// duplicated so the mirror holds a handle of its own, apart from the process's. Any other kind of
// output, a console included, falls to AttachParentConsole.
void RunReport::FindOutput() {
  active_ = true;
  // Output sent to a file or pipe gets the lines there; else the console of the caller, if any.
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD kind = output && output != INVALID_HANDLE_VALUE ? GetFileType(output) : FILE_TYPE_UNKNOWN;
  HANDLE copy = nullptr;
  if ((kind == FILE_TYPE_DISK || kind == FILE_TYPE_PIPE) &&
      DuplicateHandle(GetCurrentProcess(), output, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
    log_.MirrorTo(UniqueFile(copy));
  else
    log_.AttachParentConsole();
}

// Splits the text at blank lines into paragraphs, each becoming one "Finish:" line, and skips
// empty pieces. "A\r\n\r\n\r\n\r\nB" gives lines for A and B only. The exit-code line always comes
// last, even for an empty text.
void RunReport::Finish(const std::string& finishText, ExitCode code) {
  size_t start = 0;
  while (start < finishText.size()) {
    size_t end = finishText.find("\r\n\r\n", start);
    if (end == std::string::npos) end = finishText.size();
    if (end > start) log_.Line("Finish: " + finishText.substr(start, end - start));
    start = end + 4;
  }
  log_.Line(ExitCodeLine(code));
}

int RunWithoutPage(const CommandLineResult& command, const std::vector<std::string>& arguments, Registry& registry,
                   UserInteraction& desktop, SetupEdition edition, const RunOrigin& origin) {
  const std::string& programPath = origin.programPath;
  bool silent = command.silent;
  // Nobody is there to answer a system box, such as the one for a drive without its medium.
  if (silent) SetErrorMode(SetErrorMode(0) | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  std::string title = ExtractFileName(ProgramFileWithExtension(programPath, ""));
  if (!command.ok || command.options.help) {
    ExitCode code = command.ok ? ExitCode::Done : command.exitCode;
    // A wrong command line puts its error before the help; "/?" alone shows the help and ends with
    // Done.
    std::string text = command.ok ? CommandLineHelpText() : command.error + "\r\n\r\n" + CommandLineHelpText();
    if (!silent) {
      desktop.ShowMessage(title, text, command.ok ? MessageIcon::Information : MessageIcon::Error, MessageButtons::Ok);
      return static_cast<int>(code);
    }
    RunReport report;
    std::string error;
    // Only a command line that parsed may name the log; a wrong one gets the default new log. An
    // open failure is not reported, because the console still gets the lines.
    if (command.ok && !command.options.logFile.empty())
      report.Open(command.options.logFile, &error);
    else
      report.OpenDefault(origin.medium, &error);
    report.Line("Setup started: " + programPath + Joined(arguments));
    report.Line(text);
    report.Finish("", code);
    return static_cast<int>(code);
  }
  return RunSilently(command.options, arguments, registry, desktop, edition, origin);
}
