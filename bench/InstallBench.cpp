// Times the installation copy and the removal of a realistic library against a bare copy and a
// bare delete of the same tree, in alternating rounds within one Wine prefix.
//
//   install_bench.exe [rounds=7] [folder=%TEMP%\install-bench]
//
// Ours:  per category CreateDirectory + a Dir item, then FileCopier::CopyTree logging every
//        item into a MemoryRegistry key as the install log does (UTF-16 strings); removal reads
//        File<n> from that key, last first, through DeleteOrRecycle, then RemoveDirectory per
//        Dir<n>, last first.
// Raw:   CreateDirectoryA + CopyFileA over the same tree; DeleteFileA per file and
//        RemoveDirectoryA per folder, deepest first.
// Control: our copy removed by the bare DeleteFileA loop over the logged paths, which tells the
//        cost of the removal checks apart from how the files were made.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AnsiText.h"
#include "FileCopy.h"
#include "MemoryRegistry.h"
#include "RemovalFiles.h"

namespace {

const char* const kCategories[] = {"Package", "Units", "Include", "Source", "Demos", "Help", "Doc"};

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return double(counter.QuadPart) / double(frequency.QuadPart);
}

// Deterministic content, different per file.
uint64_t state = 88172645463325252ull;
uint64_t Next() {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}
size_t Between(size_t low, size_t high) { return low + size_t(Next() % (high - low + 1)); }

struct Generated {
  size_t files = 0;
  size_t folders = 0;
  uint64_t bytes = 0;
};

void MakeFile(const std::string& path, size_t size, Generated& total) {
  std::string data(size, '\0');
  for (size_t i = 0; i + 8 <= size; i += 8) {
    uint64_t v = Next();
    std::memcpy(&data[i], &v, 8);
  }
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  if (file == INVALID_HANDLE_VALUE || (size && !WriteFile(file, data.data(), DWORD(size), &written, nullptr))) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  CloseHandle(file);
  // Source files carry an ordinary afternoon time, as shipped.
  total.files++;
  total.bytes += size;
}

void MakeFolder(const std::string& path, Generated& total) {
  CreateDirectoryA(path.c_str(), nullptr);
  total.folders++;
}

// Seven category folders, about 4,000 files and 150 MB: packages, compiled units and their
// resources, headers, sources, demos in many small folders, a few large help files, documents.
Generated GenerateLibrary(const std::string& medium) {
  Generated total;
  CreateDirectoryA(medium.c_str(), nullptr);
  for (const char* category : kCategories) MakeFolder(medium + "\\" + category, total);
  const std::string package = medium + "\\Package\\";
  for (int i = 0; i < 8; ++i) {
    std::string stem = "Norvik" + std::to_string(i) + "D7";
    MakeFile(package + stem + ".bpl", Between(800000, 2500000), total);
    MakeFile(package + "dcl" + stem + ".bpl", Between(100000, 400000), total);
    MakeFile(package + stem + ".dcp", Between(300000, 900000), total);
    MakeFile(package + stem + ".dpk", Between(1000, 4000), total);
    MakeFile(package + stem + ".res", Between(2000, 9000), total);
  }
  const std::string units = medium + "\\Units\\";
  for (int i = 0; i < 350; ++i) {
    std::string stem = "nv" + std::to_string(i);
    MakeFile(units + stem + ".dcu", Between(8000, 90000), total);
    if (i % 3 == 0) MakeFile(units + stem + ".dfm", Between(1000, 20000), total);
    if (i % 5 == 0) MakeFile(units + stem + ".res", Between(1000, 30000), total);
  }
  const std::string include = medium + "\\Include\\";
  for (int i = 0; i < 350; ++i) MakeFile(include + "nv" + std::to_string(i) + ".hpp", Between(1000, 30000), total);
  const std::string source = medium + "\\Source\\";
  for (int i = 0; i < 350; ++i) {
    std::string stem = "nv" + std::to_string(i);
    MakeFile(source + stem + ".pas", Between(3000, 120000), total);
    if (i % 3 == 0) MakeFile(source + stem + ".dfm", Between(1000, 20000), total);
  }
  for (int i = 0; i < 20; ++i) MakeFile(source + "nv" + std::to_string(i) + ".inc", Between(200, 3000), total);
  const std::string demos = medium + "\\Demos\\";
  for (int group = 0; group < 16; ++group) {
    std::string groupDir = demos + "Group" + std::to_string(group);
    MakeFolder(groupDir, total);
    for (int demo = 0; demo < 12; ++demo) {
      std::string dir = groupDir + "\\Demo" + std::to_string(demo);
      MakeFolder(dir, total);
      for (const char* ext : {".dpr", ".res", ".cfg", ".dof"})
        MakeFile(dir + "\\Project" + ext, Between(300, 8000), total);
      for (int unit = 0; unit < 4; ++unit) {
        MakeFile(dir + "\\Unit" + std::to_string(unit) + ".pas", Between(1000, 20000), total);
        MakeFile(dir + "\\Unit" + std::to_string(unit) + ".dfm", Between(500, 15000), total);
      }
      MakeFile(dir + "\\Readme.txt", Between(200, 2000), total);
    }
  }
  const std::string help = medium + "\\Help\\";
  MakeFile(help + "Norvik.hlp", 22000000, total);
  MakeFile(help + "NorvikRef.hlp", 14000000, total);
  MakeFile(help + "Norvik.cnt", 60000, total);
  MakeFile(help + "Norvik.chm", 9000000, total);
  const std::string doc = medium + "\\Doc\\";
  for (int i = 0; i < 12; ++i) MakeFile(doc + "Guide" + std::to_string(i) + ".pdf", Between(200000, 2500000), total);
  for (int i = 0; i < 10; ++i) MakeFile(doc + "Note" + std::to_string(i) + ".txt", Between(1000, 20000), total);
  return total;
}

