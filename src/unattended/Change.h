#pragma once
// One change that a run makes to the disk or the registry, as the layers that make it report
// it: the run log writes each as it happens, the preview's plan lists the net ones. Both take
// their text from ChangeText.

#include <string>

enum class ChangeAction { Made, Changed, Deleted };
enum class ChangeSubject { File, Folder, Key, Value };
// What more there is to say about a file's change.
enum class ChangeNote {
  None,
  CopiedIn,     // its content comes from the medium
  ToRecycleBin  // it went to the recycle bin (changed: the file there before did, then it was replaced)
};

struct Change {
  ChangeAction action = ChangeAction::Changed;
  ChangeSubject subject = ChangeSubject::File;
  std::string path;    // a file or folder as the run named it; a key from its root ("HKEY_CURRENT_USER\...")
  std::string name;    // a value's name, empty for the key's default value
  std::string before;  // a value as it was (changed, deleted), as ValueText writes it
  std::string after;   // a value as it becomes (made, changed)
  ChangeNote note = ChangeNote::None;
};

// Told of each change as it happens.
class ChangeSink {
 public:
  virtual ~ChangeSink() = default;
  virtual void Record(const Change& change) = 0;
};
