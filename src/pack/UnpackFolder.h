#pragma once
// The folder a packed download's medium is unpacked into: this run's own, below the user's
// temporary folder, removed with everything in it when the run ends.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class UnpackFolder {
 public:
  // A name for the next attempt ("Setup-" and 32 hexadecimal digits from the system's random
  // source); tests give their own.
  using NameSource = std::function<std::string()>;
  static std::string RandomName();

  UnpackFolder() = default;
  UnpackFolder(UnpackFolder&& other) noexcept;
  UnpackFolder& operator=(UnpackFolder&& other) noexcept;
  UnpackFolder(const UnpackFolder&) = delete;
  UnpackFolder& operator=(const UnpackFolder&) = delete;
  ~UnpackFolder();

  // Makes a new folder below parent (with or without its trailing "\"). CreateDirectory fails
  // when the name is taken, so a folder that anyone else made first is never used: a taken name
  // is tried again with the next one, up to a few times. ERROR_SUCCESS, or the last error.
  DWORD Make(const std::string& parent, const NameSource& names = RandomName);
  // The folder with its trailing "\"; empty until made.
  const std::string& path() const { return path_; }

  // An entry the run puts in the folder, named below it ("Units", "Units\Grid.dcu"), with the
  // attributes it is made with.
  struct Entry {
    std::string path;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    bool IsFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  };
  // What the folder will hold, each folder before what it holds: Remove takes these by name,
  // without listing a folder (under Wine, listing and closing a folder costs as much as
  // deleting everything in it).
  void Holds(std::vector<Entry> entries) { held_ = std::move(entries); }
  // Removes the folder with everything in it now; a link inside is removed, not followed.
  void Remove();

 private:
  std::string path_;
  std::vector<Entry> held_;
};

