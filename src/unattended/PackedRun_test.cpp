#include "PackedRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "CheckRun.h"
#include "FileSystem.h"
#include "PackedFile.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "TextFile.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::string content;
  ReadWholeFile(path, &content, nullptr);
  return content;
}

// The value Windows reads for name from the file's US English / Unicode version strings.
std::string VersionString(const std::string& path, const std::string& name) {
  DWORD handle = 0;
  std::vector<char> block(GetFileVersionInfoSizeA(path.c_str(), &handle));
  char* value = nullptr;
  UINT length = 0;
  if (block.empty() || !GetFileVersionInfoA(path.c_str(), 0, DWORD(block.size()), block.data()) ||
      !VerQueryValueA(block.data(), ("\\StringFileInfo\\040904B0\\" + name).c_str(), reinterpret_cast<void**>(&value),
                      &length) ||
      !value)
    return "<none>";
  return value;
}

MediumVerdict NoFindings(const MediumPlace&) { return {}; }

// A medium with its program, as a vendor has it before packing: the test program stands in for
// Setup.exe.
class PackedRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    medium_ = temp_ / "Norvik";
    ASSERT_TRUE(ForceDirectories(medium_ + "\\Units") && ForceDirectories(medium_ + "\\Doc") &&
                ForceDirectories(temp_ / "Temp"));
    ASSERT_TRUE(WriteTextFile(medium_ + "\\Setup.ini",
                              "Component=Norvik Grid\r\nComponentVersion=5.2\r\nCompany=Pelmora Software\r\n"
                              "Language=Delphi 7\r\n"));
    ASSERT_TRUE(WriteTextFile(medium_ + "\\Setup.txt", "About Norvik Grid\r\n"));
    ASSERT_TRUE(WriteTextFile(medium_ + "\\Units\\NvGrid.dcu", std::string(70000, 'u')));
    ASSERT_TRUE(CopyFileA(ModulePath().c_str(), (medium_ + "\\Setup.exe").c_str(), FALSE));
  }

  MediumPlace Medium() const { return MediumBeside(medium_ + "\\Setup.exe"); }

  // Packs the medium into out; the exit code, the lines said in lines_, the failure in failure_.
  ExitCode Pack(const std::string& out, const MediumCheck& check = NoFindings) {
    lines_.clear();
    failure_.clear();
    return PackDownload(medium_ + "\\Setup.exe", Medium(), out, check,
                        [this](const std::string& line) { lines_.push_back(line); }, &failure_);
  }

  std::vector<std::string> TempFolders() { return TreeLines(temp_ / "Temp", false); }

  TempDir temp_;
  std::string medium_;
  std::vector<std::string> lines_;
  std::string failure_;
};

TEST_F(PackedRunTest, PacksTheMediumWithTheProductsVersionAndTheFilesAtItsTopFirst) {
  // Written into the medium's own folder: neither the packed file nor the program is packed again.
  const std::string out = medium_ + "\\Norvik Grid Setup.exe";
  ASSERT_EQ(Pack(out), ExitCode::Done) << failure_;
  ASSERT_FALSE(lines_.empty());
  EXPECT_NE(lines_.back().find("Packed "), std::string::npos) << lines_.back();

  PackedFileReader reader;
  ASSERT_TRUE(reader.Open(out).ok());
  std::vector<std::string> paths;
  for (const PackedEntry& entry : reader.entries()) paths.push_back(entry.path);
  const std::vector<std::string> expected = {"Setup.ini", "Setup.txt", "Doc", "Units", "Units\\NvGrid.dcu"};
  EXPECT_EQ(paths, expected);

  EXPECT_EQ(VersionString(out, "FileDescription"), "Norvik Grid 5.2 Setup");
  EXPECT_EQ(VersionString(out, "ProductName"), "Norvik Grid");
  EXPECT_EQ(VersionString(out, "ProductVersion"), "5.2");
  EXPECT_EQ(VersionString(out, "CompanyName"), "Pelmora Software");

  // Without a maker in the settings file the packed file names none.
  ASSERT_TRUE(WriteTextFile(medium_ + "\\Setup.ini", "Component=Norvik Grid\r\nComponentVersion=5.2\r\n"));
  ASSERT_EQ(Pack(temp_ / "plain.exe"), ExitCode::Done) << failure_;
  EXPECT_EQ(VersionString(temp_ / "plain.exe", "CompanyName"), "<none>");
}

