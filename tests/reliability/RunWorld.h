#pragma once
// What the interrupted and the faulty runs share: the keys a run touches moved into a scratch
// key of the real registry (so that a run in another process, killed part way, leaves its
// writes where the test can read them), a medium with files enough for many interruption
// points, snapshots of the IDE's keys and of the folders, and the child program that installs.

#include <cstdint>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "ForwardingRegistry.h"
#include "Registry.h"
#include "SimulatedIde.h"
#include "TestSupport.h"
#include "Win32Registry.h"

// The keys of the IDE, the setup's own key and the uninstall entries, below scratch (a path
// below HKEY_CURRENT_USER).
void RedirectRunKeys(ForwardingRegistry& registry, const std::string& scratch);

// The settings file of these runs: Delphi 7, two components, a package, a help file.
std::string RunSettings();
// A medium with several files in every category, subfolders, and one file of bigFileSize bytes
// in Units.
void FillRunMedium(const std::string& medium, size_t bigFileSize);

// Every value below key (recursively) as "key\name" -> kind and data; every key as "key\" -> "".
using Snapshot = std::map<std::string, std::string>;
void AddRegistrySnapshot(Registry& registry, RegRoot root, const std::string& key, Snapshot* snapshot);
// Every folder and file below dir: "dir\" -> "" and "file" -> its bytes (a size and checksum for
// large files).
void AddFolderSnapshot(const std::string& dir, Snapshot* snapshot);

// A path of the build machine as the Windows programs under Wine see it.
std::string HostPath(std::string path);
// Runs commandLine and waits; the exit code, or -1000 minus the system error when it could not
// be started.
int RunProcess(const std::string& commandLine);

// The child's exit code when it ended itself at the chosen registry write.
constexpr int kKilledExitCode = 77;

// A run's world over the real registry: its keys redirected into a scratch key, a medium, and
// a folder holding a simulated Delphi 7 and the product's target.
class RealRunFixture : public testing::Test {
 protected:
  Win32Registry real;
  ScratchKey scratch{real};
  ForwardingRegistry registry{real};
  TempDir temp;
  std::string medium = temp / "Medium";
  std::string world = temp / "World";
  std::string target = world + "\\Norvik";
  SimulatedIde ide = Delphi7(world);
};
