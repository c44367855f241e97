// The program entry of both editions; SETUP_EDITION_CLASSIC selects the classic one.
// It joins the real registry, the real user interaction and the setup window to the setup
// page's logic, runs start-up, and runs the message loop when the page is to be used. A command
// line that is wrong, asks for "/?" or for a silent run goes to a run without the page.

#include <windows.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "CheckRun.h"
#include "ComposedRun.h"
#include "Edition.h"
#include "FileSystem.h"
#include "KeptCopy.h"
#include "MainUnit.h"
#include "PackedRun.h"
#include "PlanWindow.h"
#include "Resample.h"
#include "SetupWindow.h"
#include "TextFile.h"
#include "UnattendedRun.h"
#include "Win32Interaction.h"
#include "Win32Registry.h"
#include "resource.h"

namespace {

#ifdef SETUP_EDITION_CLASSIC
constexpr SetupEdition kEdition = SetupEdition::Classic;
#else
constexpr SetupEdition kEdition = SetupEdition::Full;
#endif

std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  for (int i = 1; i < __argc; ++i) arguments.push_back(__argv[i]);
  return arguments;
}

// The stored picture resampled to the image panel at this dpi; a failure leaves the panel black.
void FitSideImage(SetupWindow& window, HINSTANCE instance) {
  try {
    RgbImage stored = LoadStoredBitmapResource(instance, IDB_SIDEIMAGE);
    SIZE size = window.SideImageSize();
    window.SetSideImage(ResampleLanczos3(stored, size.cx, size.cy));
  } catch (const std::bad_alloc&) {
  }
}

// Libraries load from the system folder only, so that one named like a system library beside
// the program (as in a download folder) is never loaded. SetDefaultDllDirectories is missing
// before Windows 7 with its update; SetDllDirectory("") at least takes the current directory out.
void LimitLibrarySearchToSystemFolder() {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
  if (setDefaultDllDirectories && setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  SetDllDirectoryA("");
}

}  // namespace