// --- ours ---------------------------------------------------------------------------------

struct OurRun {
  MemoryRegistry registry;
  std::unique_ptr<RegKey> log;
  int32_t dirs = 0;
  int32_t files = 0;
};

void LogItem(OurRun& run, const std::string& prefix, int32_t& counter, const std::string& value) {
  ++counter;
  run.log->SetValue(prefix + std::to_string(counter), MakeWideString(AnsiToWide(value)));
}

bool InstallOurs(OurRun& run, const std::string& medium, const std::string& target) {
  run.log = run.registry.CreateKey(RegRoot::CurrentUser, "software\\Calderix\\Bench\\Delphi7\\Log",
                                   RegAccess::All);
  run.dirs = run.files = 0;
  FileCopier copier([&](const std::string& prefix, const std::string& value) {
    LogItem(run, prefix, prefix == "Dir" ? run.dirs : run.files, value);
  });
  bool copied = true;
  CreateDirectoryA(target.c_str(), nullptr);
  for (const char* category : kCategories) {
    const std::string dir = target + "\\" + category;
    CreateDirectoryA(dir.c_str(), nullptr);
    LogItem(run, "Dir", run.dirs, dir);
    copier.PackageMode = std::string(category) == "Package";
    if (copied) copied = copier.CopyTree(medium + "\\" + category, dir);
  }
  run.log->SetValue("DirCount", MakeDword(uint32_t(run.dirs)));
  run.log->SetValue("FileCount", MakeDword(uint32_t(run.files)));
  return copied;
}

std::string ReadItem(const RegKey& key, const std::string& name) {
  RegValue value;
  return key.QueryValue(name, &value) == RegStatus::Ok ? WideToAnsi(ValueAsWide(value)) : std::string();
}

void RemoveOurs(OurRun& run, const std::string& setupDir, int32_t& recycled) {
  for (int32_t i = run.files; i >= 1; --i) {
    std::string file = ReadItem(*run.log, "File" + std::to_string(i));
    if (!file.empty()) DeleteOrRecycle(file, setupDir, "", recycled);
  }
  for (int32_t i = run.dirs; i >= 1; --i) {
    std::string dir = ReadItem(*run.log, "Dir" + std::to_string(i));
    if (!dir.empty()) RemoveDirectoryA(dir.c_str());
  }
  run.log.reset();
  run.registry.DeleteTree(RegRoot::CurrentUser, "software\\Calderix\\Bench\\Delphi7\\Log");
}

// The control: a tree copied by ours, removed by the bare loop over the same logged paths.
void RemoveOursBare(OurRun& run) {
  for (int32_t i = run.files; i >= 1; --i) {
    std::string file = ReadItem(*run.log, "File" + std::to_string(i));
    if (!file.empty()) DeleteFileA(file.c_str());
  }
  for (int32_t i = run.dirs; i >= 1; --i) {
    std::string dir = ReadItem(*run.log, "Dir" + std::to_string(i));
    if (!dir.empty()) RemoveDirectoryA(dir.c_str());
  }
  run.log.reset();
  run.registry.DeleteTree(RegRoot::CurrentUser, "software\\Calderix\\Bench\\Delphi7\\Log");
}

// --- raw ----------------------------------------------------------------------------------

struct RawRun {
  std::vector<std::string> files;
  std::vector<std::string> dirs;
};

bool RawCopy(RawRun& run, const std::string& source, const std::string& target) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((source + "\\*.*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return true;
  bool ok = true;
  do {
    std::string name = entry.cFileName;
    if (name[0] == '.') continue;
    std::string from = source + "\\" + name;
    std::string to = target + "\\" + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      CreateDirectoryA(to.c_str(), nullptr);
      run.dirs.push_back(to);
      ok = RawCopy(run, from, to);
    } else {
      run.files.push_back(to);
      ok = CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
    }
  } while (ok && FindNextFileA(find, &entry));
  FindClose(find);
  return ok;
}

