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

class CountingKey : public RegKey {
 public:
  CountingKey(std::unique_ptr<RegKey> inner, Countdown& countdown) : inner_(std::move(inner)), countdown_(countdown) {}
  RegStatus QueryValue(const std::string& name, RegValue* value) const override { return inner_->QueryValue(name, value); }
  RegStatus SetValue(const std::string& name, const RegValue& value) override {
    countdown_.BeforeWrite();
    return inner_->SetValue(name, value);
  }
  RegStatus DeleteValue(const std::string& name) override {
    countdown_.BeforeWrite();
    return inner_->DeleteValue(name);
  }
  RegStatus EnumValue(uint32_t index, std::string* name, RegValue* value) const override {
    return inner_->EnumValue(index, name, value);
  }
  RegStatus SubKeyNames(std::vector<std::string>* names) const override { return inner_->SubKeyNames(names); }
  RegStatus DeleteSelf() override {
    countdown_.BeforeWrite();
    return inner_->DeleteSelf();
  }

 private:
  std::unique_ptr<RegKey> inner_;
  Countdown& countdown_;
};

class CountingRegistry : public Registry {
 public:
  CountingRegistry(Registry& inner, Countdown& countdown) : inner_(inner), countdown_(countdown) {}
  std::unique_ptr<RegKey> OpenKey(RegRoot root, const std::string& path, RegAccess access, RegStatus* status) override {
    return Wrap(inner_.OpenKey(root, path, access, status));
  }
  std::unique_ptr<RegKey> CreateKey(RegRoot root, const std::string& path, RegAccess access, RegStatus* status) override {
    return Wrap(inner_.CreateKey(root, path, access, status));
  }
  RegStatus DeleteTree(RegRoot root, const std::string& path) override {
    countdown_.BeforeWrite();
    return inner_.DeleteTree(root, path);
  }

 private:
  std::unique_ptr<RegKey> Wrap(std::unique_ptr<RegKey> key) {
    if (!key) return nullptr;
    return std::make_unique<CountingKey>(std::move(key), countdown_);
  }
  Registry& inner_;
  Countdown& countdown_;
};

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
  RedirectedRegistry redirected(real);
  RedirectRunKeys(redirected, scratch);
  CountingRegistry registry(redirected, countdown);
  ScriptedInteraction ui;
  MemorySetupView view;
  TSetupForm form(registry, ui, view, SetupEdition::Full, medium + "\\Setup.exe", {});
  if (!form.FormCreate()) return 3;
  for (const CategoryInfo& info : kCategories) view.SetPathText(info.category, target + "\\" + info.sourceFolder);
  view.SetPathText(Category::Help, "$(DELPHI)\\Help");
  view.SetPaletteText("Norvik");
  form.OKBtnClick();

  std::ofstream result(argv[6], std::ios::binary | std::ios::trunc);
  result << "writes " << countdown.writes() << "\nms " << GetTickCount64() - started << "\n" << view.FinishText();
  return 0;
}
