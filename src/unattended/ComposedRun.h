#pragma once
// One run as the command line asks for it, put together in one place for the run with a window
// and the silent run alike: its mode (install or remove, normal or preview, with or without a
// person in front of the screen) and the seams it goes through. A preview goes over a registry
// and a disk that keep every change in memory; a logged run over a registry that reports every
// change; any other over the system's own.

#include <functional>
#include <memory>
#include <string>

#include "ChangeText.h"
#include "CommandLine.h"
#include "Disk.h"
#include "JournalingDisk.h"
#include "JournalingRegistry.h"
#include "MainUnit.h"
#include "OverlayRegistry.h"
#include "PreviewDisk.h"
#include "Registry.h"
#include "UserInteraction.h"

// Where a run comes from: the program the user started, and the medium it reads, which lies
// beside the program or, for a packed download, in the folder its payload was unpacked into.
struct RunOrigin {
  std::string programPath;
  MediumPlace medium;
  std::string packedFrom;  // the packed download; empty when the program lies on its medium
  MediumArrival* arriving = nullptr;  // a packed download's medium while it is still being unpacked
  static RunOrigin Beside(const std::string& programPath) { return {programPath, MediumBeside(programPath), {}, nullptr}; }
};

class ComposedRun {
 public:
  using LineFunction = std::function<void(const std::string&)>;

  // log: where a logged run reports what it changes, line by line; empty when no log is kept.
  // ui: the person in front of the screen, or the silent stand-in for nobody.
  ComposedRun(const CommandLineOptions& options, const RunOrigin& origin, Registry& systemRegistry, UserInteraction& ui,
              LineFunction log);
  ComposedRun(const ComposedRun&) = delete;
  ComposedRun& operator=(const ComposedRun&) = delete;

  // The mode: set showPlan and afterInstall on it as the run's end needs them.
  RunMode mode;
  RunSeams seams();
  bool previewing() const { return preview_; }

  // Before start-up: what the run says of its changes beyond the registry's and the disk's own
  // reports (files kept, failures) goes to the log.
  void Attach(TSetupForm& form);
  // Once start-up has bound the IDE: the install log's own records are named as the files and
  // folders they record, not as registry values.
  void QuietInstallLog(const TSetupForm& form);
  // The plan of the preview that form has run, ending on endText.
  std::string Plan(const TSetupForm& form, const std::string& endText);

 private:
  Registry& systemRegistry_;
  UserInteraction& ui_;
  LineFunction log_;
  bool preview_;
  ChangeSentences sentences_;
  OverlayRegistry overlay_;
  JournalingRegistry journal_;
  PreviewDisk previewDisk_;
  SystemDisk systemDisk_;
  JournalingDisk journalDisk_;
};