bool InstallRaw(RawRun& run, const std::string& medium, const std::string& target) {
  run.files.clear();
  run.dirs.clear();
  CreateDirectoryA(target.c_str(), nullptr);
  bool ok = true;
  for (const char* category : kCategories) {
    std::string dir = target + "\\" + category;
    CreateDirectoryA(dir.c_str(), nullptr);
    run.dirs.push_back(dir);
    if (ok) ok = RawCopy(run, medium + "\\" + category, dir);
  }
  return ok;
}

void RemoveRaw(RawRun& run) {
  for (auto it = run.files.rbegin(); it != run.files.rend(); ++it) DeleteFileA(it->c_str());
  for (auto it = run.dirs.rbegin(); it != run.dirs.rend(); ++it) RemoveDirectoryA(it->c_str());
}

// --- report -------------------------------------------------------------------------------

struct Series {
  const char* name;
  std::vector<double> seconds;
  double Median() const {
    std::vector<double> s = seconds;
    std::sort(s.begin(), s.end());
    size_t n = s.size();
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
  }
  double Min() const { return *std::min_element(seconds.begin(), seconds.end()); }
  double Max() const { return *std::max_element(seconds.begin(), seconds.end()); }
};

void Print(const Series& s) {
  std::printf("  %-22s median %8.3f s   min %8.3f   max %8.3f\n", s.name, s.Median(), s.Min(), s.Max());
}

void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((path + "\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      std::string child = path + "\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(child);
      else
        DeleteFileA(child.c_str());
    } while (FindNextFileA(find, &entry));
    FindClose(find);
  }
  RemoveDirectoryA(path.c_str());
}

bool Leftovers(const std::string& dir) { return GetFileAttributesA(dir.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  std::string work;
  if (argc > 2) {
    work = argv[2];
  } else {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    work = std::string(temp) + "install-bench";
  }
  if (rounds < 1) rounds = 1;
  CreateDirectoryA(work.c_str(), nullptr);
  const std::string medium = work + "\\medium";
  double start = Now();
  Generated library = GenerateLibrary(medium);
  std::printf("library: %zu files in %zu folders, %.1f MB, generated in %.1f s\n", library.files,
              library.folders, double(library.bytes) / 1e6, Now() - start);

  Series copyOurs{"copy, ours (logged)", {}};
  Series copyRaw{"copy, raw CopyFileA", {}};
  Series removeOurs{"remove, ours", {}};
  Series removeRaw{"remove, raw DeleteFileA", {}};
  Series removeControl{"remove ours' copy raw", {}};
  int32_t recycled = 0;
  for (int round = 0; round < rounds; ++round) {
    // Three sides in rotating order, so the cache and the prefix's state favour none.
    for (int turn = 0; turn < 3; ++turn) {
      int side = (turn + round) % 3;
      if (side != 1) {
        OurRun run;
        const std::string target = work + "\\ours";
        double t0 = Now();
        bool ok = InstallOurs(run, medium, target);
        double t1 = Now();
        if (side == 0)
          RemoveOurs(run, medium + "\\", recycled);
        else
          RemoveOursBare(run);
        double t2 = Now();
        RemoveDirectoryA(target.c_str());
        if (!ok || Leftovers(target)) std::printf("round %d: ours %s\n", round, ok ? "left files" : "copy failed");
        copyOurs.seconds.push_back(t1 - t0);
        (side == 0 ? removeOurs : removeControl).seconds.push_back(t2 - t1);
        std::printf("round %d ours: copy %.3f s, %s %.3f s (%d files, %d dirs logged)\n", round,
                    t1 - t0, side == 0 ? "remove" : "bare remove", t2 - t1, run.files, run.dirs);
      } else {
        RawRun run;
        const std::string target = work + "\\raw";
        double t0 = Now();
        bool ok = InstallRaw(run, medium, target);
        double t1 = Now();
        RemoveRaw(run);
        double t2 = Now();
        RemoveDirectoryA(target.c_str());
        if (!ok || Leftovers(target)) std::printf("round %d: raw %s\n", round, ok ? "left files" : "copy failed");
        std::printf("round %d raw:  copy %.3f s, remove %.3f s\n", round, t1 - t0, t2 - t1);
        copyRaw.seconds.push_back(t1 - t0);
        removeRaw.seconds.push_back(t2 - t1);
      }
    }
  }
  std::printf("\n%d rounds, rotating (ours copies twice per round):\n", rounds);
  for (const Series* s : {&copyOurs, &copyRaw, &removeOurs, &removeRaw, &removeControl}) Print(*s);
  std::printf("  ratio copy   ours/raw (medians): %.2f\n", copyOurs.Median() / copyRaw.Median());
  std::printf("  ratio remove ours/raw (medians): %.2f\n", removeOurs.Median() / removeRaw.Median());
  // Same files, our removal logic against the bare loop: the cost of the checks themselves.
  std::printf("  ratio remove ours/bare loop on our copies (medians): %.2f\n",
              removeOurs.Median() / removeControl.Median());
  std::printf("  files recycled during removal: %d (expected 0: installed files are untouched)\n", recycled);
  RemoveTree(work);
  return 0;
}
