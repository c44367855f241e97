#include "KeptCopy.h"

#include <windows.h>

#include <cstdlib>

#include "FileSystem.h"
#include "PathList.h"
#include "SettingsFile.h"
#include "TextFile.h"
#include "TrustedPaths.h"
#include "UniqueHandle.h"

namespace {

const char kMarker[] = "/FinishRemoval";
// How long the copy waits for the removal to end before it tries all the same.
constexpr DWORD kWaitForRemoval = 5 * 60 * 1000;

bool SameBytes(const std::string& a, const std::string& b) {
  std::string first, second;
  return ReadWholeFile(a, &first, nullptr, UINT64_MAX) && ReadWholeFile(b, &second, nullptr, UINT64_MAX) &&
         first == second;
}

// The folder that holds file, without its trailing "\", as the folder functions take it.
std::string FolderOf(const std::string& file) { return WithoutTrailingBackslashes(ExtractFilePath(file)); }

// A new folder of its own in the temporary folder; empty when none could be made.
std::string NewTemporaryFolder() {
  const std::string temp = UserTempFolder();
  if (temp.empty()) return std::string();
  const std::string base = temp + "Setup removal " +
                           std::to_string(GetCurrentProcessId()) + "-";
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string folder = base + std::to_string(GetTickCount() + attempt);
    if (CreateDirectoryA(folder.c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
  }
  return std::string();
}

}  // namespace

bool IsKeptCopyDeletion(const std::vector<std::string>& arguments) {
  return arguments.size() >= 3 && arguments[0] == kMarker;
}

bool StartKeptCopyDeletion(const KeptCopy& kept) {
  const std::string& keptProgram = kept.program;
  const std::string folder = NewTemporaryFolder();
  if (folder.empty()) return false;
  const std::string copy = folder + "\\" + ExtractFileName(keptProgram);
  if (!CopyFileA(keptProgram.c_str(), copy.c_str(), TRUE)) {
    RemoveDirectoryA(folder.c_str());
    return false;
  }
  std::string commandLine = "\"" + copy + "\" " + kMarker + " " + std::to_string(GetCurrentProcessId()) + " \"" +
                            keptProgram + "\"";
  for (const std::string& folder : kept.folders) commandLine += " \"" + folder + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  // Started in its own folder, so that it holds no folder of the installation open.
  if (!CreateProcessA(copy.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                      &process)) {
    DeleteFileA(copy.c_str());
    RemoveDirectoryA(folder.c_str());
    return false;
  }
  UniqueKernelHandle thread(process.hThread);
  UniqueKernelHandle started(process.hProcess);
  return true;
}

bool DeleteKeptCopy(const KeptCopy& kept, const std::string& ownProgram) {
  if (!IsFile(kept.program) || !SameBytes(kept.program, ownProgram)) return false;
  if (!DeleteFileA(kept.program.c_str())) return false;
  DeleteFileA(ProgramFileWithExtension(kept.program, ".ini").c_str());
  // Only empty folders go: anything else in them is not ours to take.
  RemoveDirectoryA(FolderOf(kept.program).c_str());
  // Only those that held the program: a command line cannot name any other folder.
  for (const std::string& outer : kept.folders)
    if (IsBelowFolder(kept.program, outer)) RemoveDirectoryA(outer.c_str());
  return true;
}

int FinishKeptCopyDeletion(const std::vector<std::string>& arguments) {
  if (!IsKeptCopyDeletion(arguments)) return 1;
  const DWORD processId = static_cast<DWORD>(std::strtoul(arguments[1].c_str(), nullptr, 10));
  UniqueKernelHandle removal(OpenProcess(SYNCHRONIZE, FALSE, processId));
  // A removal that has ended already cannot be opened: nothing to wait for.
  if (removal) WaitForSingleObject(removal.get(), kWaitForRemoval);
  const std::string own = ModulePath();
  const KeptCopy kept{arguments[2], std::vector<std::string>(arguments.begin() + 3, arguments.end())};
  const bool deleted = DeleteKeptCopy(kept, own);
  // This copy cannot delete itself either: the system does at the next restart, where the user
  // may ask it to (an administrator); the temporary folder is cleaned up anyway otherwise.
  MoveFileExA(own.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  MoveFileExA(FolderOf(own).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  return deleted ? 0 : 1;
}
