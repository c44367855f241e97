#pragma once
// The add-on installer's places: the setup's own folder and the Windows directory.

#include <cstdint>
#include <string>

#include "FileSystem.h"

// The folder of the running program, with a trailing "\". Computed once per process.
std::string GetSetupDir();

// The Windows directory, read whole whatever its length.
std::string GetWindowsDir();
