#pragma once
// A disk that reports every change it passes on to another: folders made and removed, files
// copied in, written, deleted and sent to the recycle bin, each once it succeeded. It changes
// nothing itself; reads go straight through.

#include "Change.h"
#include "Disk.h"

class JournalingDisk : public Disk {
 public:
  JournalingDisk(Disk& inner, ChangeSink& sink) : inner_(inner), sink_(sink) {}

  DWORD Attributes(const std::string& path) override { return inner_.Attributes(path); }
  bool IsLinkBelow(const std::string& folder, const std::string& path) override {
    return inner_.IsLinkBelow(folder, path);
  }
  uint16_t TimeOfDay(const std::string& path) override { return inner_.TimeOfDay(path); }
  bool ReadText(const std::string& path, std::string* content) override { return inner_.ReadText(path, content); }
  std::vector<std::string> FindFiles(const std::string& dir, const std::string& mask) override {
    return inner_.FindFiles(dir, mask);
  }

  bool MakeFolder(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  DWORD CopyFileIn(const std::string& source, const std::string& dest, DWORD sourceAttributes,
                   const FILETIME& sourceWriteTime) override;
  bool RemoveFile(const std::string& path, bool clearAttributes = false) override;
  bool Recycle(const std::string& path) override;
  bool WriteText(const std::string& path, const std::string& content) override;
  DWORD CreateFileFrom(const std::string& path, ByteSource& content, DWORD attributes,
                       const FILETIME& writeTime) override;

 private:
  bool Exists(const std::string& path) { return inner_.Attributes(path) != INVALID_FILE_ATTRIBUTES; }
  void Report(ChangeAction action, ChangeSubject subject, const std::string& path,
              ChangeNote note = ChangeNote::None);

  Disk& inner_;
  ChangeSink& sink_;
};
