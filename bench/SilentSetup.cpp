#include "SilentSetup.h"

#include <cstdio>

#include "AnswersFile.h"
#include "BenchClock.h"

double TimedRun(const std::string& program, const std::string& options, DWORD* exitCode) {
  // Without a console or standard handles, as a deployment tool starts it: the log lines go
  // to the log file only.
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION process = {};
  std::string commandLine = "\"" + program + "\" " + options;
  std::string folder = program.substr(0, program.rfind('\\'));
  *exitCode = DWORD(-1);
  double start = Now();
  if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                      folder.c_str(), &startup, &process))
    return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  double seconds = Now() - start;
  GetExitCodeProcess(process.hProcess, exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return seconds;
}

SilentSetup::SilentSetup(const std::string& program, const std::string& work)
    : program_(program), answers_(work + "\\answers.ini"), log_(work + "\\silent.log"),
      ide_(Delphi7(work + "\\silent-ide")) {
  // A prefix that already holds a Delphi 7 is used as it is; one made here goes again.
  madeIde_ = !registry_.OpenKey(RegRoot::LocalMachine, ide_.baseKey(), RegAccess::Read);
  if (madeIde_) ide_.Build(registry_);
}

SilentSetup::~SilentSetup() {
  if (madeIde_) {
    registry_.DeleteTree(RegRoot::LocalMachine, ide_.baseKey());
    registry_.DeleteTree(RegRoot::CurrentUser, ide_.baseKey());
  }
}

bool SilentSetup::Answer(const std::string& target) {
  Answers answers;
  answers.palette = "Norvik";
  answers.addOn = false;
  for (size_t i = 0; i < kAnswerCategories.size(); ++i) {
    answers.categories[i].install = true;
    answers.categories[i].folder = target + "\\" + kAnswerCategories[i];
  }
  std::string error;
  if (!SaveAnswers(answers_, answers, &error)) std::printf("answers file: %s\n", error.c_str());
  return error.empty();
}

double SilentSetup::Install(DWORD* exitCode) {
  return Run("/Silent /AcceptLicense \"/Answers=" + answers_ + "\" \"/Log=" + log_ + "\"", exitCode);
}

double SilentSetup::Remove(DWORD* exitCode) { return Run("/Silent /Remove \"/Log=" + log_ + "\"", exitCode); }

double SilentSetup::Run(const std::string& options, DWORD* exitCode) {
  DeleteFileA(log_.c_str());  // each run writes its log afresh, as on a machine deployed once
  return TimedRun(program_, options, exitCode);
}
