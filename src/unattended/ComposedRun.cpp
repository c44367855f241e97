#include "ComposedRun.h"

#include "Preview.h"

ComposedRun::ComposedRun(const CommandLineOptions& options, Registry& systemRegistry, UserInteraction& ui,
                         LineFunction changes)
    : systemRegistry_(systemRegistry),
      ui_(ui),
      changes_(std::move(changes)),
      preview_(options.preview),
      overlay_(systemRegistry),
      journal_(systemRegistry, changes_) {
  mode.remove = options.remove;
  mode.unattended = options.silent;
  mode.ignoreRunningIde = options.ignoreRunningIde;
}

RunSeams ComposedRun::seams() {
  Registry& registry = preview_ ? static_cast<Registry&>(overlay_)
                       : changes_ ? static_cast<Registry&>(journal_)
                                  : systemRegistry_;
  Disk& disk = preview_ ? static_cast<Disk&>(previewDisk_) : systemDisk_;
  return {registry, disk, ui_};
}

void ComposedRun::Attach(TSetupForm& form) {
  if (preview_ || !changes_) return;
  form.Run.Journal = changes_;
}

void ComposedRun::QuietInstallLog(const TSetupForm& form) {
  journal_.SetQuietKey(RegRoot::CurrentUser, form.places().installLogKey);
}

std::string ComposedRun::Plan(const TSetupForm& form, const std::string& endText) {
  return PreviewPlan(form, mode.remove, overlay_, systemRegistry_, previewDisk_, endText);
}
