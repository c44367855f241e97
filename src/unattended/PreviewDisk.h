#pragma once
// A disk that keeps every change in memory and leaves the real one as it is: reads see the real
// disk with the changes laid over it, so that an installation or removal run on it takes the
// same steps as on the real disk. Afterwards it says what the run would have changed.

#include <map>
#include <string>
#include <vector>

#include "Change.h"
#include "Disk.h"

class PreviewDisk : public Disk {
 public:
  DWORD Attributes(const std::string& path) override;
  uint16_t TimeOfDay(const std::string& path) override;
  bool ReadText(const std::string& path, std::string* content) override;
  std::vector<std::string> FindFiles(const std::string& dir, const std::string& mask) override;
  bool MakeFolder(const std::string& path) override;
  bool RemoveFolder(const std::string& path) override;
  DWORD CopyFileIn(const std::string& source, const std::string& dest, DWORD sourceAttributes,
                   const FILETIME& sourceWriteTime) override;
  bool RemoveFile(const std::string& path, bool clearAttributes = false) override;
  bool Recycle(const std::string& path) override;
  bool WriteText(const std::string& path, const std::string& content) override;
  // Kept in memory, whole: a removal program of a few megabytes at most.
  DWORD CreateFileFrom(const std::string& path, ByteSource& content, DWORD attributes,
                       const FILETIME& writeTime) override;

  // What the run would have changed, compared with the real disk now, in path order: a file
  // deleted and copied again with the same bytes and time is no change. A path is written as the
  // run first named it.
  std::vector<Change> Changes() const;

 private:
  struct Entry {
    enum Kind { File, Folder, Gone } kind = Gone;
    std::string path;          // as first named
    std::string source;        // a copied file's source, when its content is that file's
    std::string content;       // a written file's content, when source is empty
    DWORD attributes = 0;
    FILETIME writeTime = {};
    bool written = false;      // its content was written here (the time is the run's)
    bool recycled = false;     // a file that went to the recycle bin
  };

  const Entry* Find(const std::string& path) const;
  Entry& Put(const std::string& path, Entry::Kind kind);
  // The entries directly in folder that exist as the preview shows them.
  bool HasEntries(const std::string& folder);

  std::map<std::string, Entry> entries_;  // by full path in upper case
};
