/*
 * Finishes unpacking a medium's remaining entries, either on a system thread started by
 * StartBehindThePage or on the caller's thread inside Await. Await joins the thread, marks the
 * work done, and words a failed PackStatus for the user through failureMessage_. Stop raises the
 * atomic flag handed to the unpacking and joins the thread. The destructor calls Stop, so a
 * started thread has ended before the object it works on goes away.
 */
#include "MediumUnpacking.h"

#include "AnsiText.h"

MediumUnpacking::MediumUnpacking(std::unique_ptr<PackedFileReader> reader, std::unique_ptr<PayloadUnpacking> unpacking,
                                 std::string programPath, FailureMessage failureMessage)
    : reader_(std::move(reader)),
      unpacking_(std::move(unpacking)),
      programPath_(std::move(programPath)),
      failureMessage_(failureMessage) {}

MediumUnpacking::~MediumUnpacking() { Stop(); }

void MediumUnpacking::StartBehindThePage() {
  // Once a thread has been started or the work is done, no second thread is started.
  if (thread_ || done_) return;
  thread_.reset(CreateThread(nullptr, 0, Unpack, this, 0, nullptr));
}

DWORD WINAPI MediumUnpacking::Unpack(void* self) {
  auto* unpacking = static_cast<MediumUnpacking*>(self);
  // status_ is written here and read by Await only after the thread has been joined or this ran
  // inline.
  unpacking->status_ = unpacking->unpacking_->Rest(&unpacking->stop_);
  return 0;
}

std::vector<std::string> MediumUnpacking::NamesIn(const std::string& relativeFolder) {
  std::string prefix = relativeFolder;
  while (!prefix.empty() && (prefix.back() == '\\' || prefix.back() == '/')) prefix.pop_back();
  prefix += '\\';
  std::vector<std::string> names;
  for (const PackedEntry& entry : reader_->entries()) {
    if (entry.path.size() <= prefix.size() || !SameTextAscii(entry.path.substr(0, prefix.size()), prefix)) continue;
    const std::string rest = entry.path.substr(prefix.size());
    if (rest.find('\\') == std::string::npos) names.push_back(rest);
  }
  return names;
}

bool MediumUnpacking::Await(std::string* message) {
  if (!done_) {
    // Never started: the rest is unpacked here, on the calling thread.
    if (!thread_) Unpack(this);
    JoinThread();
    done_ = true;
  }
  // done_ keeps the first outcome, so a later Await returns the same result without unpacking
  // again.
  if (status_.ok()) return true;
  *message = failureMessage_(programPath_, status_);
  return false;
}

void MediumUnpacking::Stop() {
  stop_ = true;
  JoinThread();
}

void MediumUnpacking::JoinThread() {
  if (!thread_) return;
  WaitForSingleObject(thread_.get(), INFINITE);
  thread_.reset();
}
