#include "FileCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

#include "AnsiText.h"
#include "FileSystem.h"
#include "RemovalFiles.h"
#include "TestSupport.h"
#include "UniqueHandle.h"

namespace {

struct LogEntry {
  std::string prefix;  // "Folder" or "File"
  std::string value;
};

LogEntry Entry(LogRecord kind, const std::string& value) {
  return {kind == LogRecord::Folder ? "Folder" : "File", value};
}

FILETIME WriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

SYSTEMTIME LocalOf(const FILETIME& utc) {
  SYSTEMTIME universal = {};
  SYSTEMTIME result = {};
  FileTimeToSystemTime(&utc, &universal);
  SystemTimeToTzSpecificLocalTime(nullptr, &universal, &result);
  return result;
}

uint64_t Ticks(const FILETIME& time) {
  return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

// Another program holding the file open without sharing it.
UniqueFile OpenExclusively(const std::string& path) {
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(file.valid()) << path;
  return file;
}

class FileCopyTest : public ::testing::Test {
 protected:
  // The category's target exists before its copy starts, as the run creates it first.
  FileCopyTest() { CreateDirectoryA(target.c_str(), nullptr); }

  FileCopier MakeCopier() {
    return FileCopier(RealDisk(), [this](LogRecord kind, const std::string& value) { log.push_back(Entry(kind, value)); },
                      nullptr,
                      [this](const std::string& what, uint32_t error) { failures.push_back({what, error}); });
  }
  std::vector<std::string> Logged(const std::string& prefix) const {
    std::vector<std::string> values;
    for (const LogEntry& entry : log)
      if (entry.prefix == prefix) values.push_back(entry.value);
    return values;
  }

  TempDir temp;
  std::string source = temp / "medium\\Units";
  std::string target = temp / "Target";
  std::vector<LogEntry> log;
  std::vector<std::pair<std::string, uint32_t>> failures;
};

TEST_F(FileCopyTest, LogsEveryFolderAndFileDepthFirstBeforeCopyingIt) {
  const std::vector<std::string> files = {
      "Norvik.dcu", "Norvik.res",     "Grid\\Grid.dcu",          "Grid\\Grid.dfm",
      "Grid\\Grid.pas", "Grid\\Cells\\Cell.dcu", "Grid\\Cells\\Cell.pas", "Grid\\Cells\\Cell.res",
      "Edit\\Edit.dcu", "Edit\\Edit.pas"};
  for (const std::string& file : files) ASSERT_TRUE(WriteTextFile(source + "\\" + file, file));

  // Every item is on disk only after it was logged: check at logging time that it is not yet.
  std::vector<bool> existedWhenLogged;
  FileCopier copier(RealDisk(), [&](LogRecord kind, const std::string& value) {
    log.push_back(Entry(kind, value));
    existedWhenLogged.push_back(GetFileAttributesA(value.c_str()) != INVALID_FILE_ATTRIBUTES);
  });
  EXPECT_TRUE(copier.CopyTree(source, target));

  EXPECT_EQ(Logged("Folder").size(), 3u);
  EXPECT_EQ(Logged("File").size(), 10u);
  EXPECT_EQ(copier.FilesCopied(), 10);
  EXPECT_EQ(std::count(existedWhenLogged.begin(), existedWhenLogged.end(), true), 0);

  std::set<std::string> expected;
  for (const std::string& file : files) expected.insert(target + "\\" + file);
  std::set<std::string> loggedFiles;
  for (const std::string& file : Logged("File")) loggedFiles.insert(file);
  EXPECT_EQ(loggedFiles, expected);
  for (const std::string& file : files) EXPECT_EQ(ReadTextFile(target + "\\" + file), file);

  // Depth first: an item lies in the folder opened last or in one of its parents, and a folder
  // once left is never entered again.
  std::vector<std::string> open = {target};
  std::set<std::string> closed;
  for (const LogEntry& entry : log) {
    std::string parent = entry.value.substr(0, entry.value.rfind('\\'));
    while (!open.empty() && open.back() != parent) {
      closed.insert(open.back());
      open.pop_back();
    }
    ASSERT_FALSE(open.empty()) << entry.value << " logged outside its folder's turn";
    EXPECT_EQ(closed.count(parent), 0u);
    if (entry.prefix == "Folder") open.push_back(entry.value);
  }
}

TEST_F(FileCopyTest, FirstFailedCopyEndsTheWholeTree) {
  // Five files side by side; the third in listing order cannot be copied.
  for (int i = 1; i <= 5; ++i)
    ASSERT_TRUE(WriteTextFile(source + "\\File" + std::to_string(i) + ".dcu", "new"));
  const std::vector<std::string> order = FolderNames(source);
  ASSERT_EQ(order.size(), 5u);
  const std::string failing = order[2];

  enum Cause { kDestinationInUse, kSourceInUse, kDestinationReadOnly };
  struct Case {
    const char* name;
    Cause cause;
    uint32_t systemError;
  } cases[] = {{"destination in use", kDestinationInUse, ERROR_SHARING_VIOLATION},
               {"source in use", kSourceInUse, ERROR_SHARING_VIOLATION},
               {"read-only destination", kDestinationReadOnly, ERROR_ACCESS_DENIED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir targetDir;
    ASSERT_TRUE(WriteTextFile(targetDir / failing, "old"));
    UniqueFile lock;
    if (c.cause == kDestinationReadOnly)
      ASSERT_TRUE(SetFileAttributesA((targetDir / failing).c_str(), FILE_ATTRIBUTE_READONLY));
    else
      lock = OpenExclusively(c.cause == kSourceInUse ? source + "\\" + failing
                                                     : targetDir / failing);

    log.clear();
    failures.clear();
    FileCopier copier = MakeCopier();
    EXPECT_FALSE(copier.CopyTree(source, targetDir.path()));
    // The failed file is reported once, with the system's reason.
    EXPECT_EQ(failures, (std::vector<std::pair<std::string, uint32_t>>{
                            {"The file " + (targetDir / failing) + " could not be copied", c.systemError}}));
    std::vector<std::string> expectedLog = {targetDir / order[0], targetDir / order[1],
                                            targetDir / order[2]};
    EXPECT_EQ(Logged("File"), expectedLog);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(copier.FilesCopied(), 2);
    lock.reset();
    EXPECT_EQ(ReadTextFile(targetDir / order[0]), "new");
    EXPECT_EQ(ReadTextFile(targetDir / order[1]), "new");
    EXPECT_EQ(ReadTextFile(targetDir / failing), "old");
    EXPECT_FALSE(FileExists(targetDir / order[3]));
    EXPECT_FALSE(FileExists(targetDir / order[4]));
    SetFileAttributesA((targetDir / failing).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(FileCopyTest, FailureInASubfolderEndsTheParentsListingToo) {
  for (const char* name : {"A.dcu", "B.dcu", "C.dcu", "D.dcu"})
    ASSERT_TRUE(WriteTextFile(source + "\\" + name, "x"));
  ASSERT_TRUE(WriteTextFile(source + "\\Sub\\Only.dcu", "x"));
  ASSERT_TRUE(WriteTextFile(target + "\\Sub\\Only.dcu", "old"));
  UniqueFile lock = OpenExclusively(target + "\\Sub\\Only.dcu");

  FileCopier copier = MakeCopier();
  EXPECT_FALSE(copier.CopyTree(source, target));

  std::vector<std::string> expected;
  for (const std::string& name : FolderNames(source)) {
    if (name == "Sub") {  // there already: logged all the same
      expected.push_back("Folder " + target + "\\Sub");
      expected.push_back("File " + target + "\\Sub\\Only.dcu");
      break;
    }
    expected.push_back("File " + target + "\\" + name);
  }
  std::vector<std::string> actual;
  for (const LogEntry& entry : log) actual.push_back(entry.prefix + " " + entry.value);
  EXPECT_EQ(actual, expected);
}

TEST_F(FileCopyTest, AFolderThatCannotBeMadeIsReportedAndItsFilesFail) {
  ASSERT_TRUE(WriteTextFile(source + "\\Sub\\Only.dcu", "x"));
  ASSERT_TRUE(WriteTextFile(target + "\\Sub", "a file where the folder belongs"));

  FileCopier copier = MakeCopier();
  EXPECT_FALSE(copier.CopyTree(source, target));
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].first, "The folder " + target + "\\Sub could not be created");
  EXPECT_EQ(failures[0].second, static_cast<uint32_t>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(failures[1].first, "The file " + target + "\\Sub\\Only.dcu could not be copied");
  EXPECT_NE(failures[1].second, 0u);
}

TEST_F(FileCopyTest, SourceEqualToTargetCopiesAndLogsNothing) {
  ASSERT_TRUE(WriteTextFile(source + "\\Norvik.dcu", "unit"));
  ASSERT_TRUE(WriteTextFile(source + "\\Sub\\Grid.dcu", "unit"));
  const FILETIME before = WriteTime(source + "\\Norvik.dcu");
  std::string lower = LowerAscii(source);
  const std::pair<std::string, std::string> cases[] = {
      {source, source},
      {source, UpperAscii(source)},
      {source, lower + "\\"},             // one folder spelled with a trailing separator
      {source, source + "\\..\\Units"},  // and through its parent
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    log.clear();
    FileCopier copier = MakeCopier();
    EXPECT_TRUE(copier.CopyTree(c.first, c.second));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ReadTextFile(source + "\\Norvik.dcu"), "unit");
    EXPECT_EQ(Ticks(WriteTime(source + "\\Norvik.dcu")), Ticks(before));
  }
}

TEST_F(FileCopyTest, MissingOrEmptySourceSucceedsWithoutLogging) {
  FileCopier copier = MakeCopier();
  EXPECT_TRUE(copier.CopyTree(temp / "absent", target));
  CreateDirectoryA((temp / "empty").c_str(), nullptr);
  EXPECT_TRUE(copier.CopyTree(temp / "empty", target));
  EXPECT_TRUE(log.empty());
}

TEST_F(FileCopyTest, NamesBeginningWithAFullStopAreNeitherCopiedNorLogged) {
  ASSERT_TRUE(WriteTextFile(source + "\\.svn\\entries", "x"));
  ASSERT_TRUE(WriteTextFile(source + "\\.cvsignore", "x"));
  ASSERT_TRUE(WriteTextFile(source + "\\Norvik.dcu", "x"));
  FileCopier copier = MakeCopier();
  EXPECT_TRUE(copier.CopyTree(source, target));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].value, target + "\\Norvik.dcu");
  EXPECT_FALSE(DirectoryExists(target + "\\.svn"));
  EXPECT_FALSE(FileExists(target + "\\.cvsignore"));
}

TEST_F(FileCopyTest, InstalledFilesDropReadOnlyAndKeepHiddenAndSystem) {
  const std::pair<const char*, DWORD> cases[] = {
      {"ReadOnly.pas", FILE_ATTRIBUTE_READONLY},
      {"Hidden.gid", FILE_ATTRIBUTE_HIDDEN},
      {"System.dat", FILE_ATTRIBUTE_SYSTEM},
      {"All.hlp", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
      {"Plain.txt", FILE_ATTRIBUTE_NORMAL},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteTextFile(source + "\\" + c.first, c.first));
    ASSERT_TRUE(SetFileAttributesA((source + "\\" + c.first).c_str(), c.second));
  }
  FileCopier copier = MakeCopier();
  EXPECT_TRUE(copier.CopyTree(source, target));
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    const DWORD sourceAttributes = Attributes(source + "\\" + c.first);
    const DWORD installed = Attributes(target + "\\" + c.first);
    EXPECT_EQ(installed & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(installed & kept, c.second & kept);
    // Whatever else the source carries (the archive bit) comes along.
    EXPECT_EQ(installed, sourceAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ReadTextFile(target + "\\" + c.first), c.first);
  }
}

TEST_F(FileCopyTest, ExistingDestinationIsReplacedWholeEvenHiddenOrSystem) {
  for (DWORD existing : {DWORD(FILE_ATTRIBUTE_NORMAL), DWORD(FILE_ATTRIBUTE_HIDDEN), DWORD(FILE_ATTRIBUTE_SYSTEM),
                         DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)}) {
    SCOPED_TRACE(existing);
    TempDir targetDir;
    ASSERT_TRUE(WriteTextFile(source + "\\Norvik.hlp", "new help"));
    ASSERT_TRUE(WriteTextFile(targetDir / "Norvik.hlp", "an older and longer help file"));
    ASSERT_TRUE(SetFileAttributesA((targetDir / "Norvik.hlp").c_str(), existing));
    FileCopier copier = MakeCopier();
    EXPECT_TRUE(copier.CopyTree(source, targetDir.path()));
    EXPECT_EQ(ReadTextFile(targetDir / "Norvik.hlp"), "new help");
    // The installed copy carries the source's attributes, not the replaced file's.
    EXPECT_EQ(Attributes(targetDir / "Norvik.hlp") &
                  (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
              0u);
  }
}

// A destination the copy is told to keep stays as it is and is neither copied nor logged; one that
// is named but not there is copied as any other. The copy goes on after both and succeeds.
TEST_F(FileCopyTest, ADestinationToKeepIsLeftAsItIsAndTheCopyGoesOn) {
  ASSERT_TRUE(WriteTextFile(source + "\\Edited.pas", "new release"));
  ASSERT_TRUE(WriteTextFile(source + "\\Gone.pas", "new release"));
  ASSERT_TRUE(WriteTextFile(source + "\\Other.pas", "new release"));
  ASSERT_TRUE(WriteTextFile(target + "\\Edited.pas", "the user's edit"));
  ASSERT_TRUE(WriteTextFile(target + "\\Other.pas", "an older release"));
  const std::set<std::string> toKeep = {UpperAscii(target + "\\Edited.pas"), UpperAscii(target + "\\Gone.pas")};
  FileCopier copier(RealDisk(), [this](LogRecord kind, const std::string& value) { log.push_back(Entry(kind, value)); },
                    nullptr, nullptr, [&](const std::string& dest) {
                      return toKeep.count(UpperAscii(dest)) ? FoundFile::EditedAndKept : FoundFile::Previous;
                    });

  EXPECT_TRUE(copier.CopyTree(source, target));

  EXPECT_EQ(ReadTextFile(target + "\\Edited.pas"), "the user's edit");
  EXPECT_EQ(ReadTextFile(target + "\\Gone.pas"), "new release");
  EXPECT_EQ(ReadTextFile(target + "\\Other.pas"), "new release");
  EXPECT_EQ(copier.KeptFiles(), std::vector<std::string>{target + "\\Edited.pas"});
  std::set<std::string> logged;
  for (const std::string& file : Logged("File")) logged.insert(file);
  EXPECT_EQ(logged, (std::set<std::string>{target + "\\Gone.pas", target + "\\Other.pas"}));
  EXPECT_EQ(copier.FilesCopied(), 2);
}

// A name no earlier run has put into the trash.
std::string UniqueTrashName(const std::string& stem, const std::string& extension) {
  static int counter = 0;
  return stem + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount64()) + "_" +
         std::to_string(++counter) + extension;
}

// A file found where a file goes, and not copied by this run: another product's or the user's
// own goes to the recycle bin before it is replaced, or, where no bin takes it, stays as it is
// and is not replaced (the copy goes on, and says so); a read-only one refuses the copy, as
// before. The previous installation's, which its removal could not take, is replaced; an edited
// file its removal kept stays.
TEST_F(FileCopyTest, AFileFoundWhereAFileGoesIsRecycledReplacedOrKeptByWhatItIs) {
  const std::string trash = TrashFolder();
  ASSERT_FALSE(trash.empty()) << "not running under Wine";
  struct Case {
    const char* what;
    FoundFile found;
    bool binRefuses;
    bool readOnly;
    bool replaced;
    bool recycled;
  } cases[] = {
      {"theirs", FoundFile::TheirOwn, false, false, true, true},
      {"theirs, no bin", FoundFile::TheirOwn, true, false, false, false},
      {"theirs, read-only", FoundFile::TheirOwn, false, true, false, false},
      {"the previous installation's", FoundFile::Previous, false, false, true, false},
      {"edited and kept", FoundFile::EditedAndKept, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string from = dir / "Medium";
    const std::string to = dir / "Target";
    const std::string name = UniqueTrashName("Found", ".dcu");
    ASSERT_TRUE(WriteTextFile(from + "\\" + name, "new release"));
    ASSERT_TRUE(WriteTextFile(from + "\\Zz.dcu", "new release"));
    ASSERT_TRUE(WriteTextFile(to + "\\" + name, "found there"));
    if (c.readOnly) SetFileAttributesA((to + "\\" + name).c_str(), FILE_ATTRIBUTE_READONLY);
    std::vector<std::string> asked;
    log.clear();
    failures.clear();
    FileCopier copier(RealDisk(), [this](LogRecord kind, const std::string& value) { log.push_back(Entry(kind, value)); },
                      nullptr, [this](const std::string& what, uint32_t error) { failures.push_back({what, error}); },
                      [&](const std::string& dest) {
                        asked.push_back(dest);
                        return c.found;
                      });
    bool result;
    {
      std::unique_ptr<RecycleBinRefusal> refusal;
      if (c.binRefuses) refusal = std::make_unique<RecycleBinRefusal>("info");
      result = copier.CopyTree(from, to);
    }
    SetFileAttributesA((to + "\\" + name).c_str(), FILE_ATTRIBUTE_NORMAL);
    const std::string dest = to + "\\" + name;
    EXPECT_EQ(asked, std::vector<std::string>{dest});  // the file that was not there is no question
    EXPECT_EQ(ReadTextFile(dest), c.replaced ? "new release" : "found there");
    EXPECT_EQ(ReadTextFile(trash + "\\files\\" + name), c.recycled ? "found there" : "");
    EXPECT_EQ(copier.RecycledFiles(), c.recycled ? std::vector<std::string>{dest} : std::vector<std::string>{});
    const bool unreplaced = c.found == FoundFile::TheirOwn && c.binRefuses;
    EXPECT_EQ(copier.UnreplacedFiles(), unreplaced ? std::vector<std::string>{dest} : std::vector<std::string>{});
    EXPECT_EQ(copier.KeptFiles(), c.found == FoundFile::EditedAndKept ? std::vector<std::string>{dest}
                                                                       : std::vector<std::string>{});
    // Logged only where the copy was attempted: a file left as it is is not the installation's.
    const bool attempted = c.replaced || c.readOnly;
    const std::vector<std::string> files = Logged("File");
    EXPECT_EQ(std::count(files.begin(), files.end(), dest), attempted ? 1 : 0);
    EXPECT_EQ(result, !c.readOnly);
    EXPECT_EQ(failures.size(), c.readOnly || unreplaced ? 1u : 0u);
    if (!c.readOnly) {
      EXPECT_EQ(ReadTextFile(to + "\\Zz.dcu"), "new release");  // the copy went on
    }
    DeleteFileA((trash + "\\files\\" + name).c_str());
    DeleteFileA((trash + "\\info\\" + name + ".trashinfo").c_str());
  }
}

// A file this run copied already (another category into the same folder) is the installation's:
// replaced again without a question.
TEST_F(FileCopyTest, AFileThisRunCopiedIsReplacedWithoutAQuestion) {
  ASSERT_TRUE(WriteTextFile(temp / "medium\\Units\\Grid.dfm", "from the units"));
  ASSERT_TRUE(WriteTextFile(temp / "medium\\Source\\Grid.dfm", "from the sources"));
  std::vector<std::string> asked;
  FileCopier copier(RealDisk(), nullptr, nullptr, nullptr, [&](const std::string& dest) {
    asked.push_back(dest);
    return FoundFile::TheirOwn;
  });
  copier.StartRun();
  EXPECT_TRUE(copier.CopyTree(temp / "medium\\Units", target));
  EXPECT_TRUE(copier.CopyTree(temp / "medium\\Source", target + "\\"));
  EXPECT_EQ(ReadTextFile(target + "\\Grid.dfm"), "from the sources");
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(copier.RecycledFiles().empty());
}

// Counts the attribute queries on the files the copy writes.
class CountingDisk : public SystemDisk {
 public:
  DWORD Attributes(const std::string& path) override {
    if (EndsWithAscii(path, ".dcu")) ++fileQueries;
    return SystemDisk::Attributes(path);
  }
  int fileQueries = 0;
};

// The checks cost two attribute queries per file (a link in its place, a file there before), and
// none in a folder this run made: it was empty, so whatever is in it this run put there.
TEST_F(FileCopyTest, FilesInAFolderThisRunMadeAreNotLookedFor) {
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(WriteTextFile(source + "\\Unit" + std::to_string(i) + ".dcu", "x"));
    ASSERT_TRUE(WriteTextFile(source + "\\Sub\\Unit" + std::to_string(i) + ".dcu", "x"));
  }
  for (bool targetMade : {false, true}) {
    SCOPED_TRACE(targetMade);
    TempDir dir;
    CountingDisk disk;
    FileCopier copier(disk, nullptr, nullptr, nullptr, [](const std::string&) { return FoundFile::TheirOwn; });
    copier.StartRun();
    if (targetMade) copier.FolderMade(dir.path());
    EXPECT_TRUE(copier.CopyTree(source, dir.path()));
    EXPECT_EQ(disk.fileQueries, targetMade ? 0 : 10);  // Sub was made by the copy itself
  }
}

TEST_F(FileCopyTest, PackageFilesGoToTheIdeOutputFolders) {
  // A copy that is not of the package category names no package folders.
  struct Case {
    bool packageMode;
    const char* dplDir;
    const char* dcpDir;
    const char* file;
    const char* expected;
  } cases[] = {
      {false, "C:\\Bpl", "C:\\Dcp", "Norvik.bpl", "C:\\Target"},
      {true, "C:\\Bpl", "C:\\Dcp", "Norvik.bpl", "C:\\Bpl"},
      {true, "C:\\Bpl", "C:\\Dcp", "NORVIK.BPL", "C:\\Bpl"},
      {true, "C:\\Bpl", "C:\\Dcp", "Norvik.dpl", "C:\\Bpl"},
      {true, "C:\\Bpl", "C:\\Dcp", "Norvik.dcp", "C:\\Dcp"},
      {true, "C:\\Bpl", "C:\\Dcp", "Norvik.Bpi", "C:\\Dcp"},
      {true, "C:\\Bpl", "C:\\Dcp", "Norvik.LIB", "C:\\Dcp"},
      {true, "C:\\Bpl", "C:\\Dcp", "Norvik.dcu", "C:\\Target"},
      {true, "C:\\Bpl", "C:\\Dcp", "Norvik.bpl.txt", "C:\\Target"},
      {true, "C:\\Bpl", "C:\\Dcp", "bpl", "C:\\Target"},
      {true, "", "C:\\Dcp", "Norvik.BPL", "C:\\Target"},
      {true, "C:\\Bpl", "", "Norvik.dcp", "C:\\Target"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.packageMode ? " in package mode" : ""));
    const PackageFolders folders = c.packageMode ? PackageFolders{c.dplDir, c.dcpDir} : PackageFolders{};
    EXPECT_EQ(folders.TargetDirFor("C:\\Target", c.file), c.expected);
  }
}

