// Installs the run medium headless in a process of its own, counting every registry write, and
// ends itself with TerminateProcess right before the chosen write or after a chosen time, as a
// killed task or a power cut would end it. The tests then remove what it left.
//
// InstallChild <scratch key> <medium> <target root> <kill before write n, 0: never>
//              <kill after ms, 0: never> <result file>
// The result file gets "writes <n>" and the finish page's text when the run ends by itself.

#include <windows.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "MainUnit.h"
#include "MemorySetupView.h"
#include "RunWorld.h"
#include "ScriptedInteraction.h"
#include "Win32Registry.h"

namespace {

class Countdown {
 public:
  explicit Countdown(long killAt) : killAt_(killAt) {}
  // Called before every write: the one numbered killAt never happens.
  void BeforeWrite() {
    ++writes_;
    if (writes_ == killAt_) TerminateProcess(GetCurrentProcess(), kKilledExitCode);
  }
  long writes() const { return writes_; }

 private:
  long killAt_;
  long writes_ = 0;
};

// Every write goes through the countdown first: values set and deleted, keys and trees deleted.
void CountWrites(ForwardingRegistry& registry, Countdown& countdown) {
  auto write = [&countdown](const RegCall&) -> std::optional<RegStatus> {
    countdown.BeforeWrite();
    return std::nullopt;
  };
  registry.onSetValue = write;
  registry.onDeleteValue = write;
  registry.onDeleteSelf = write;
  registry.onDeleteTree = write;
}

DWORD WINAPI KillLater(void* milliseconds) {
  Sleep(static_cast<DWORD>(reinterpret_cast<uintptr_t>(milliseconds)));
  TerminateProcess(GetCurrentProcess(), kKilledExitCode);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) return 2;
  const ULONGLONG started = GetTickCount64();
  const std::string scratch = argv[1], medium = argv[2], target = argv[3];
  Countdown countdown(std::stol(argv[4]));
  if (long ms = std::stol(argv[5]))
    CloseHandle(CreateThread(nullptr, 0, KillLater, reinterpret_cast<void*>(static_cast<uintptr_t>(ms)), 0, nullptr));

  Win32Registry real;
  ForwardingRegistry registry(real);
  RedirectRunKeys(registry, scratch);
  CountWrites(registry, countdown);
  ScriptedInteraction ui;
  MemorySetupView view;
  TSetupForm form({registry, RealDisk(), ui}, view, SetupEdition::Full, medium + "\\Setup.exe");
  if (!form.FormCreate()) return 3;
  for (const CategoryInfo& info : kCategories) view.SetPathText(info.category, target + "\\" + info.sourceFolder);
  view.SetPathText(Category::Help, "$(DELPHI)\\Help");
  view.SetPaletteText("Norvik");
  form.OKBtnClick();

  std::ofstream result(argv[6], std::ios::binary | std::ios::trunc);
  result << "writes " << countdown.writes() << "\nms " << GetTickCount64() - started << "\n" << view.FinishText();
  return 0;
}