// Each failure has its exit code, a reason that names what failed, and leaves no packed file.
TEST_F(PackedRunTest, WhatCannotBePackedIsSaidAndLeavesNoFile) {
  const std::string out = temp_ / "out.exe";
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string outPath;
    MediumCheck check;
    ExitCode code;
    std::string reason;
  };
  UniqueFile locked;
  const Case cases[] = {
      {"no settings file", [&] { DeleteFileA((medium_ + "\\Setup.ini").c_str()); }, out, NoFindings,
       ExitCode::SettingsFileUnreadable, "Setup.ini"},
      {"the check refuses",
       [] {}, out,
       [](const MediumPlace&) {
         MediumVerdict verdict;
         verdict.refuse = true;
         verdict.lines = {"Error: Units holds no unit"};
         verdict.exitCode = ExitCode(10);
         return verdict;
       },
       ExitCode(10), "Error: Units holds no unit"},
      {"a folder that is not there", [] {}, temp_ / "missing\\out.exe", NoFindings, ExitCode::PackFailed,
       temp_ / "missing\\out.exe"},
      {"a medium file nobody may read",
       [&] {
         locked.reset(CreateFileA((medium_ + "\\Units\\NvGrid.dcu").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  0, nullptr));
       },
       out, NoFindings, ExitCode::PackFailed, "NvGrid.dcu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    EXPECT_EQ(Pack(c.outPath, c.check), c.code);
    EXPECT_NE(failure_.find(c.reason), std::string::npos) << failure_;
    bool said = false;
    for (const std::string& line : lines_) said = said || line.find(c.reason) != std::string::npos;
    EXPECT_TRUE(said) << "the log names it too";
    EXPECT_FALSE(IsFile(c.outPath));
    locked.reset();
    ASSERT_TRUE(WriteTextFile(medium_ + "\\Setup.ini", "Component=Norvik Grid\r\nComponentVersion=5.2\r\n"));
  }
}

// Unpacked into a new folder below the temporary folder, named as the settings file packed
// first, whatever the download is called; gone with the start.
// The program's own check comes first: errors refuse the medium, with every line of the check.
TEST_F(PackedRunTest, AMediumWhoseCheckFindsErrorsIsNotPacked) {
  const std::string out = temp_ / "Norvik Setup.exe";
  auto check = [](const MediumPlace& medium) {
    SystemDisk disk;
    return CheckBeforePacking(medium, SetupEdition::Full, disk);
  };
  ASSERT_EQ(Pack(out, check), ExitCode::Done) << failure_;
  ASSERT_TRUE(DeleteFileA(out.c_str()));
  ASSERT_TRUE(WriteTextFile(medium_ + "\\Setup.ini", "Component=Norvik Grid\r\nComponentVersion=5.2\r\nLanguage=Delphi 10.5\r\n"));
  EXPECT_EQ(Pack(out, check), ExitCode::MediumErrors);
  EXPECT_FALSE(IsFile(out));
  EXPECT_NE(std::find_if(lines_.begin(), lines_.end(),
                         [](const std::string& line) { return line.rfind("error: Setup.ini(3): Language", 0) == 0; }),
            lines_.end());
  EXPECT_NE(failure_.find("The medium was not packed: its check found errors."), std::string::npos);
}

TEST_F(PackedRunTest, ARenamedDownloadUnpacksItsMediumIntoAFolderOfItsOwn) {
  const std::string download = temp_ / "norvik-grid-5.2.exe";
  ASSERT_EQ(Pack(download), ExitCode::Done) << failure_;
  SystemDisk disk;
  std::string folder;
  {
    PackedStart start = StartFromProgramFile(download, temp_ / "Temp", disk);
    ASSERT_EQ(start.kind, PackedStart::Kind::Unpacked) << start.message;
    folder = start.medium.folder;
    EXPECT_EQ(start.medium.name, "Setup");
    EXPECT_EQ(ExtractFilePath(folder.substr(0, folder.size() - 1)), temp_ / "Temp\\");
    EXPECT_EQ(ReadAll(start.medium.FileWithExtension(".txt")), "About Norvik Grid\r\n");
    std::string message;
    ASSERT_TRUE(start.rest && start.rest->Await(&message)) << message;
    EXPECT_EQ(ReadAll(folder + "Units\\NvGrid.dcu"), std::string(70000, 'u'));
  }
  EXPECT_FALSE(IsDirectory(folder));
  EXPECT_TRUE(TempFolders().empty());

  // A plain program is left as it is: nothing is made.
  PackedStart plain = StartFromProgramFile(medium_ + "\\Setup.exe", temp_ / "Temp", disk);
  EXPECT_EQ(plain.kind, PackedStart::Kind::NotPacked);
  EXPECT_TRUE(TempFolders().empty());
}