TEST_F(FileCopyTest, PackageCategoryCopyLogsAndWritesTheRedirectedPaths) {
  for (const char* name : {"NorvikD7.BPL", "NorvikD7.dcp", "NorvikReg.dcu"})
    ASSERT_TRUE(WriteTextFile(source + "\\" + name, name));
  const std::string bpl = temp / "Projects\\Bpl";
  const std::string dcp = temp / "Projects\\Dcp";
  CreateDirectoryA((temp / "Projects").c_str(), nullptr);
  CreateDirectoryA(bpl.c_str(), nullptr);
  CreateDirectoryA(dcp.c_str(), nullptr);

  FileCopier copier = MakeCopier();
  // As read from the IDE, with or without the separator.
  EXPECT_TRUE(copier.CopyTree(source, target, PackageFolders{bpl + "\\", dcp}));
  std::set<std::string> logged;
  for (const std::string& file : Logged("File")) logged.insert(file);
  EXPECT_EQ(logged, (std::set<std::string>{bpl + "\\NorvikD7.BPL", dcp + "\\NorvikD7.dcp",
                                           target + "\\NorvikReg.dcu"}));
  for (const std::string& file : logged) EXPECT_TRUE(FileExists(file)) << file;
}

TEST_F(FileCopyTest, InstalledFilesCarryMidnightOfTheirSourcesLocalDate) {
  struct Case {
    const char* name;
    FILETIME time;
  } cases[] = {
      {"Afternoon.pas", LocalFileTime(2021, 6, 15, 13, 45, 10)},
      {"LastSecond.pas", LocalFileTime(2019, 12, 31, 23, 59, 58)},
      {"FirstSecond.dcu", LocalFileTime(2008, 2, 29, 0, 0, 2)},
      {"Midnight.dcu", LocalFileTime(2005, 1, 1, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteTextFile(source + "\\Sub\\" + c.name, "x"));
    ASSERT_TRUE(SetLastWriteTime(source + "\\Sub\\" + c.name, c.time));
  }
  FileCopier copier = MakeCopier();
  EXPECT_TRUE(copier.CopyTree(source, target));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string installed = target + "\\Sub\\" + c.name;
    SYSTEMTIME want = LocalOf(c.time);
    SYSTEMTIME got = LocalOf(WriteTime(installed));
    EXPECT_EQ(std::make_tuple(got.wYear, got.wMonth, got.wDay, got.wHour, got.wMinute,
                              got.wSecond, got.wMilliseconds),
              std::make_tuple(want.wYear, want.wMonth, want.wDay, WORD(0), WORD(0), WORD(0),
                              WORD(0)));
    EXPECT_EQ(FileTimeOfDay(installed, false), 0);
    EXPECT_EQ(LastWriteTimeOfDay(installed), 0);
  }
}

