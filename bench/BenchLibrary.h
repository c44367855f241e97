#pragma once
// The benchmarks' library: a medium generated the same every time, with its settings file.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The medium's category folders, in the settings file's order.
constexpr const char* kCategoryFolders[] = {"Package", "Units", "Include", "Source", "Demos", "Help", "Doc"};

struct Library {
  size_t files = 0;
  size_t folders = 0;
  size_t largestFolder = 0;
  uint64_t bytes = 0;
};

// Writes the library below medium (made when missing); scale 1 or 10, described at the definition.
Library GenerateLibrary(const std::string& medium, int scale);

// The machine's load as Linux reports it, through Wine's view of the root file system.
std::string LoadAverage();

// What lies below path, the folder itself not counted: its files, and its folders too when asked.
size_t CountBelow(const std::string& path, bool countFolders);
