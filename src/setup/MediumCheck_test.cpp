/*
 * Tests for CheckMedium and its helpers. The first test copies a demo medium, plants mistakes in
 * it, runs the check through a Disk that passes every read to the real disk and records and
 * refuses every write, then compares the tree before and after. The second test checks the text
 * that FindingLine, FindingsSummary and HasErrors produce.
 */
#include "MediumCheck.h"

#include <gtest/gtest.h>

#include "AnsiText.h"
#include "MediumNames.h"
#include "TestSupport.h"

namespace {

// The real disk for every read; any write is recorded and refused.
class ReadOnlyDisk : public Disk {
 public:
  // Each refused write, as a verb and the path; the first test expects this to stay empty.
  std::vector<std::string> writes;

  DWORD Attributes(const std::string& path) override { return RealDisk().Attributes(path); }
  uint16_t TimeOfDay(const std::string& path) override { return RealDisk().TimeOfDay(path); }
  bool ReadText(const std::string& path, std::string* content) override { return RealDisk().ReadText(path, content); }
  std::vector<std::string> FindFiles(const std::string& dir, const std::string& mask) override {
    return RealDisk().FindFiles(dir, mask);
  }
  std::vector<FolderEntry> ListFolder(const std::string& dir) override { return RealDisk().ListFolder(dir); }
  bool IsLinkBelow(const std::string& folder, const std::string& path) override {
    return RealDisk().IsLinkBelow(folder, path);
  }
  bool MakeFolder(const std::string& path) override { return Refuse("make folder " + path); }
  bool RemoveFolder(const std::string& path) override { return Refuse("remove folder " + path); }
  // This override returns an error code rather than a bool, so it records the refusal and then
  // returns ERROR_ACCESS_DENIED itself.
  DWORD CopyFileIn(const std::string&, const std::string& dest, DWORD, const FILETIME&) override {
    Refuse("copy to " + dest);
    return ERROR_ACCESS_DENIED;
  }
  bool RemoveFile(const std::string& path, bool) override { return Refuse("remove file " + path); }
  bool Recycle(const std::string& path) override { return Refuse("recycle " + path); }
  bool WriteText(const std::string& path, const std::string&) override { return Refuse("write " + path); }
  DWORD CreateFileFrom(const std::string& path, ByteSource&, DWORD, const FILETIME&) override {
    Refuse("create " + path);
    return ERROR_ACCESS_DENIED;
  }

 private:
  // Returning false lets each bool override record and fail in one expression.
  bool Refuse(const std::string& what) {
    writes.push_back(what);
    return false;
  }
};

// Turns forward slashes into backslashes and puts "Z:" in front, so "/a/b" becomes "Z:\a\b".
std::string HostPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

// Every entry below dir with its attributes and last-write time.
std::vector<std::string> Stamps(const std::string& dir) {
  std::vector<std::string> stamps;
  for (const Disk::FolderEntry& entry : RealDisk().ListFolder(dir)) {
    const std::string path = dir + "\\" + DisplayAnsiName(entry.name);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // The label uses DisplayAnsiName, while the query joins entry.name to the wide form of dir;
    // data starts zeroed, so a failed query records zeros.
    GetFileAttributesExW((AnsiToWide(dir) + L"\\" + entry.name).c_str(), GetFileExInfoStandard, &data);
    stamps.push_back(path + " " + std::to_string(data.dwFileAttributes) + " " +
                     std::to_string(data.ftLastWriteTime.dwLowDateTime) + " " + std::to_string(data.nFileSizeLow));
    // Folders are entered, but reparse points are not, so a linked folder gets a stamp of its own
    // but is never followed.
    if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) && !(entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      std::vector<std::string> below = Stamps(dir + "\\" + DisplayAnsiName(entry.name));
      stamps.insert(stamps.end(), below.begin(), below.end());
    }
  }
  return stamps;
}

}  // namespace