TEST_F(FileCopyTest, TargetInsideItsOwnSourceEnds) {
  ASSERT_TRUE(WriteTextFile(source + "\\Norvik.dcu", "unit"));
  ASSERT_TRUE(WriteTextFile(source + "\\Sub\\Grid.dcu", "unit"));
  for (const std::string& inner : {std::string("Installed"), std::string("Sub\\Deeper\\Out")}) {
    SCOPED_TRACE(inner);
    log.clear();
    const std::string innerTarget = source + "\\" + inner;
    ASSERT_TRUE(WriteTextFile(innerTarget + "\\placeholder", ""));  // made before, as a run does
    DeleteFileA((innerTarget + "\\placeholder").c_str());

    FileCopier copier = MakeCopier();
    EXPECT_TRUE(copier.CopyTree(source, innerTarget));
    EXPECT_EQ(ReadTextFile(innerTarget + "\\Norvik.dcu"), "unit");
    EXPECT_EQ(ReadTextFile(innerTarget + "\\Sub\\Grid.dcu"), "unit");
    EXPECT_EQ(Logged("File").size(), 2u);
    for (const LogEntry& entry : log)
      EXPECT_FALSE(StartsWithAscii(entry.value, innerTarget + "\\" + inner)) << entry.value;
    RemoveTree(innerTarget);
  }
}

