#pragma once
// The removal program that an installation from a packed download keeps for itself. Started
// from Add/Remove Programs it removes the installation, but a running program cannot delete its
// own file: once the removal is done it hands that over to a copy of itself in a new folder of
// the temporary folder, and ends with the removal's own exit code. The copy waits for it to end,
// deletes the kept program, its settings file and their folder, and has its own file and folder
// deleted at the next restart.

#include <string>
#include <vector>

// What the copy deletes.
struct KeptCopy {
  std::string program;               // the kept removal program, the one running
  std::vector<std::string> folders;  // the installation's folders that it alone kept, deepest first
};

// Whether the command line is the copy's: "/FinishRemoval <process id> <kept program> <folder>...".
bool IsKeptCopyDeletion(const std::vector<std::string>& arguments);

// Starts the copy for kept.program, the running program; false when it could not be started.
bool StartKeptCopyDeletion(const KeptCopy& kept);

// The copy's work, from its command line; its exit code (0 when the kept copy is gone).
int FinishKeptCopyDeletion(const std::vector<std::string>& arguments);

// Deletes the kept program, its settings file (the program's name with ".ini"), then their folder
// and those of the folders given that hold it, each when it is empty; only when the kept program
// holds the same bytes as ownProgram: the copy deletes no file but a copy of itself. True when
// the kept program is gone.
bool DeleteKeptCopy(const KeptCopy& kept, const std::string& ownProgram);
