#pragma once
// A medium that is still arriving on the disk while the page is shown: a packed download's
// files are unpacked behind it. Start-up reads only what has arrived first (the files at the
// top of the medium) and asks this what the category folders will hold; whatever reads the rest
// waits for it first.

#include <string>
#include <vector>

class MediumArrival {
 public:
  virtual ~MediumArrival() = default;
  // The names of the entries that a folder of the medium ("Units") holds once all has arrived.
  virtual std::vector<std::string> NamesIn(const std::string& relativeFolder) = 0;
  // Waits until the whole medium is there; false when it cannot be, with the message for the
  // user (nothing was changed).
  virtual bool Await(std::string* message) = 0;
};
