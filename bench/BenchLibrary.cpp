/*
 * Writes a benchmark library that comes out the same on every run, counts what lies below a
 * folder, and reads the machine's load. One xorshift generator picks every file's size and content
 * seed, so the order of the File calls in GenerateLibrary fixes the whole output. Generator writes
 * each file, ends the process on failure, and adds files, bytes, folders and the fullest folder's
 * count into the Library it was given.
 */
#include "BenchLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "GeneratedContent.h"

// Returns the first three space-separated fields of the file, "unknown" when it cannot be opened,
// and an empty string when nothing is read.
std::string LoadAverage() {
  HANDLE file = CreateFileA("Z:\\proc\\loadavg", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "unknown";
  char text[128] = {};
  DWORD read = 0;
  // It reads one byte less than the buffer, and the string is built from the count read, so no
  // terminator is needed.
  ReadFile(file, text, sizeof text - 1, &read, nullptr);
  CloseHandle(file);
  std::string load(text, read);
  size_t end = 0;
  // Each pass moves end to the next space after it, so after three passes end is at the third
  // space: "0.52 0.58 0.59 1/345 99" gives "0.52 0.58 0.59". With fewer spaces, find yields npos,
  // the loop stops, and substr returns the whole text.
  for (int field = 0; field < 3 && end != std::string::npos; ++field) end = load.find(' ', end + 1);
  return load.substr(0, end);
}

namespace {

// Deterministic sizes and content, different per file.
uint64_t state = 88172645463325252ull;
// This is the xorshift step. The state changes only here and is never reset, so a second
// GenerateLibrary in the same process continues the sequence instead of repeating it.
uint64_t Next() {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}
// Both ends are inclusive, and high must not be below low: Between(200, 3000) adds the remainder
// modulo 2801 to 200.
size_t Between(size_t low, size_t high) { return low + size_t(Next() % (high - low + 1)); }

bool EndsWith(const std::string& text, const char* suffix) {
  const size_t length = std::strlen(suffix);
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// What a file of that kind holds: text for sources, forms and notes, noise for documents and
// compiled help (compressed already), records and noise for the compiled rest.
std::string ContentFor(const std::string& path, size_t size, uint32_t seed) {
  // The suffix match is case-sensitive, and .hlp is in neither list, so it gets the compiled kind.
  for (const char* text : {".pas", ".dfm", ".hpp", ".inc", ".dpr", ".dpk", ".cfg", ".dof", ".txt", ".cnt"})
    if (EndsWith(path, text)) return SourceLikeText(size, seed);
  for (const char* packed : {".pdf", ".chm"})
    if (EndsWith(path, packed)) return NoiseBytes(size, seed);
  return CompiledLikeBytes(size, seed);
}

class Generator {
 public:
  explicit Generator(Library& total) : total_(total) {}

  void File(const std::string& path, size_t size) {
    // The seed is drawn here, after the call site has drawn the size, so every file takes its own
    // seed from the shared sequence.
    const std::string data = ContentFor(path, size, uint32_t(Next()));
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    // A zero size skips WriteFile and leaves an empty file. Any failure to open or write ends the
    // whole process with status 1.
    if (file == INVALID_HANDLE_VALUE || (size && !WriteFile(file, data.data(), DWORD(size), &written, nullptr))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(1);
    }
    CloseHandle(file);
    total_.files++;
    total_.bytes += size;
    // The key is the text before the last backslash, the file's folder. Its count goes up by one,
    // and the largest count so far is kept.
    size_t& inFolder = perFolder_[path.substr(0, path.rfind('\\'))];
    total_.largestFolder = std::max(total_.largestFolder, ++inFolder);
  }
  void Folder(const std::string& path) {
    // The folder is counted even when it already existed. The medium folder itself is made in
    // GenerateLibrary and not counted.
    CreateDirectoryA(path.c_str(), nullptr);
    total_.folders++;
  }

 private:
  Library& total_;
  // This is a map by linear search: operator[] returns the count for key and appends a zero entry
  // the first time the key is seen.
  struct Counts : std::vector<std::pair<std::string, size_t>> {
    size_t& operator[](const std::string& key) {
      for (auto& entry : *this)
        if (entry.first == key) return entry.second;
      emplace_back(key, 0);
      return back().second;
    }
  } perFolder_;
};

}  // namespace

// Seven category folders. At scale 1 about 4,000 files and 160 MB: packages, compiled units and
// their resources, headers, sources, demos in many small folders, a few large help files,
// documents. At scale 10 about 40,000 files, 16,000 of them in the Units folder.
Library GenerateLibrary(const std::string& medium, int scale) {
  Library total;
  Generator make(total);
  CreateDirectoryA(medium.c_str(), nullptr);
  for (const char* category : kCategoryFolders) make.Folder(medium + "\\" + category);
  const std::string package = medium + "\\Package\\";
  for (int i = 0; i < 8 * scale; ++i) {
    std::string stem = "Norvik" + std::to_string(i) + "D7";
    // The large package sizes are divided by scale, so ten times as many packages weigh about as
    // much as at scale 1.
    make.File(package + stem + ".bpl", Between(800000, 2500000) / scale);
    make.File(package + "dcl" + stem + ".bpl", Between(100000, 400000) / scale);
    make.File(package + stem + ".dcp", Between(300000, 900000) / scale);
    make.File(package + stem + ".dpk", Between(1000, 4000));
    make.File(package + stem + ".res", Between(2000, 9000));
  }
  const std::string units = medium + "\\Units\\";
  // made counts files, not stems, so the folder holds exactly unitFiles. Of every 15 stems, all
  // get a .dcu, five get a .dfm and three get a .res, 23 files in all.
  const size_t unitFiles = scale == 1 ? 537 : 16000;
  for (size_t i = 0, made = 0; made < unitFiles; ++i) {
    std::string stem = "nv" + std::to_string(i);
    make.File(units + stem + ".dcu", Between(8000, 90000));
    ++made;
    if (i % 3 == 0 && made < unitFiles) make.File(units + stem + ".dfm", Between(1000, 20000)), ++made;
    if (i % 5 == 0 && made < unitFiles) make.File(units + stem + ".res", Between(1000, 30000)), ++made;
  }
  const std::string include = medium + "\\Include\\";
  for (int i = 0; i < 350 * scale; ++i) make.File(include + "nv" + std::to_string(i) + ".hpp", Between(1000, 30000));
  const std::string source = medium + "\\Source\\";
  for (int i = 0; i < 350 * scale; ++i) {
    std::string stem = "nv" + std::to_string(i);
    make.File(source + stem + ".pas", Between(3000, 120000));
    if (i % 3 == 0) make.File(source + stem + ".dfm", Between(1000, 20000));
  }
  for (int i = 0; i < 20 * scale; ++i) make.File(source + "nv" + std::to_string(i) + ".inc", Between(200, 3000));
  const std::string demos = medium + "\\Demos\\";
  // Each demo holds four project files, four .pas, four .dfm and a Readme, 13 files. At scale 1,
  // 16 groups of 12 demos give 2,496 files in 208 counted folders.
  const int groups = scale == 1 ? 16 : 96;
  for (int group = 0; group < groups; ++group) {
    std::string groupDir = demos + "Group" + std::to_string(group);
    make.Folder(groupDir);
    for (int demo = 0; demo < 12; ++demo) {
      std::string dir = groupDir + "\\Demo" + std::to_string(demo);
      make.Folder(dir);
      for (const char* ext : {".dpr", ".res", ".cfg", ".dof"}) make.File(dir + "\\Project" + ext, Between(300, 8000));
      for (int unit = 0; unit < 4; ++unit) {
        make.File(dir + "\\Unit" + std::to_string(unit) + ".pas", Between(1000, 20000));
        make.File(dir + "\\Unit" + std::to_string(unit) + ".dfm", Between(500, 15000));
      }
      make.File(dir + "\\Readme.txt", Between(200, 2000));
    }
  }
  const std::string help = medium + "\\Help\\";
  // These sizes are fixed, the same at every scale, and draw no size from the generator.
  make.File(help + "Norvik.hlp", 22000000);
  make.File(help + "NorvikRef.hlp", 14000000);
  make.File(help + "Norvik.cnt", 60000);
  make.File(help + "Norvik.chm", 9000000);
  const std::string doc = medium + "\\Doc\\";
  for (int i = 0; i < 12 * scale; ++i) make.File(doc + "Guide" + std::to_string(i) + ".pdf", Between(200000, 2500000) / scale);
  for (int i = 0; i < 10 * scale; ++i) make.File(doc + "Note" + std::to_string(i) + ".txt", Between(1000, 20000));

  // The settings file of a product with two packages, three components and a help file, and
  // old names to delete, as a real release carries them.
  std::string ini =
      "Component=Norvik\r\nComponentVersion=4.2\r\nLanguage=Delphi 7\r\n"
      "PrimaryDirectory=C:\\Components\\Norvik\r\nRegistrySection=Norvik\\Install\r\n"
      "DefaultPalette=Norvik\r\nMessage=Thanks for choosing Norvik\r\n\r\n"
      "[DELETE]\r\nFILE=PelmoraOld*.dcu\r\nCOMPONENT=TPelmoraOldGrid\r\nPACKAGE=PelmoraOld\r\nHELP=PelmoraOld.hlp\r\n\r\n"
      "[REGISTER]\r\nCOMPONENT=TNorvikGrid\r\nCOMPONENT=TNorvikNavigator\r\nCOMPONENT=TNorvikChart\r\n"
      "PACKAGE=dclNorvik0D7.bpl Norvik Components\r\nPACKAGE=dclNorvik1D7.bpl Norvik Data Components\r\n"
      "HELP=Norvik.hlp\r\n";
  // The settings file is written outside the Generator, so it is not in the returned totals.
  HANDLE file = CreateFileA((medium + "\\Setup.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, ini.data(), DWORD(ini.size()), &written, nullptr);
  CloseHandle(file);
  return total;
}

// Recurses into each subfolder. A path that cannot be listed, a missing one for example, counts 0.
size_t CountBelow(const std::string& path, bool countFolders) {
  size_t count = 0;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      count += (countFolders ? 1 : 0) + CountBelow(path + "\\" + name, countFolders);
    else
      ++count;
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return count;
}