// A medium full of mistakes is read, never changed: no write reaches the disk seam, and every
// file and folder keeps its content, attributes and time. The check takes no registry at all.
TEST(MediumCheck, ReadsTheMediumAndChangesNothing) {
  TempDir temp;
  const std::string medium = temp / "Medium";
  ASSERT_TRUE(CopyFolderTree(HostPath(DEMO_MEDIUM_DIR), medium));
  // The settings and Setup.dat texts written here give the check mistakes to find, together with
  // the deleted guide and the read-only include file.
  ASSERT_TRUE(WriteTextFile(medium + "\\Setup.ini", "Compnent=Norvik\r\nLanguage=Delphi 7\r\n[DELETE]\r\nFILE=*.dcu\r\n"
                                                    "[REGISTER]\r\nPACKAGE=missing.bpl\r\nHELP=..\\x.hlp\r\n"));
  ASSERT_TRUE(WriteTextFile(medium + "\\tvl\\Setup.dat", "COPYFILE=none.dll\r\nLINKAS=a\\b\r\n"));
  ASSERT_TRUE(DeleteFileA((medium + "\\Doc\\NorvikGuide.pdf").c_str()));
  // With read-only set, the stamp comparison also shows whether the check altered attributes.
  ASSERT_TRUE(SetFileAttributesA((medium + "\\Source\\Pelmora.inc").c_str(), FILE_ATTRIBUTE_READONLY));
  // Both snapshots are taken before the check and compared with fresh ones after it.
  const std::vector<std::string> tree = TreeLines(medium, /*withContents=*/true);
  const std::vector<std::string> stamps = Stamps(medium);

  ReadOnlyDisk disk;
  const std::vector<MediumFinding> findings = CheckMedium({medium, "Setup", SetupEdition::Full}, disk);

  // An empty result could also mean nothing was read, so errors being found shows the medium was
  // really inspected.
  EXPECT_TRUE(HasErrors(findings));  // it did look
  EXPECT_EQ(disk.writes, std::vector<std::string>());
  EXPECT_EQ(TreeLines(medium, true), tree);
  EXPECT_EQ(Stamps(medium), stamps);
  // Clears the read-only flag set above, after the comparisons.
  SetFileAttributesA((medium + "\\Source\\Pelmora.inc").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The line /Check prints and /Pack quotes: severity, file, line when there is one, what and what
// to do, each one sentence.
TEST(MediumCheck, FindingLinesAndTheSummary) {
  // Each case pairs a finding with the exact line FindingLine must give for it.
  struct Case {
    MediumFinding finding;
    const char* line;
  } cases[] = {
      {{FindingSeverity::Error, "Setup.ini", 3, "Bad", "Fix it"}, "error: Setup.ini(3): Bad. Fix it."},
      {{FindingSeverity::Warning, "Doc", 0, "Empty", "Fill it"}, "warning: Doc: Empty. Fill it."},
      {{FindingSeverity::Warning, "Setup.ini", 5, "Unknown key", "Did you mean DocType?"},
       "warning: Setup.ini(5): Unknown key. Did you mean DocType?"},
      {{FindingSeverity::Error, "tvl\\Setup.dat", 1, "Refused", ""}, "error: tvl\\Setup.dat(1): Refused."},
  };
  for (const Case& c : cases) EXPECT_EQ(FindingLine(c.finding), c.line);

  const MediumFinding error{FindingSeverity::Error, "a", 0, "x", ""};
  const MediumFinding warning{FindingSeverity::Warning, "a", 0, "x", ""};
  // Counts take the plural for zero and the singular only for exactly one.
  EXPECT_EQ(FindingsSummary({}), "0 errors, 0 warnings");
  EXPECT_EQ(FindingsSummary({error, warning, error}), "2 errors, 1 warning");
  EXPECT_EQ(FindingsSummary({warning}), "0 errors, 1 warning");
  EXPECT_FALSE(HasErrors({warning, warning}));
}