// The whole program; WinMain only makes sure that an exception unwinds it, so that the folder a
// packed download was unpacked into is removed whatever happens.
static int RunProgram(HINSTANCE instance, int showCommand) {
  const std::vector<std::string> arguments = Arguments();
  // The copy a removal from its kept program started, to delete that program once it has ended.
  if (IsKeptCopyDeletion(arguments)) return FinishKeptCopyDeletion(arguments);
  const CommandLineResult command = ParseCommandLine(arguments);
  const CommandLineOptions& options = command.options;
  // A check of the medium opens no window and changes nothing.
  if (command.check) {
    SystemDisk disk;
    return RunMediumCheck(command, ModulePath(), kEdition, disk);
  }
  Win32Registry registry;
  Win32Interaction interaction(instance);

  // Started from a packed download: its payload is checked, then unpacked into a folder of this
  // run's own, which is the medium; the program's path stays the download's. Not a place any
  // library is loaded from: the search is limited to the system folder above.
  const std::string programPath = ModulePath();
  SystemDisk unpackDisk;
  PackedStart packed = StartFromProgramFile(programPath, UserTempFolder(), unpackDisk);
  if (packed.kind == PackedStart::Kind::Damaged)
    return RefuseDamagedDownload(command, arguments, interaction, programPath, packed.message);
  interaction.SetBeforeExit([&packed] { packed.End(); });
  const RunOrigin origin = packed.kind == PackedStart::Kind::Unpacked
                               ? RunOrigin{programPath, packed.medium, programPath, packed.rest.get()}
                               : RunOrigin::Beside(programPath);

  // A medium with errors is not packed: the check comes first.
  if (command.ok && !options.packFile.empty()) {
    std::string message;
    if (origin.arriving && !origin.arriving->Await(&message))
      return RefuseDamagedDownload(command, arguments, interaction, programPath, message);
    SystemDisk checkDisk;
    return RunPackCommand(command, arguments, interaction, origin, [&checkDisk](const MediumPlace& medium) {
      return CheckBeforePacking(medium, kEdition, checkDisk);
    });
  }
  if (!command.ok || options.help || options.silent)
    return RunWithoutPage(command, arguments, registry, interaction, kEdition, origin);

  // The page, with what the options add: the log, the answers put on it, the choices saved.
  const std::string title = ExtractFileName(ProgramFileWithExtension(programPath, ""));
  RunReport report;
  std::string error;
  if (!options.logFile.empty() && !report.Open(options.logFile, &error)) {
    interaction.ShowMessage(title, error, MessageIcon::Error, MessageButtons::Ok);
    return static_cast<int>(ExitCode::BadCommandLine);
  }
  for (const std::string& note : options.ignored) report.Line(note);
  Answers answers;
  if (!options.answersFile.empty() && !LoadAnswers(options.answersFile, &answers, &error)) {
    interaction.ShowMessage(title, error, MessageIcon::Error, MessageButtons::Ok);
    report.Line(error);
    report.Finish("", kAnswersErrorExitCode);
    return static_cast<int>(kAnswersErrorExitCode);
  }

  const int dpi = interaction.Dpi();
  SetupWindow window(instance, kEdition, dpi);
  if (!window.Create()) return 1;
  interaction.SetOwner(window.hwnd());

  ComposedRun run(options, origin, registry, interaction, report.active() ? report.Sink() : ComposedRun::LineFunction());
  // The form the plan and the answers' end need, once it is made.
  TSetupForm* page = nullptr;
  if (run.previewing()) {
    interaction.AllowNewFolders(false);
    run.mode.showPlan = [&](const std::string& end) {
      const std::string plan = run.Plan(*page, end);
      for (const std::string& line : SplitLines(plan)) report.Line(line);
      ShowPlanWindow(instance, window.hwnd(), title + " - Preview", plan, dpi);
      interaction.RequestEnd();
    };
  }
  if (!options.saveAnswersFile.empty())
    run.mode.afterInstall = [&] {
      if (!SaveAnswers(options.saveAnswersFile, AnswersOf(window), &error)) page->AddFinishLine(error);
    };
  TSetupForm form(run.seams(), window, kEdition, programPath, run.mode);
  page = &form;
  run.Attach(form);
  window.SetHandlers({[&form] { form.OKBtnClick(); }, [&form] { form.CancelBtnClick(); },
                      [&form] { form.InfoBtnClick(); }, [&form](int tag) { form.BrowseBtnClick(tag); },
                      [&form] { form.CloseBtnClick(); }});

  // False when the program ends instead: no settings file, removal mode, licence declined.
  bool showPage = form.FormCreate();
  if (showPage) {
    // The install log's own items are named as the files and folders they record.
    run.QuietInstallLog(form);
    std::string problem = AnsweredFolderProblem(answers, *form.Ide);
    if (!problem.empty()) {
      interaction.ShowMessage(title, problem, MessageIcon::Error, MessageButtons::Ok);
      report.Line(problem);
      report.Finish("", kAnswersErrorExitCode);
      form.FormDestroy();
      return static_cast<int>(kAnswersErrorExitCode);
    }
    ApplyAnswers(answers, window, report.Sink());
  }
  FitSideImage(window, instance);
  int exitCode = 0;
  if (showPage && !interaction.endRequested()) {
    window.Show(showCommand);
    if (packed.rest) packed.rest->StartBehindThePage();
    exitCode = RunMessageLoop(window.hwnd());
  }
  if ((!options.interactiveAsBefore() && !options.removalAsBefore()) || form.outcome() == RunOutcome::MediumUnusable) {
    exitCode = static_cast<int>(ExitCodeOf(form.outcome(), form.Run));
    report.Finish(options.preview ? std::string() : window.FinishText(), static_cast<ExitCode>(exitCode));
  }
  // The removal ran from the copy its installation kept: that copy goes once this program ends.
  if (!form.KeptCopyToDelete().program.empty() && !StartKeptCopyDeletion(form.KeptCopyToDelete()))
    report.Line("The removal program " + form.KeptCopyToDelete().program +
                " could not be deleted: delete its folder by hand.");
  form.FormDestroy();
  return exitCode;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  // First of all: the shell and COM libraries are loaded later, on their first call.
  LimitLibrarySearchToSystemFolder();
  try {
    return RunProgram(instance, showCommand);
  } catch (...) {
    // Unwound: the unpacked medium is gone. The program ends as an unhandled error ends it.
    throw;
  }
}