// A file made with the wide functions, as another system may have put it on the medium.
bool WriteWideNamedFile(const std::wstring& folder, const std::wstring& name) {
  CreateDirectoryW(folder.c_str(), nullptr);
  UniqueFile file(CreateFileW((folder + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.get(), "medium", 6, &written, nullptr);
}

// The ANSI listing turns the fullwidth solidus into "/" (and U+FF3C into "\\"): the source then
// resolves to a file above its folder and the destination to one above the target. Such names
// are refused and named, and the rest of the tree is still copied.
TEST_F(FileCopyTest, NamesTheCodePageCannotHoldAreRefusedAndNothingLandsOutsideTheTarget) {
  const std::string nested = source + "\\Sub";
  ASSERT_TRUE(WriteTextFile(nested + "\\Kept.dcu", "kept"));
  // Where the look-alike names lead from the source folders.
  ASSERT_TRUE(WriteTextFile(temp / "medium\\Escaped.txt", "outside"));
  ASSERT_TRUE(WriteTextFile(temp / "medium\\Escaped2.txt", "outside"));
  ASSERT_TRUE(WriteWideNamedFile(AnsiToWide(source), L"x\xFF0F..\xFF0F..\xFF0F" L"Escaped.txt"));
  ASSERT_TRUE(WriteWideNamedFile(AnsiToWide(nested), L"y\xFF3C..\xFF3C..\xFF3C..\xFF3C" L"Escaped2.txt"));
  // A folder of such a name is refused before it is entered.
  ASSERT_TRUE(CreateDirectoryW((AnsiToWide(source) + L"\\\xFF0F" L"Folder").c_str(), nullptr));
  ASSERT_TRUE(WriteWideNamedFile(AnsiToWide(source) + L"\\\xFF0F" L"Folder", L"Inner.dcu"));
  RemoveDirectoryA(target.c_str());
  const std::string inner = target + "\\Units";
  ASSERT_TRUE(ForceDirectories(inner));

  EXPECT_EQ(CountFilesToCopy(source), 1);
  FileCopier copier = MakeCopier();
  copier.CopyTree(source, inner);

  EXPECT_FALSE(FileExists(target + "\\Escaped.txt"));
  EXPECT_FALSE(FileExists(target + "\\Escaped2.txt"));
  EXPECT_EQ(ReadTextFile(inner + "\\Sub\\Kept.dcu"), "kept");
  EXPECT_EQ(copier.FilesCopied(), 1);
  const std::vector<std::string>& refused = copier.RefusedNames();
  EXPECT_EQ(std::set<std::string>(refused.begin(), refused.end()),
            (std::set<std::string>{source + "\\?Folder", source + "\\x?..?..?Escaped.txt",
                                   nested + "\\y?..?..?..?Escaped2.txt"}));
  for (const LogEntry& entry : log) EXPECT_TRUE(StartsWithAscii(entry.value, inner + "\\")) << entry.value;
}

// Two links back to their own folders: followed, the count and the copy would not end, and a
// link out of the medium would copy what lies elsewhere.
TEST_F(FileCopyTest, FolderLinksAreNeitherCountedNorEntered) {
  ASSERT_TRUE(WriteTextFile(source + "\\A.dcu", "a"));
  ASSERT_TRUE(WriteTextFile(source + "\\Sub\\B.dcu", "b"));
  ASSERT_TRUE(WriteTextFile(temp / "Elsewhere\\Private.txt", "private"));
  FolderLink again(source + "\\Again", ".");
  if (!again.made()) GTEST_SKIP() << "no folder links here";
  FolderLink up(source + "\\Sub\\Up", "..");
  FolderLink out(source + "\\Out", temp / "Elsewhere");
  ASSERT_TRUE(up.made() && out.made());

  EXPECT_EQ(CountFilesToCopy(source), 2);
  FileCopier copier = MakeCopier();
  EXPECT_TRUE(copier.CopyTree(source, target));
  EXPECT_EQ(copier.FilesCopied(), 2);
  EXPECT_EQ(Logged("Folder"), std::vector<std::string>{target + "\\Sub"});
  EXPECT_EQ(ReadTextFile(target + "\\Sub\\B.dcu"), "b");
  for (const char* link : {"Again", "Out", "Sub\\Up"}) EXPECT_EQ(Attributes(target + "\\" + link), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileCopyTest, ProgressCountsTheFilesCopied) {
  for (const char* name : {"A.dcu", "B.dcu", "Sub\\C.dcu"})
    ASSERT_TRUE(WriteTextFile(source + "\\" + name, "x"));
  std::vector<int32_t> reported;
  FileCopier copier(RealDisk(), nullptr, [&](int32_t copied) { reported.push_back(copied); });
  EXPECT_TRUE(copier.CopyTree(source, target));
  EXPECT_EQ(reported, (std::vector<int32_t>{1, 2, 3}));
}

// The copy through handles must leave what a plain CopyFile, SetFileAttributes and a reopen to
// reset the time leave.
TEST_F(FileCopyTest, HandleCopyMatchesThePlainCopySequence) {
  struct SourceFile {
    std::string name;
    DWORD attributes;
    size_t size;
  } files[] = {
      {"Unit.pas", FILE_ATTRIBUTE_ARCHIVE, 3000},
      {"ReadOnly.dcu", FILE_ATTRIBUTE_READONLY, 70000},
      {"Hidden.gid", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, 10},
      {"System.sys", FILE_ATTRIBUTE_SYSTEM, 10},
      {"Empty.inc", FILE_ATTRIBUTE_NORMAL, 0},
      {"Sub\\Large.hlp", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, (3u << 20) + 17},
  };
  for (const SourceFile& f : files) {
    std::string content(f.size, '\0');
    for (size_t i = 0; i < f.size; ++i) content[i] = char((i * 131 + f.name.size()) & 0xff);
    ASSERT_TRUE(WriteTextFile(source + "\\" + f.name, content));
    ASSERT_TRUE(SetLastWriteTime(source + "\\" + f.name, LocalFileTime(2020, 3, 7, 17, 3, 44)));
    ASSERT_TRUE(SetFileAttributesA((source + "\\" + f.name).c_str(), f.attributes));
  }
  const std::string plain = temp / "Plain";
  CreateDirectoryA(plain.c_str(), nullptr);
  CreateDirectoryA((plain + "\\Sub").c_str(), nullptr);
  for (const SourceFile& f : files) {
    const std::string from = source + "\\" + f.name;
    const std::string to = plain + "\\" + f.name;
    ASSERT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE));
    SetFileAttributesA(to.c_str(), Attributes(from) & ~DWORD(FILE_ATTRIBUTE_READONLY));
    FileTimeOfDay(to, true);
  }
  FileCopier copier = MakeCopier();
  EXPECT_TRUE(copier.CopyTree(source, target));

  for (const SourceFile& f : files) {
    SCOPED_TRACE(f.name);
    const std::string a = plain + "\\" + f.name;
    const std::string b = target + "\\" + f.name;
    EXPECT_TRUE(ReadTextFile(a) == ReadTextFile(b));
    EXPECT_EQ(ReadTextFile(b).size(), f.size);
    EXPECT_EQ(Attributes(a), Attributes(b));
    EXPECT_EQ(Ticks(WriteTime(a)), Ticks(WriteTime(b)));
  }
}

TEST(FileTimeOfDay, ReadsAndResetsTheDosTimeOfDay) {
  TempDir temp;
  const std::string file = temp / "Unit.pas";
  ASSERT_TRUE(WriteTextFile(file, "unit"));
  ASSERT_TRUE(SetLastWriteTime(file, LocalFileTime(2021, 6, 15, 13, 45, 11)));
  const uint16_t dosTime = (13 << 11) | (45 << 5) | (11 / 2);

  EXPECT_EQ(FileTimeOfDay(file, false), dosTime);
  EXPECT_EQ(LastWriteTimeOfDay(file), dosTime);
  EXPECT_EQ(FileTimeOfDay(file, true), dosTime);  // the value read before the reset
  EXPECT_EQ(Ticks(WriteTime(file)), Ticks(LocalFileTime(2021, 6, 15, 0, 0, 0)));
  EXPECT_EQ(FileTimeOfDay(file, false), 0);
  EXPECT_EQ(LastWriteTimeOfDay(file), 0);
}

bool ZoneHasDaylightSaving() {
  TIME_ZONE_INFORMATION zone = {};
  return GetTimeZoneInformation(&zone) != TIME_ZONE_ID_UNKNOWN && zone.DaylightDate.wMonth != 0;
}

// Installed in one season and removed in the other, an untouched file must still read as
// midnight: both ends take the UTC offset of the file's own date, not today's. One of the two
// dates always lies in the other season than the day the test runs.
TEST(FileTimeOfDay, MidnightMarkHoldsAcrossDaylightSavingTime) {
  // The CTest entry setup_tests_daylight_saving runs this with TZ=Europe/Berlin, which Wine
  // takes as the zone of the process.
  if (!ZoneHasDaylightSaving()) GTEST_SKIP() << "the time zone has no daylight saving time";
  TempDir temp;
  FileCopier copier(RealDisk(), nullptr);
  for (WORD month : {WORD(1), WORD(7)}) {
    SCOPED_TRACE(month);
    const std::string source = temp / ("Medium" + std::to_string(month) + "\\Unit.pas");
    const std::string target = temp / ("Target" + std::to_string(month));
    ASSERT_TRUE(WriteTextFile(source, "unit"));
    ASSERT_TRUE(SetLastWriteTime(source, LocalFileTime(2024, month, 15, 14, 30, 0)));
    CreateDirectoryA(target.c_str(), nullptr);
    ASSERT_TRUE(copier.CopyTree(ExtractFilePath(source), target));

    const std::string installed = target + "\\Unit.pas";
    EXPECT_EQ(Ticks(WriteTime(installed)), Ticks(LocalFileTime(2024, month, 15, 0, 0, 0)));
    EXPECT_EQ(LastWriteTimeOfDay(installed), 0);
    EXPECT_EQ(FileTimeOfDay(installed, false), 0);
    // As an installation in that date's own season left it: the removal today must see midnight.
    ASSERT_TRUE(SetLastWriteTime(installed, LocalFileTime(2024, month, 15, 0, 0, 0)));
    EXPECT_EQ(FileTimeOfDay(installed, false), 0);
    EXPECT_EQ(LastWriteTimeOfDay(installed), 0);
    // Saved again at 14:30 of that day: the time of day the removal sees.
    ASSERT_TRUE(SetLastWriteTime(installed, LocalFileTime(2024, month, 15, 14, 30, 0)));
    EXPECT_EQ(FileTimeOfDay(installed, true), (14 << 11) | (30 << 5));
    EXPECT_EQ(Ticks(WriteTime(installed)), Ticks(LocalFileTime(2024, month, 15, 0, 0, 0)));
  }
}

// Local midnight of the day as an installer that took one fixed offset (the one in force when it
// ran) stamped it: bias in minutes, as the time-zone information gives it (UTC = local + bias).
FILETIME MidnightAtOffset(WORD year, WORD month, WORD day, LONG bias) {
  SYSTEMTIME midnight = {};
  midnight.wYear = year;
  midnight.wMonth = month;
  midnight.wDay = day;
  FILETIME time = {};
  SystemTimeToFileTime(&midnight, &time);
  const int64_t ticks = static_cast<int64_t>(Ticks(time)) + int64_t(bias) * 60 * 10000000;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

// Files that an earlier build (or another installer) stamped with the offset in force when it
// ran read, in the other half of the year, as 01:00 or 23:00 by the rule of their own date. They
// are untouched all the same: midnight under either offset of the zone is the installed mark.
// A time that is no whole offset away from midnight is still an edit.
TEST(FileTimeOfDay, MidnightUnderEitherOffsetOfTheZoneIsTheInstalledMark) {
  // Run with TZ=Europe/Berlin by the CTest entry setup_tests_daylight_saving.
  if (!ZoneHasDaylightSaving()) GTEST_SKIP() << "the time zone has no daylight saving time";
  TIME_ZONE_INFORMATION zone = {};
  GetTimeZoneInformation(&zone);
  TempDir temp;
  for (WORD month : {WORD(1), WORD(7)})
    for (LONG seasonBias : {zone.StandardBias, zone.DaylightBias}) {
      SCOPED_TRACE(std::to_string(month) + " / " + std::to_string(seasonBias));
      const std::string installed = temp / ("Unit" + std::to_string(month) + "_" + std::to_string(-seasonBias) + ".pas");
      ASSERT_TRUE(WriteTextFile(installed, "unit"));
      ASSERT_TRUE(SetLastWriteTime(installed, MidnightAtOffset(2024, month, 15, zone.Bias + seasonBias)));
      EXPECT_EQ(LastWriteTimeOfDay(installed), 0);
      EXPECT_EQ(FileTimeOfDay(installed, false), 0);
      EXPECT_EQ(RealDisk().TimeOfDay(installed), 0);
      // The removal takes it as an installed file: deleted, not recycled.
      int32_t recycled = 0;
      EXPECT_EQ(RemoveInstalledFile(installed, "", "", recycled, RealDisk()), FileRemoval::Deleted);
      EXPECT_EQ(recycled, 0);
    }
  const std::string edited = temp / "Edited.pas";
  ASSERT_TRUE(WriteTextFile(edited, "unit"));
  ASSERT_TRUE(SetLastWriteTime(edited, LocalFileTime(2024, 7, 15, 1, 30, 0)));
  EXPECT_EQ(LastWriteTimeOfDay(edited), (1 << 11) | (30 << 5));
  EXPECT_EQ(FileTimeOfDay(edited, false), (1 << 11) | (30 << 5));
}

TEST(FileTimeOfDay, GivesZeroWhereTheFileCannotBeOpened) {
  TempDir temp;
  const std::string readOnly = temp / "ReadOnly.pas";
  ASSERT_TRUE(WriteTextFile(readOnly, "unit"));
  const FILETIME afternoon = LocalFileTime(2021, 6, 15, 13, 45, 10);
  ASSERT_TRUE(SetLastWriteTime(readOnly, afternoon));
  ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));

  for (const std::string& path : {temp / "Missing.pas", temp.path()}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FileTimeOfDay(path, true), 0);
    EXPECT_EQ(LastWriteTimeOfDay(path), 0);
  }
  // A read-only file is not opened for writing: it reads as 0 and keeps its time.
  EXPECT_EQ(FileTimeOfDay(readOnly, true), 0);
  EXPECT_EQ(LastWriteTimeOfDay(readOnly), 0);
  EXPECT_EQ(Ticks(WriteTime(readOnly)), Ticks(afternoon));
  SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
