// The demo medium's add-on, installed for real: its script, the built tvl.dll and cxRemove.exe,
// the real registry (with the keys it changes moved into a scratch key), the real shell link and
// the uninstall command started as Windows would start it.
#include <gtest/gtest.h>
#include <windows.h>

#include "AnsiText.h"
#include "ForwardingRegistry.h"
#include "ScriptedInteraction.h"
#include "TVLSetup.h"
#include "TestSupport.h"
#include "UniqueHandle.h"
#include "Win32Registry.h"

namespace {

// A path of the build machine as the Windows programs under Wine see it.
std::string HostPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

bool CopyFolderFiles(const std::string& from, const std::string& to) {
  WIN32_FIND_DATAA entry;
  UniqueFind find(FindFirstFileA((from + "\\*").c_str(), &entry));
  if (!find) return false;
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (!CopyFileA((from + "\\" + entry.cFileName).c_str(), (to + "\\" + entry.cFileName).c_str(), FALSE))
      return false;
  } while (FindNextFileA(find.get(), &entry));
  return true;
}

// Runs a command line with its output going to a file (Wine's service processes may inherit
// the handle and outlive the program, so no pipe) and returns what it printed.
std::string RunAndCapture(const std::string& commandLine, const std::string& outputFile) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  UniqueFile output(CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!output) return "<no output file>";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output.get();
  startup.hStdError = output.get();
  PROCESS_INFORMATION process{};
  std::string line = commandLine;
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return "<not started>";
  UniqueKernelHandle processHandle(process.hProcess);
  UniqueKernelHandle threadHandle(process.hThread);
  WaitForSingleObject(processHandle.get(), 30000);
  output.reset();
  return ReadTextFile(outputFile);
}

TEST(DemoAddOnTest, InstallsFromTheDemoMediumAndItsEntryStartsTheRemover) {
  TempDir temp;
  std::string setupDir = temp / "Medium\\";
  std::string tvl = setupDir + "tvl";
  ASSERT_TRUE(ForceDirectories(tvl));
  ASSERT_TRUE(CopyFolderFiles(HostPath(DEMO_TVL_DIR), tvl));
  ASSERT_TRUE(CopyFileA(HostPath(TVL_DLL_FILE).c_str(), (tvl + "\\tvl.dll").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA(HostPath(CXREMOVE_FILE).c_str(), (tvl + "\\cxRemove.exe").c_str(), FALSE));

  Win32Registry real;
  ScratchKey scratch(real);
  ForwardingRegistry registry(real);
  registry.Redirect(RegRoot::CurrentUser, kAddOnKey, RegRoot::CurrentUser, scratch.path() + "\\Tavrel");
  registry.Redirect(RegRoot::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                    RegRoot::CurrentUser, scratch.path() + "\\Shell Folders");
  registry.Redirect(RegRoot::LocalMachine, kUninstallRootKey, RegRoot::CurrentUser, scratch.path() + "\\Uninstall");
  std::string addOnDir = temp / "Tools\\Tavrel";
  std::string programs = temp / "Start Menu\\Programs";
  std::string windowsDir = temp / "Win Dir";
  ASSERT_TRUE(ForceDirectories(windowsDir));
  // An earlier add-on whose library is gone: the add-on goes back into its folder.
  ASSERT_TRUE(SetRegString(registry, RegRoot::CurrentUser, kAddOnKey, "dll", addOnDir + "\\tvl.dll"));
  ASSERT_TRUE(SetRegString(registry, RegRoot::CurrentUser,
                           "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Programs",
                           programs));

  ScriptedInteraction ui;
  ui.QueueAnswer(MessageAnswer::Yes);  // the offer
  ui.QueueAnswer(MessageAnswer::Ok);   // PLUGIN
  ui.QueueAnswer(MessageAnswer::Ok);   // MESSAGE
  std::vector<std::string> finish;
  TAddOnSetup setup(registry, ui, setupDir);
  setup.SetWindowsDir(windowsDir);
  setup.SetMessageSink([&finish](const std::string& text) { finish.push_back(text); });
  setup.OfferAddOnSetup();

  EXPECT_EQ(ui.messages().size(), 3u);
  EXPECT_EQ(ui.unanswered(), 0);
  ASSERT_EQ(finish.size(), 1u);
  EXPECT_EQ(finish[0],
            "Tavrel 2.1 Installation\r\rTavrel is installed.\rStart it from the Tavrel group of the Programs menu.");
  for (const char* name : {"tvl.dll", "tvlkeys.txt", "tvlnews.txt", "Tavrel.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(FileExists(addOnDir + "\\" + name));
  }
  EXPECT_FALSE(FileExists(addOnDir + "\\Setup.dat"));
  EXPECT_FALSE(FileExists(addOnDir + "\\cxRemove.exe"));
  HMODULE library = LoadLibraryA((addOnDir + "\\tvl.dll").c_str());
  ASSERT_NE(library, nullptr);
  auto version = reinterpret_cast<int(__stdcall*)()>(reinterpret_cast<void*>(GetProcAddress(library, "TvlVersion")));
  EXPECT_TRUE(version && version() == 0x0201);
  FreeLibrary(library);

  EXPECT_TRUE(FileExists(programs + "\\Tavrel\\Tavrel Readme.lnk"));
  EXPECT_EQ(GetRegString(registry, RegRoot::CurrentUser, kAddOnKey, "dll"), addOnDir + "\\tvl.dll");

  std::string keyName = "Tavrel Add-On [" + PathHash(UpperAscii(addOnDir)) + "]";
  std::string entryKey = std::string(kUninstallRootKey) + "\\" + keyName;
  EXPECT_EQ(GetRegString(registry, RegRoot::LocalMachine, entryKey, "DisplayName"), "Tavrel Add-On");
  std::string command = GetRegString(registry, RegRoot::LocalMachine, entryKey, "UninstallString");
  EXPECT_EQ(command, "\"" + windowsDir + "\\cxRemove.exe\" \"" + keyName + "\"");
  EXPECT_EQ(RunAndCapture(command, temp / "remover.out"), keyName + "\r\n");

  // A second setup with the same library offers nothing.
  ScriptedInteraction later;
  TAddOnSetup again(registry, later, setupDir);
  again.OfferAddOnSetup();
  EXPECT_TRUE(later.messages().empty());
}

}  // namespace