// A download changed in one byte of its payload, or cut short, is refused before anything is
// made, with a message that names it and says to download it again.
TEST_F(PackedRunTest, ADamagedDownloadIsRefusedAndChangesNothing) {
  const std::string good = temp_ / "good.exe";
  ASSERT_EQ(Pack(good), ExitCode::Done) << failure_;
  PackedFileReader reader;
  ASSERT_TRUE(reader.Open(good).ok());
  const size_t payloadAt = size_t(reader.payloadOffset());
  const size_t payloadLength = size_t(reader.payloadLength());
  reader = PackedFileReader();
  const std::string bytes = ReadAll(good);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"one payload byte changed", [&] { std::string b = bytes; b[payloadAt + payloadLength / 2] ^= 0x20; return b; }()},
      {"cut short", bytes.substr(0, payloadAt + payloadLength / 3)},
  };
  SystemDisk disk;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string download = temp_ / "Norvik Setup.exe";
    ASSERT_TRUE(WriteTextFile(download, c.bytes));
    PackedStart start = StartFromProgramFile(download, temp_ / "Temp", disk);
    EXPECT_EQ(start.kind, PackedStart::Kind::Damaged);
    EXPECT_NE(start.message.find("\"" + download + "\" is damaged"), std::string::npos) << start.message;
    EXPECT_NE(start.message.find("Download the file again"), std::string::npos) << start.message;
    EXPECT_TRUE(TempFolders().empty()) << "nothing unpacked";

    ScriptedInteraction desktop;
    desktop.QueueAnswer(MessageAnswer::Ok);
    const std::vector<std::string> arguments;
    EXPECT_EQ(RefuseDamagedDownload(ParseCommandLine(arguments), arguments, desktop, download, start.message), 12);
    ASSERT_EQ(desktop.messages().size(), 1u);
    EXPECT_EQ(desktop.messages()[0].text, start.message);
    EXPECT_EQ(desktop.messages()[0].icon, MessageIcon::Error);
  }
}

// A disk that fails to write the n-th file it is given, as a full disk would.
class FailingDisk : public SystemDisk {
 public:
  explicit FailingDisk(int failAt) : left_(failAt) {}
  DWORD CreateFileFrom(const std::string& path, ByteSource& content, DWORD attributes,
                       const FILETIME& writeTime) override {
    if (--left_ == 0) return ERROR_DISK_FULL;
    return SystemDisk::CreateFileFrom(path, content, attributes, writeTime);
  }

 private:
  std::atomic<int> left_;
};

