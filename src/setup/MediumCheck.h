#pragma once
// The vendor's check of a medium before it ships: the settings file, the category folders, the
// licence and information texts and the add-on script, read as an installation would read them,
// with every mistake found named as a value. It reads only, through the Disk seam.

#include <string>
#include <vector>

#include "Disk.h"
#include "Edition.h"

enum class FindingSeverity { Error, Warning };

struct MediumFinding {
  FindingSeverity severity = FindingSeverity::Error;
  std::string file;  // below the medium folder, as "Setup.ini" or "Package\Old"; the folder itself is "."
  size_t line = 0;   // from 1; 0 when the finding is about no line
  std::string what;  // what is wrong, without a closing full stop
  std::string todo;  // what to do about it, without a closing full stop; may be empty
};

// The medium beside a program: its folder and the program's name without extension ("Setup"),
// which names the settings file (".ini") and the information text (".txt").
struct MediumToCheck {
  std::string folder;
  std::string programName;
  SetupEdition edition = SetupEdition::Full;
};

// Every finding, in the order: settings file, category folders, texts, add-on script.
std::vector<MediumFinding> CheckMedium(const MediumToCheck& medium, Disk& disk);

// "error: Setup.ini(12): <what>. <todo>." ("warning: ..."; "(12)" only with a line).
std::string FindingLine(const MediumFinding& finding);
// "2 errors, 1 warning".
std::string FindingsSummary(const std::vector<MediumFinding>& findings);
bool HasErrors(const std::vector<MediumFinding>& findings);
