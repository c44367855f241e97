/*
 * Drives a JournalingDisk over the real disk inside a temporary folder. A table of steps runs in
 * order, and after each step the collected reports are compared with what that step should
 * produce. The steps build on each other, so the folders, the copied Grid.dcu and Notes.txt that
 * earlier steps leave decide what later steps find. A second test sends a file to the recycle bin,
 * then checks the report it gives and that recycling the now missing file reports nothing.
 */
#include "JournalingDisk.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "ChangeText.h"
#include "FileSystem.h"
#include "TestSupport.h"
#include "TextFile.h"

namespace {

using Lines = std::vector<std::string>;

// Each change as its plan line and its log sentence: "+ file P | File copied: P".
class Collected : public ChangeSink {
 public:
  // Joins both renderings of a change, so one expected string checks the plan line and the log
  // sentence together.
  void Record(const Change& change) override { lines.push_back(PlanLine(change) + " | " + LogSentence(change)); }
  // Empties lines as it returns them, so each step is compared only with the reports it caused.
  Lines Take() { return std::exchange(lines, {}); }
  Lines lines;
};

FILETIME WriteTimeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  // The source's write time, handed to CopyFileIn and CreateFileFrom as the time to give the new
  // files.
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

}  // namespace

// Each step that changes the real disk is reported once it succeeded, as made, changed or
// deleted; a step that fails or finds nothing to do reports nothing.
TEST(JournalingDisk, ReportsWhatEachStepChanged) {
  TempDir temp;
  Collected sink;
  JournalingDisk disk(RealDisk(), sink);
  const std::string lib = temp / "Lib";
  const std::string source = temp / "Grid.dcu";
  ASSERT_TRUE(WriteTextFile(source, "grid"));
  const FILETIME time = WriteTimeOf(source);
  const std::string grid = lib + "\\Deep\\Grid.dcu";
  const std::string notes = temp / "Notes.txt";
  ASSERT_TRUE(WriteTextFile(notes, "old"));
  const std::string streamed = "MZ a program";

  // Order matters. "a file copied over" needs the earlier copy. "a folder that is not empty"
  // relies on Grid.dcu still lying in Deep. "a folder removed" only succeeds after "a file
  // deleted". Steps that should fail are negated, so run is true whenever the outcome is the
  // expected one.
  struct Step {
    const char* what;
    std::function<bool()> run;
    Lines reports;
  } steps[] = {
      {"folders made on the way", [&] { return disk.MakeFolders(lib + "\\Deep"); },
       {"+ folder " + lib + " | Folder created: " + lib,
        "+ folder " + lib + "\\Deep | Folder created: " + lib + "\\Deep"}},
      {"a folder that is there", [&] { return !disk.MakeFolder(lib); }, {}},
      {"a new file copied in", [&] { return disk.CopyFileIn(source, grid, FILE_ATTRIBUTE_NORMAL, time) == 0; },
       {"+ file " + grid + " | File copied: " + grid}},
      {"a file copied over", [&] { return disk.CopyFileIn(source, grid, FILE_ATTRIBUTE_NORMAL, time) == 0; },
       {"~ file " + grid + " | File copied: " + grid}},
      {"a source that is not there",
       [&] { return disk.CopyFileIn(temp / "None.dcu", lib + "\\None.dcu", FILE_ATTRIBUTE_NORMAL, time) != 0; }, {}},
      {"a folder that is not empty", [&] { return !disk.RemoveFolder(lib + "\\Deep"); }, {}},
      {"a file written", [&] { return disk.WriteText(notes, "new"); }, {"~ file " + notes + " | File changed: " + notes}},
      {"a file written where a cut-short write was left",
       [&] { return WriteTextFile(notes + kUnfinishedWriteSuffix, "half") && disk.WriteText(notes, "newer"); },
       {"- file " + notes + kUnfinishedWriteSuffix + " | File deleted: " + notes + kUnfinishedWriteSuffix,
        "~ file " + notes + " | File changed: " + notes}},
      {"a file made by writing", [&] { return disk.WriteText(temp / "New.txt", "new"); },
       {"+ file " + temp / "New.txt" + " | File created: " + temp / "New.txt"}},
      {"a file made from what a stream gives",
       [&] {
         // Each step builds its own MemorySource from the same text rather than sharing one
         // between steps.
         MemorySource content(streamed);
         return disk.CreateFileFrom(temp / "Streamed.exe", content, FILE_ATTRIBUTE_ARCHIVE, time) == ERROR_SUCCESS;
       },
       {"+ file " + temp / "Streamed.exe" + " | File created: " + temp / "Streamed.exe"}},
      {"a stream's file that is there already",
       [&] {
         MemorySource content(streamed);
         // A second create over an existing file must fail with ERROR_FILE_EXISTS rather than
         // overwrite it, and so report nothing.
         return disk.CreateFileFrom(temp / "Streamed.exe", content, FILE_ATTRIBUTE_ARCHIVE, time) == ERROR_FILE_EXISTS;
       },
       {}},
      {"a file deleted", [&] { return disk.RemoveFile(grid); }, {"- file " + grid + " | File deleted: " + grid}},
      {"a file that is not there", [&] { return !disk.RemoveFile(grid); }, {}},
      {"a folder removed", [&] { return disk.RemoveFolder(lib + "\\Deep"); },
       {"- folder " + lib + "\\Deep | Folder deleted: " + lib + "\\Deep"}},
  };
  for (Step& step : steps) {
    EXPECT_TRUE(step.run()) << step.what;
    // Compared even when run failed, so a step that reported something it should not have shows up
    // too.
    EXPECT_EQ(sink.Take(), step.reports) << step.what;
  }
  // Confirms the journaled writes reached the disk: notes holds the last write and the streamed
  // file holds the stream's text.
  EXPECT_EQ(ReadTextFile(notes), "newer");
  EXPECT_EQ(ReadTextFile(temp / "Streamed.exe"), streamed);
}

// A file that goes to the recycle bin says so; one that is not there goes nowhere.
TEST(JournalingDisk, ReportsAFileSentToTheRecycleBin) {
  TempDir temp;
  Collected sink;
  JournalingDisk disk(RealDisk(), sink);
  const std::string file = temp / "JournaledEdit.pas";
  ASSERT_TRUE(WriteTextFile(file, "edited"));
  ASSERT_TRUE(disk.Recycle(file));
  EXPECT_FALSE(FileExists(file));
  EXPECT_EQ(sink.Take(), Lines{"- file " + file + " (the edited file goes to the recycle bin) | "
                               "File moved to the recycle bin: " + file});
  EXPECT_FALSE(disk.Recycle(file));
  EXPECT_EQ(sink.Take(), Lines{});
  // Takes the recycled copy and its info record out of the folders below TrashFolder, so repeated
  // runs leave nothing behind.
  DeleteFileA((TrashFolder() + "\\files\\JournaledEdit.pas").c_str());
  DeleteFileA((TrashFolder() + "\\info\\JournaledEdit.pas.trashinfo").c_str());
}
