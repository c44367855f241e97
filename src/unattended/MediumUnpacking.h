#pragma once
// The rest of a packed download's medium, unpacked on a thread of its own while start-up reads
// what was unpacked first and the page is shown.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "MediumArrival.h"
#include "PackedFile.h"
#include "UniqueHandle.h"

class MediumUnpacking : public MediumArrival {
 public:
  using FailureMessage = std::string (*)(const std::string& programPath, const PackStatus& status);

  // reader and unpacking are its own from now on. failureMessage words what went wrong for the
  // user, naming the download at programPath.
  MediumUnpacking(std::unique_ptr<PackedFileReader> reader, std::unique_ptr<PayloadUnpacking> unpacking,
                  std::string programPath, FailureMessage failureMessage);
  // Stop.
  ~MediumUnpacking() override;
  MediumUnpacking(const MediumUnpacking&) = delete;
  MediumUnpacking& operator=(const MediumUnpacking&) = delete;

  // Goes on with the unpacking on a thread of its own, once the page is on the screen: the
  // thread would take its time from the page's first drawing. Without it, Await unpacks the
  // rest itself.
  void StartBehindThePage();
  // From the payload's file table: the names one level below the folder, compared without
  // regard to the case of ASCII letters.
  std::vector<std::string> NamesIn(const std::string& relativeFolder) override;
  bool Await(std::string* message) override;
  // Asks the thread to stop and waits for it: the file it was writing is deleted.
  void Stop();

 private:
  static DWORD WINAPI Unpack(void* self);
  void JoinThread();

  std::unique_ptr<PackedFileReader> reader_;
  std::unique_ptr<PayloadUnpacking> unpacking_;
  std::string programPath_;
  FailureMessage failureMessage_;
  std::atomic<bool> stop_{false};
  bool done_ = false;
  PackStatus status_;  // the unpacking's, read once it is done
  UniqueKernelHandle thread_;  // a system thread: the 32-bit runtime has no std::thread
};
