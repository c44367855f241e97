#pragma once
// The plan that a preview shows: what a run laid over the real disk and registry in memory
// would change, compared with them as they are, grouped as a user reads it (files and folders,
// the IDE's library paths, packages, palette, help, Add/Remove Programs, the setup's own
// records), each line with what was there before and what comes instead.
//
// Every change is one plan line (ChangeText), grouped by what it touches.

#include <string>
#include <vector>

#include "Change.h"
#include "ChangeText.h"
#include "MainUnit.h"
#include "OverlayRegistry.h"
#include "PreviewDisk.h"
#include "Registry.h"

// The net changes of the overlay against base: for each key the overlay changed, the keys and
// values below it as they are and as they would be, compared; nothing set back to what it was.
std::vector<Change> RegistryChanges(OverlayRegistry& overlay, Registry& base);

struct PlanSubject {
  std::string heading;     // "Preview of the installation of X into Delphi 7"
  std::string productKey;  // the setup's own key below HKEY_CURRENT_USER: its records
  std::string addOnLine;   // what becomes of the add-on
  std::string finishText;  // the finish page the run would show
};

// The whole plan as text, lines ended by CR LF.
std::string PlanText(const PlanSubject& subject, const std::vector<Change>& changes);

// The plan of the installation (or, with removal, the removal) that form has just run over
// overlay and disk; endText is what its finish page or end message says.
std::string PreviewPlan(const TSetupForm& form, bool removal, OverlayRegistry& overlay, Registry& base,
                        const PreviewDisk& disk, const std::string& endText);
