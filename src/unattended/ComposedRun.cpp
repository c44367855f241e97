/*
 * Builds a run's mode from the options and origin, and chooses the registry and disk the run
 * writes through. A preview goes through the in-memory pair, a logged run through the journaling
 * pair, and any other run through the system's own.
 */
#include "ComposedRun.h"

#include "Preview.h"

// Members are built in declaration order, so log_ already holds the moved function when sentences_
// takes it, and systemDisk_ exists before journalDisk_ uses it.
ComposedRun::ComposedRun(const CommandLineOptions& options, const RunOrigin& origin, Registry& systemRegistry,
                         UserInteraction& ui, LineFunction log)
    : systemRegistry_(systemRegistry),
      ui_(ui),
      log_(std::move(log)),
      preview_(options.preview),
      sentences_(log_),
      overlay_(systemRegistry),
      journal_(systemRegistry, sentences_),
      journalDisk_(systemDisk_, sentences_) {
  mode.remove = options.remove;
  mode.unattended = options.silent;
  mode.ignoreRunningIde = options.ignoreRunningIde;
  mode.medium = origin.medium;
  mode.packedFrom = origin.packedFrom;
  mode.arriving = origin.arriving;
}

// Preview comes before the log: a logged preview still writes nothing. An empty log_ tests false.
RunSeams ComposedRun::seams() {
  Registry& registry = preview_ ? static_cast<Registry&>(overlay_)
                       : log_     ? static_cast<Registry&>(journal_)
                                  : systemRegistry_;
  Disk& disk = preview_ ? static_cast<Disk&>(previewDisk_) : log_ ? static_cast<Disk&>(journalDisk_) : systemDisk_;
  return {registry, disk, ui_};
}

// A preview writes nothing to journal, and a run without a log has nowhere to write.
void ComposedRun::Attach(TSetupForm& form) {
  if (preview_ || !log_) return;
  form.Run.Journal = log_;
}

void ComposedRun::QuietInstallLog(const TSetupForm& form) {
  journal_.SetQuietKey(RegRoot::CurrentUser, form.places().installLogKey);
}

std::string ComposedRun::Plan(const TSetupForm& form, const std::string& endText) {
  return PreviewPlan(form, mode.remove, overlay_, systemRegistry_, previewDisk_, endText);
}
