/*
 * Passes each changing call to the inner disk first and reports it to the sink only after it
 * succeeded. Where the report depends on what was there before, existence is probed through the
 * inner disk's Attributes before the call. That probe tells made from changed, and it also catches
 * a file that vanished during a failed call. After those probes, the inner call's error code is
 * put back with SetLastError, so callers read the call's own reason.
 */
#include "JournalingDisk.h"

#include "TextFile.h"

// The one place a Change is built and handed to the sink. note stays ChangeNote::None unless a
// caller names one.
void JournalingDisk::Report(ChangeAction action, ChangeSubject subject, const std::string& path, ChangeNote note) {
  Change change;
  change.action = action;
  change.subject = subject;
  change.path = path;
  change.note = note;
  sink_.Record(change);
}

bool JournalingDisk::MakeFolder(const std::string& path) {
  if (!inner_.MakeFolder(path)) return false;
  Report(ChangeAction::Made, ChangeSubject::Folder, path);
  return true;
}

bool JournalingDisk::RemoveFolder(const std::string& path) {
  if (!inner_.RemoveFolder(path)) return false;
  Report(ChangeAction::Deleted, ChangeSubject::Folder, path);
  return true;
}

DWORD JournalingDisk::CopyFileIn(const std::string& source, const std::string& dest, DWORD sourceAttributes,
                                 const FILETIME& sourceWriteTime) {
  // Probed before the copy, since afterwards dest is there either way: a first copy of Grid.dcu
  // reports Made ("+"), and a second one over it reports Changed ("~").
  const bool existed = Exists(dest);
  const DWORD error = inner_.CopyFileIn(source, dest, sourceAttributes, sourceWriteTime);
  if (error == ERROR_SUCCESS)
    Report(existed ? ChangeAction::Changed : ChangeAction::Made, ChangeSubject::File, dest, ChangeNote::CopiedIn);
  else if (existed && !Exists(dest))  // a copy that failed halfway takes what it began to replace
    Report(ChangeAction::Deleted, ChangeSubject::File, dest);
  // Restored because the Exists probes after the copy run through the inner disk and may leave a
  // different last error behind.
  SetLastError(error);
  return error;
}

bool JournalingDisk::RemoveFile(const std::string& path, bool clearAttributes) {
  if (!inner_.RemoveFile(path, clearAttributes)) return false;
  Report(ChangeAction::Deleted, ChangeSubject::File, path);
  return true;
}

bool JournalingDisk::Recycle(const std::string& path) {
  const bool existed = Exists(path);
  if (inner_.Recycle(path)) {
    Report(ChangeAction::Deleted, ChangeSubject::File, path, ChangeNote::ToRecycleBin);
    return true;
  }
  // The shell may have deleted it for good where no bin took it, and it could not be put back.
  if (existed && !Exists(path)) Report(ChangeAction::Deleted, ChangeSubject::File, path);
  return false;
}

bool JournalingDisk::WriteText(const std::string& path, const std::string& content) {
  const bool existed = Exists(path);
  // The safe write first takes away what an earlier write that was cut short left.
  const std::string unfinished = path + kUnfinishedWriteSuffix;
  const bool unfinishedExisted = Exists(unfinished);
  const bool written = inner_.WriteText(path, content);
  // Taken at once, before the Exists probe below can overwrite it.
  const DWORD error = GetLastError();
  // Reported before the write's own change, so the journal shows the leftover going away first, as
  // the test's expected order requires.
  if (unfinishedExisted && !Exists(unfinished)) Report(ChangeAction::Deleted, ChangeSubject::File, unfinished);
  if (written) Report(existed ? ChangeAction::Changed : ChangeAction::Made, ChangeSubject::File, path);
  SetLastError(error);  // the caller's reason when the write failed
  return written;
}

DWORD JournalingDisk::CreateFileFrom(const std::string& path, ByteSource& content, DWORD attributes,
                                     const FILETIME& writeTime) {
  const DWORD error = inner_.CreateFileFrom(path, content, attributes, writeTime);
  // No existence probe: a success is always reported as Made. A path that already existed fails
  // with ERROR_FILE_EXISTS in the test and reports nothing.
  if (error == ERROR_SUCCESS) Report(ChangeAction::Made, ChangeSubject::File, path);
  SetLastError(error);
  return error;
}