// Whether a start fails at once or once the rest is awaited, the folder goes and the message
// says why.
TEST_F(PackedRunTest, AnUnpackingThatFailsPartWayLeavesNoFolder) {
  const std::string download = temp_ / "Setup.exe";
  ASSERT_EQ(Pack(download), ExitCode::Done) << failure_;
  struct Case {
    const char* name;
    int failAt;
    PackedStart::Kind kind;
  } cases[] = {
      {"a file at the medium's top", 2, PackedStart::Kind::Damaged},
      {"a file below it, while the page would be shown", 3, PackedStart::Kind::Unpacked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FailingDisk disk(c.failAt);
    PackedStart start = StartFromProgramFile(download, temp_ / "Temp", disk);
    ASSERT_EQ(start.kind, c.kind);
    std::string message = start.message;
    if (start.rest) {
      EXPECT_FALSE(start.rest->Await(&message));
    }
    EXPECT_NE(message.find(SystemErrorText(ERROR_DISK_FULL)), std::string::npos) << message;
    EXPECT_NE(message.find("Nothing was changed."), std::string::npos) << message;
    start.End();
    EXPECT_TRUE(TempFolders().empty());
  }
}

// A disk that holds every file written into a folder of one name until it is let go, so that a
// test sees what a start has unpacked when it returns.
class HeldDisk : public SystemDisk {
 public:
  explicit HeldDisk(std::string heldFolder)
      : heldFolder_(std::move(heldFolder)),
        held_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
        released_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  DWORD CreateFileFrom(const std::string& path, ByteSource& content, DWORD attributes,
                       const FILETIME& writeTime) override {
    if (path.find("\\" + heldFolder_ + "\\") == std::string::npos)
      return SystemDisk::CreateFileFrom(path, content, attributes, writeTime);
    SetEvent(held_.get());
    WaitForSingleObject(released_.get(), INFINITE);
    return heldResult_ = SystemDisk::CreateFileFrom(path, content, attributes, writeTime);
  }
  // Until a file is held back.
  void WaitUntilHeld() { WaitForSingleObject(held_.get(), INFINITE); }
  void Release() { SetEvent(released_.get()); }
  // What the last file held back came to once it was let go.
  DWORD heldResult() const { return heldResult_; }

 private:
  std::string heldFolder_;
  std::atomic<DWORD> heldResult_{ERROR_IO_PENDING};
  UniqueKernelHandle held_;
  UniqueKernelHandle released_;
};

// The files at the medium's top are there when the start returns; what lies below them follows
// on a thread of its own once the page is shown, named from the payload's table before it
// arrives. Without that thread, awaiting the rest unpacks it (the runs without a page).
TEST_F(PackedRunTest, TheFilesAtTheTopArriveFirstAndTheRestFollows) {
  const std::string download = temp_ / "Norvik Setup.exe";
  ASSERT_TRUE(WriteTextFile(medium_ + "\\Units\\.keep", ""));
  ASSERT_EQ(Pack(download), ExitCode::Done) << failure_;
  HeldDisk disk("Units");
  PackedStart start = StartFromProgramFile(download, temp_ / "Temp", disk);
  ASSERT_EQ(start.kind, PackedStart::Kind::Unpacked) << start.message;
  ASSERT_TRUE(start.rest);
  const std::string folder = start.medium.folder;
  EXPECT_EQ(ReadAll(folder + "Setup.ini").substr(0, 21), "Component=Norvik Grid");
  EXPECT_EQ(ReadAll(folder + "Setup.txt"), "About Norvik Grid\r\n");
  start.rest->StartBehindThePage();
  disk.WaitUntilHeld();
  EXPECT_FALSE(IsFile(folder + "Units\\NvGrid.dcu")) << "held back until the disk lets it go";

  std::vector<std::string> units = start.rest->NamesIn("units\\");
  std::sort(units.begin(), units.end());
  EXPECT_EQ(units, (std::vector<std::string>{".keep", "NvGrid.dcu"}));
  EXPECT_TRUE(start.rest->NamesIn("Doc").empty());
  EXPECT_TRUE(start.rest->NamesIn("Missing").empty());

  disk.Release();
  std::string message;
  ASSERT_TRUE(start.rest->Await(&message)) << message;
  EXPECT_EQ(ReadAll(folder + "Units\\NvGrid.dcu"), std::string(70000, 'u'));
  start.End();
  EXPECT_TRUE(TempFolders().empty());
}

// A run that ends while the rest is still on its way stops it: the file being written is
// deleted with the folder, and nothing is left.
TEST_F(PackedRunTest, AnEndWhileTheRestIsOnItsWayLeavesNothing) {
  const std::string download = temp_ / "Setup.exe";
  ASSERT_EQ(Pack(download), ExitCode::Done) << failure_;
  HeldDisk disk("Units");
  PackedStart start = StartFromProgramFile(download, temp_ / "Temp", disk);
  ASSERT_EQ(start.kind, PackedStart::Kind::Unpacked) << start.message;
  start.rest->StartBehindThePage();
  // Let go after the stop is asked for: the file's bytes are then refused.
  disk.WaitUntilHeld();
  std::thread release([&disk] {
    Sleep(100);
    disk.Release();
  });
  start.End();
  release.join();
  EXPECT_EQ(disk.heldResult(), DWORD(ERROR_READ_FAULT)) << "its bytes were refused";
  EXPECT_TRUE(TempFolders().empty());
}

// The folder's name comes from the system's random source; a name that is taken, by a folder or
// a file, is never used nor touched: the next one is tried.
TEST(UnpackFolder, IsANewFolderOfItsOwnAndGoesWithEverythingInIt) {
  TempDir temp;
  const std::string first = UnpackFolder::RandomName();
  EXPECT_EQ(first.size(), 6u + 32u);
  EXPECT_NE(first, UnpackFolder::RandomName());

  ASSERT_TRUE(CreateDirectoryA((temp / "taken").c_str(), nullptr));
  ASSERT_TRUE(WriteTextFile(temp / "taken\\theirs.txt", "theirs"));
  ASSERT_TRUE(WriteTextFile(temp / "file", "theirs"));
  std::vector<std::string> names = {"taken", "file", "ours"};
  size_t next = 0;
  std::string made;
  {
    UnpackFolder folder;
    ASSERT_EQ(folder.Make(temp.path(), [&] { return names[next++]; }), DWORD(ERROR_SUCCESS));
    made = folder.path();
    EXPECT_EQ(made, temp / "ours\\");
    ASSERT_TRUE(ForceDirectories(made + "Help\\Deep"));
    ASSERT_TRUE(WriteTextFile(made + "Help\\Deep\\a.txt", "a"));
    ASSERT_TRUE(WriteTextFile(made + "ro.txt", "read-only"));
    ASSERT_TRUE(SetFileAttributesA((made + "ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  }
  EXPECT_FALSE(IsDirectory(made));
  EXPECT_EQ(ReadAll(temp / "taken\\theirs.txt"), "theirs");
  EXPECT_EQ(ReadAll(temp / "file"), "theirs");

  // Every name taken: no folder, and the reason.
  UnpackFolder refused;
  EXPECT_EQ(refused.Make(temp.path(), [] { return std::string("taken"); }), DWORD(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(refused.path().empty());
}

// Told what it holds, the folder takes those entries by name, read-only ones too, and what the
// run left there unnamed goes as well. A folder among them that is a link is not entered: what
// it reaches stays. (Under Wine the link itself, a Unix one, cannot be removed and stays too.)
TEST(UnpackFolder, GoesByTheNamesItHoldsWithoutEnteringALink) {
  TempDir temp;
  const std::string elsewhere = temp / "elsewhere";
  ASSERT_TRUE(WriteTextFile(elsewhere + "\\Grid.dcu", "someone else's"));
  for (bool withLink : {false, true}) {
    SCOPED_TRACE(withLink ? "with a link" : "without a link");
    UnpackFolder folder;
    ASSERT_EQ(folder.Make(temp.path(), [] { return std::string("ours"); }), DWORD(ERROR_SUCCESS));
    const std::string made = folder.path();
    const DWORD plainFolder = FILE_ATTRIBUTE_DIRECTORY, plainFile = FILE_ATTRIBUTE_ARCHIVE;
    folder.Holds({{"Help", plainFolder}, {"Help\\Deep", plainFolder}, {"Help\\Deep\\a.txt", plainFile},
                  {"ro.txt", FILE_ATTRIBUTE_READONLY}, {"Units", plainFolder}, {"Units\\Grid.dcu", plainFile},
                  {"Missing.txt", plainFile}});
    ASSERT_TRUE(WriteTextFile(made + "Help\\Deep\\a.txt", "a"));
    ASSERT_TRUE(WriteTextFile(made + "Help\\left by the run.tmp", "unnamed"));
    ASSERT_TRUE(WriteTextFile(made + "ro.txt", "read-only"));
    ASSERT_TRUE(SetFileAttributesA((made + "ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    std::unique_ptr<FolderLink> link;
    if (withLink) {
      link = std::make_unique<FolderLink>(made + "Units", elsewhere);
      if (!link->made()) GTEST_SKIP() << "no folder link can be made here";
    } else {
      ASSERT_TRUE(WriteTextFile(made + "Units\\Grid.dcu", "ours"));
    }
    folder.Remove();
    EXPECT_TRUE(folder.path().empty());
    if (withLink && IsDirectory(made)) {
      const std::string ours = temp / "ours";
      EXPECT_EQ(TreeLines(ours, false), (std::vector<std::string>{ours + "\\Units\\", ours + "\\Units\\Grid.dcu"}));
      link.reset();
      ASSERT_TRUE(RemoveDirectoryA(made.c_str()));
    }
    EXPECT_FALSE(IsDirectory(made));
    EXPECT_EQ(ReadAll(elsewhere + "\\Grid.dcu"), "someone else's");
  }
}

}  // namespace
