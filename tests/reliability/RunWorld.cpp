/*
 * Shared pieces of the interruption runs: redirection of the run's keys into a scratch key, a run
 * medium written to disk, snapshots of registry trees and folders as flat path-to-text maps, and
 * starting a child process and waiting for its exit code. The child and the tests each apply
 * RedirectRunKeys to their own ForwardingRegistry, so both work on the same scratch copies of the
 * IDE, setup and uninstall keys. Two snapshots taken this way compare entry by entry.
 */
#include "RunWorld.h"

#include <windows.h>

#include "TestSupport.h"
#include "UniqueHandle.h"

// Each key a run touches under either root is mapped to a subkey of scratch in the current user
// hive, for example LocalMachine SOFTWARE\Borland to <scratch>\LM\Borland, so the five redirected
// trees sit side by side under one key that a test can delete as a whole.
void RedirectRunKeys(ForwardingRegistry& registry, const std::string& scratch) {
  registry.Redirect(RegRoot::LocalMachine, "SOFTWARE\\Borland", RegRoot::CurrentUser, scratch + "\\LM\\Borland");
  registry.Redirect(RegRoot::CurrentUser, "SOFTWARE\\Borland", RegRoot::CurrentUser, scratch + "\\CU\\Borland");
  registry.Redirect(RegRoot::CurrentUser, "software\\Calderix", RegRoot::CurrentUser, scratch + "\\CU\\Calderix");
  const char* uninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  registry.Redirect(RegRoot::LocalMachine, uninstall, RegRoot::CurrentUser, scratch + "\\LM\\Uninstall");
  registry.Redirect(RegRoot::CurrentUser, uninstall, RegRoot::CurrentUser, scratch + "\\CU\\Uninstall");
}

// The settings file of the run medium: a [DELETE] section naming files, a component and a package
// of an older release, and a [REGISTER] section with two components, two packages and a help file,
// all lines ended by CR LF.
std::string RunSettings() {
  return "Component=Norvik\r\n"
         "ComponentVersion=4.2\r\n"
         "Language=Delphi 7\r\n"
         "PrimaryDirectory=C:\\Components\\Norvik\r\n"
         "RegistrySection=Norvik\\Install\r\n"
         "\r\n"
         "[DELETE]\r\n"
         "FILE=PelmoraOld*.dcu\r\n"
         "COMPONENT=TPelmoraOldGrid\r\n"
         "PACKAGE=PelmoraOld\r\n"
         "\r\n"
         "[REGISTER]\r\n"
         "COMPONENT=TPelmoraGrid\r\n"
         "COMPONENT=TPelmoraNavigator\r\n"
         "PACKAGE=dclPelmoraD7.bpl Norvik Pelmora Components\r\n"
         "PACKAGE=dclPelmoraDbD7.bpl Norvik Pelmora Data\r\n"
         "HELP=Pelmora.hlp\r\n";
}

void FillRunMedium(const std::string& medium, size_t bigFileSize) {
  WriteTextFile(medium + "\\Setup.ini", RunSettings());
  for (const char* name : {"dclPelmoraD7.bpl", "dclPelmoraDbD7.bpl", "PelmoraD7.dcp", "PelmoraDbD7.dcp", "PelmoraD7.bpi"})
    WriteTextFile(medium + "\\Package\\" + name, name);
  for (int i = 1; i <= 6; ++i) WriteTextFile(medium + "\\Units\\PelmoraUnit" + std::to_string(i) + ".dcu", "unit");
  // The single large file, filled with 'o', gives a timed kill a chance to land in the middle of a
  // copy.
  WriteTextFile(medium + "\\Units\\PelmoraBig.obj", std::string(bigFileSize, 'o'));
  WriteTextFile(medium + "\\Include\\PelmoraGrid.hpp", "header");
  for (int i = 1; i <= 4; ++i) WriteTextFile(medium + "\\Source\\PelmoraUnit" + std::to_string(i) + ".pas", "source");
  for (const char* demo : {"Grid", "Navigator"})
    for (const char* file : {"Demo.dpr", "Main.pas", "Main.dfm"})
      WriteTextFile(medium + "\\Demos\\" + demo + "\\" + file, file);
  WriteTextFile(medium + "\\Help\\Pelmora.hlp", "help");
  WriteTextFile(medium + "\\Help\\Pelmora.cnt", "contents");
  WriteTextFile(medium + "\\Doc\\Guide.pdf", "guide");
  WriteTextFile(medium + "\\Doc\\Api\\Index.htm", "index");
}

// A key that cannot be opened adds nothing; an opened one adds an entry ending in "\" with empty
// text, so an empty key left behind still shows up as a difference.
void AddRegistrySnapshot(Registry& registry, RegRoot root, const std::string& key, Snapshot* snapshot) {
  std::unique_ptr<RegKey> open = registry.OpenKey(root, key, RegAccess::Read);
  if (!open) return;
  (*snapshot)[key + "\\"] = "";
  std::string name;
  RegValue value;
  // Enumeration ends at the first status other than Ok; each value is kept as its type number, a
  // colon and its raw bytes, so a change of kind alone also counts as a change.
  for (uint32_t i = 0; open->EnumValue(i, &name, &value) == RegStatus::Ok; ++i)
    (*snapshot)[key + "\\" + name] = std::to_string(value.type) + ":" + std::string(value.data.begin(), value.data.end());
  std::vector<std::string> subKeys;
  open->SubKeyNames(&subKeys);
  // Recurses depth first into every subkey, each under its full path.
  for (const std::string& sub : subKeys) AddRegistrySnapshot(registry, root, key + "\\" + sub, snapshot);
}

void AddFolderSnapshot(const std::string& dir, Snapshot* snapshot) {
  WIN32_FIND_DATAA entry;
  // A folder that does not exist or cannot be listed adds nothing, not even its own entry.
  UniqueFind find(FindFirstFileA((dir + "\\*").c_str(), &entry));
  if (!find) return;
  (*snapshot)[dir + "\\"] = "";
  do {
    std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = dir + "\\" + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      AddFolderSnapshot(path, snapshot);
      continue;
    }
    std::string content = ReadTextFile(path);
    // Contents over 4096 bytes are replaced by the size and a rolling sum (times 131 plus the
    // byte, wrapping in 64 bits), so a snapshot holds no copy of the big file yet still tells a
    // cut copy apart.
    if (content.size() > 4096) {
      uint64_t sum = 0;
      for (unsigned char c : content) sum = sum * 131 + c;
      content = "size " + std::to_string(content.size()) + " sum " + std::to_string(sum);
    }
    (*snapshot)[path] = content;
  } while (FindNextFileA(find.get(), &entry));
}

// Turns every forward slash into a backslash and puts "Z:" in front.
std::string HostPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

int RunProcess(const std::string& commandLine) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // A start can fail for a moment on a loaded machine; try again before giving up.
  bool started = false;
  DWORD error = 0;
  // Up to five attempts, 200 ms apart; the command line is copied afresh each time because
  // CreateProcessA may change the buffer it is given.
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    std::string line = commandLine;
    started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    if (!started) {
      error = GetLastError();
      Sleep(200);
    }
  }
  // A start that failed all five times returns -1000 minus the last error code.
  if (!started) return -1000 - static_cast<int>(error);
  // Both handles are owned here, so they are closed on every return that follows.
  UniqueKernelHandle thread(process.hThread);
  UniqueKernelHandle handle(process.hProcess);
  // Waits with no time limit, so a child that never ends holds up the test.
  WaitForSingleObject(handle.get(), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(handle.get(), &code);
  return static_cast<int>(code);
}
