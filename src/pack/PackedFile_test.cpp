/*
 * Tests the packer and PackedFileReader end to end on a small medium built in a temporary folder.
 * The fixture writes the medium's files with set contents, times and attributes, then packs them
 * behind the program held in stub_. Each test then opens the result, unpacks it, or opens copies
 * changed at the byte level. OpenChangedCopy alters the bytes as they lie, so the trailer and hash
 * checks catch the change. OpenResealedCopy rewrites the payload with a matching length and hash,
 * so the checks behind the hash are reached. PrintTo shows expected and actual problems in words.
 */
#include "PackedFile.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "AnsiText.h"
#include "FileSystem.h"
#include "TestSupport.h"
#include "TextFile.h"

// Failures name the problem in words.
void PrintTo(PackProblem problem, std::ostream* os) {
  // PackStatusText reads a whole status, so one is built around the problem alone and its other
  // fields stay default.
  PackStatus status;
  status.problem = problem;
  *os << "\"" << PackStatusText(status) << "\"";
}

namespace {

// A fixed seed gives the same bytes on every run. Each step is a linear congruential update of x,
// and each byte is its top eight bits, which vary far more than its low bits.
std::string PseudoRandomBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t x = seed;
  for (char& byte : bytes) {
    x = x * 1664525 + 1013904223;
    byte = char(x >> 24);
  }
  return bytes;
}

std::string ReadAll(const std::string& path) {
  std::string content;
  // Whether ReadWholeFile succeeded is not checked: the caller gets only whatever content it
  // filled in.
  ReadWholeFile(path, &content, nullptr);
  return content;
}

bool WriteAll(const std::string& path, const std::string& content) {
  // CREATE_ALWAYS replaces any file already at path, so the same name can be written again, as
  // OpenChangedCopy does for each case.
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  // True only if the file opened and every byte of content was written.
  return file && WriteFile(file.get(), content.data(), DWORD(content.size()), &written, nullptr) &&
         written == content.size();
}

// One file of the medium, as SetUp writes it and as the tests expect it back: its path relative to
// the medium, its bytes, its attributes and its last-write time.
struct MediumFile {
  std::string path;
  std::string content;
  DWORD attributes;
  FILETIME writeTime;
};

// A small medium: binary and text files in nested folders, an empty file, an empty folder,
// a read-only file, each with its own last-write time.
class PackedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    medium_ = temp_ / "medium";
    // Help is created empty and appears in no MediumFile, so it stands for the medium's empty
    // folder.
    ASSERT_TRUE(ForceDirectories(medium_ + "\\Help"));
    // Among these, Doc\\Empty.txt has no bytes, Setup.ini is the only read-only file, and
    // NvGrid.bpl holds 150000 pseudo-random bytes.
    files_ = {
        {"Package\\NvGrid.bpl", PseudoRandomBytes(150000, 1), FILE_ATTRIBUTE_ARCHIVE,
         LocalFileTime(2024, 3, 1, 10, 30, 0)},
        {"Source\\NvGrid.pas", std::string(40000, 'x') + "unit NvGrid;\r\nend.\r\n", FILE_ATTRIBUTE_ARCHIVE,
         LocalFileTime(2023, 11, 5, 0, 0, 0)},
        {"Source\\Inc\\NvDefs.inc", "{$DEFINE NV}\r\n", FILE_ATTRIBUTE_ARCHIVE, LocalFileTime(2019, 7, 14, 8, 1, 2)},
        {"Doc\\Empty.txt", "", FILE_ATTRIBUTE_ARCHIVE, LocalFileTime(2022, 1, 1, 12, 0, 0)},
        {"Setup.ini", "[Setup]\r\nComponent=Norvik Grid\r\n", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE,
         LocalFileTime(2024, 6, 30, 23, 59, 58)},
    };
    for (const MediumFile& file : files_) {
      const std::string path = medium_ + "\\" + file.path;
      // ExtractFilePath gives the file's folder, so nested folders such as Source\\Inc exist
      // before the write.
      ASSERT_TRUE(ForceDirectories(ExtractFilePath(path)));
      ASSERT_TRUE(WriteAll(path, file.content));
      ASSERT_TRUE(SetLastWriteTime(path, file.writeTime));
      // Attributes are set after the write and the time. WriteAll opens the file for writing,
      // which would be refused once Setup.ini is read-only.
      ASSERT_TRUE(SetFileAttributesA(path.c_str(), file.attributes));
    }
    // stub_ is the program the packed file begins with; the first test checks that its bytes come
    // first, unchanged.
    stub_ = ModulePath();
    packed_ = temp_ / "Packed.exe";
    const PackStatus status = PackMedium(stub_, medium_, packed_);
    ASSERT_TRUE(status.ok()) << PackStatusText(status);
  }
  void TearDown() override {
    // Read-only is cleared on the medium's files and on Setup.ini's unpacked copy, the only one
    // that carries it, so that removing them is not refused.
    for (const MediumFile& file : files_) SetFileAttributesA((medium_ + "\\" + file.path).c_str(), FILE_ATTRIBUTE_NORMAL);
    const std::string out = temp_ / "out\\Setup.ini";
    SetFileAttributesA(out.c_str(), FILE_ATTRIBUTE_NORMAL);
  }

  // A copy of the packed file changed by change; its reader's status.
  template <typename Change>
  PackStatus OpenChangedCopy(const std::string& name, Change change) {
    std::string bytes = ReadAll(packed_);
    // change gets the whole file's bytes and may cut, extend, flip or replace them. The copy is
    // written under name, replacing any earlier copy of that name.
    change(bytes);
    const std::string path = temp_ / name;
    EXPECT_TRUE(WriteAll(path, bytes));
    // A fresh reader each time, so nothing from opening the original carries over.
    PackedFileReader reader;
    return reader.Open(path);
  }

  // A copy whose payload is changed and sealed again with a matching hash, as a faulty packer
  // would write it; opened by reader.
  template <typename Change>
  PackStatus OpenResealedCopy(const std::string& name, Change change, PackedFileReader* reader) {
    // The original's offsets locate the payload; every byte before it is taken over unchanged.
    PackedFileReader original;
    EXPECT_TRUE(original.Open(packed_).ok());
    const std::string bytes = ReadAll(packed_);
    std::string payload = bytes.substr(size_t(original.payloadOffset()), size_t(original.payloadLength()));
    change(payload);
    PackTrailer trailer;
    trailer.payloadOffset = original.payloadOffset();
    // Length and hash describe the changed payload, so the trailer matches it and the reader gets
    // past the hash. The trailer's other fields keep PackTrailer's defaults.
    trailer.payloadLength = payload.size();
    trailer.payloadHash = Sha256::Of(payload.data(), payload.size());
    const std::string path = temp_ / name;
    // Zero bytes pad the payload to a multiple of kPackAlignment before the trailer; for example,
    // a 1001-byte payload gets 7.
    EXPECT_TRUE(WriteAll(path, bytes.substr(0, size_t(trailer.payloadOffset)) + payload +
                                   std::string(size_t(AlignUp(payload.size(), kPackAlignment) - payload.size()), '\0') +
                                   EncodeTrailer(trailer)));
    return reader->Open(path);
  }

  // Created for each test; every path below lives inside it.
  TempDir temp_;
  std::string medium_;
  std::string stub_;
  std::string packed_;
  // Only the medium's files; the folders are counted separately in the first test.
  std::vector<MediumFile> files_;
};

TEST_F(PackedFileTest, BeginsWithTheProgramAndListsTheMedium) {
  const std::string packed = ReadAll(packed_);
  const std::string stub = ReadAll(stub_);
  ASSERT_GT(packed.size(), stub.size());
  EXPECT_TRUE(packed.compare(0, stub.size(), stub) == 0) << "the program's bytes come first, unchanged";
  // The trailer's end is the file's end, so the file's whole length must be a multiple of
  // kPackAlignment.
  EXPECT_EQ(packed.size() % kPackAlignment, 0u) << "the trailer ends on a multiple of 8";

  PackedFileReader reader;
  const PackStatus status = reader.Open(packed_);
  ASSERT_TRUE(status.ok()) << PackStatusText(status);
  std::map<std::string, PackedEntry> listed;
  // Keyed by path, so a path listed twice collapses into one key and makes the total in the last
  // check come out short.
  for (const PackedEntry& entry : reader.entries()) listed[entry.path] = entry;
  // Folders are entries too, including Help, which holds nothing.
  for (const char* folder : {"Package", "Source", "Source\\Inc", "Doc", "Help"}) {
    ASSERT_EQ(listed.count(folder), 1u) << folder;
    EXPECT_TRUE(listed[folder].IsFolder()) << folder;
  }
  for (const MediumFile& file : files_) {
    ASSERT_EQ(listed.count(file.path), 1u) << file.path;
    const PackedEntry& entry = listed[file.path];
    EXPECT_EQ(entry.size, file.content.size()) << file.path;
    EXPECT_EQ(entry.attributes, file.attributes) << file.path;
    EXPECT_EQ(CompareFileTime(&entry.writeTime, &file.writeTime), 0) << file.path;
  }
  // Five folders plus five files make ten entries, and there must be no others.
  EXPECT_EQ(listed.size(), files_.size() + 5);
}

TEST_F(PackedFileTest, UnpacksEveryFileWithItsBytesTimeAndAttributes) {
  PackedFileReader reader;
  ASSERT_TRUE(reader.Open(packed_).ok());
  const std::string out = temp_ / "out";
  SystemDisk disk;
  // SystemDisk writes to the real file system; out does not exist yet and is created by the
  // unpack.
  const PackStatus status = reader.ExtractAll(disk, out);
  ASSERT_TRUE(status.ok()) << PackStatusText(status);
  for (const MediumFile& file : files_) {
    const std::string path = out + "\\" + file.path;
    EXPECT_TRUE(ReadAll(path) == file.content) << file.path;
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) << file.path;
    // Setup.ini's read-only attribute is carried over too, which is why TearDown clears it on the
    // copy.
    EXPECT_EQ(data.dwFileAttributes, file.attributes) << file.path;
    EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &file.writeTime), 0) << file.path;
  }
  EXPECT_TRUE(DirectoryExists(out + "\\Help")) << "an empty folder is unpacked too";
}

TEST_F(PackedFileTest, GivesOneFileInMemory) {
  PackedFileReader reader;
  ASSERT_TRUE(reader.Open(packed_).ok());
  for (const MediumFile& file : files_) {
    std::string content;
    const PackStatus status = reader.ExtractFile(file.path, &content);
    ASSERT_TRUE(status.ok()) << file.path << ": " << PackStatusText(status);
    EXPECT_TRUE(content == file.content) << file.path;
  }
  std::string content;
  EXPECT_EQ(reader.ExtractFile("Source\\Missing.pas", &content).problem, PackProblem::kNotFound);
  EXPECT_EQ(reader.ExtractFile("Source", &content).problem, PackProblem::kNotFound) << "a folder is no file";
}

TEST_F(PackedFileTest, DamagedOrForeignFilesAreRefusedEachWithItsReason) {
  PackedFileReader reader;
  ASSERT_TRUE(reader.Open(packed_).ok());
  const uint64_t payloadOffset = reader.payloadOffset();
  const uint64_t payloadLength = reader.payloadLength();
  // The trailer is the last kPackTrailerSize bytes; the cases below flip single bytes at offsets
  // inside it.
  const size_t trailerAt = ReadAll(packed_).size() - kPackTrailerSize;

  struct Case {
    const char* name;
    std::function<void(std::string&)> change;
    PackProblem problem;
  };
  // Each case changes a fresh copy. Cutting halfway into the payload or dropping the last byte
  // both read as cut off. A flipped payload byte fails the hash, even one in the file table after
  // the head. Flipped trailer bytes read as trailer damage. Zeros after the trailer are accepted.
  // Anything with no trailer at all, an empty file included, is not packed.
  const Case cases[] = {
      {"cut off in the data", [&](std::string& b) { b.resize(size_t(payloadOffset + payloadLength / 2)); },
       PackProblem::kCutOff},
      {"cut off by one byte", [](std::string& b) { b.pop_back(); }, PackProblem::kCutOff},
      {"one payload byte changed", [&](std::string& b) { b[size_t(payloadOffset + payloadLength - 10)] ^= 1; },
       PackProblem::kPayloadChanged},
      {"a file table byte changed", [&](std::string& b) { b[size_t(payloadOffset + kPayloadHeadSize + 2)] ^= 1; },
       PackProblem::kPayloadChanged},
      {"the trailer's payload length changed", [&](std::string& b) { b[trailerAt + 16] ^= 1; },
       PackProblem::kTrailerDamaged},
      {"the trailer's hash changed", [&](std::string& b) { b[trailerAt + 30] ^= 1; }, PackProblem::kTrailerDamaged},
      {"zeros appended", [](std::string& b) { b.append(5, '\0'); }, PackProblem::kNone},
      {"a plain program", [&](std::string& b) { b = ReadAll(stub_); }, PackProblem::kNotPacked},
      {"a text file", [](std::string& b) { b = "MZ? no, just text"; }, PackProblem::kNotPacked},
      {"an empty file", [](std::string& b) { b.clear(); }, PackProblem::kNotPacked},
  };
  // Keyed by the status text, so two problems that share one text would leave fewer keys.
  std::map<std::string, PackProblem> reasons;
  for (const Case& c : cases) {
    const PackStatus status = OpenChangedCopy("changed.exe", c.change);
    EXPECT_EQ(status.problem, c.problem) << c.name << ": " << PackStatusText(status);
    reasons[PackStatusText(status)] = status.problem;
  }
  // The cases give five distinct problems: kCutOff, kPayloadChanged, kTrailerDamaged, kNone and
  // kNotPacked.
  EXPECT_EQ(reasons.size(), 5u) << "each problem has its own words";

  PackedFileReader missing;
  // A path with no file behind it gives kCannotOpen, which is kept apart from kNotPacked.
  EXPECT_EQ(missing.Open(temp_ / "nothing.exe").problem, PackProblem::kCannotOpen);
}

// Telling a plain program from a packed one reads the headers and the trailer, not the program:
// only bytes behind its sections are searched for a payload whose trailer was cut off. Shown
// with a cut-off file whose last section is made to reach its end: nothing is searched then.
TEST_F(PackedFileTest, OnlyBytesBehindTheProgramsSectionsAreSearched) {
  PackedFileReader reader;
  ASSERT_TRUE(reader.Open(packed_).ok());
  // Halfway into the payload: the trailer is gone, but the start of the payload is still there.
  const size_t cutAt = size_t(reader.payloadOffset() + reader.payloadLength() / 2);
  auto cut = [&](std::string& b) { b.resize(cutAt); };
  // With the headers as they are, the cut bytes lie behind the sections and are recognised as a
  // cut-off payload.
  ASSERT_EQ(OpenChangedCopy("cut.exe", cut).problem, PackProblem::kCutOff);

  auto coveredBySections = [&](std::string& b) {
    b.resize(cutAt);
    // Little-endian 32-bit reads and writes at a byte offset, the way the PE headers store their
    // fields.
    auto get = [&](size_t at) { return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
                                       uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24; };
    auto put = [&](size_t at, uint32_t value) {
      for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(value >> (8 * i));
    };
    // Offset 0x3C holds the PE signature's offset. The section count is the 16-bit field 6 bytes
    // past it and the optional header's size is the field 20 bytes past it. The section table
    // follows the 24 bytes of signature and file header, plus the optional header.
    const size_t peAt = get(0x3C);
    const size_t sections = get(peAt + 6) & 0xFFFF;
    const size_t tableAt = peAt + 24 + (get(peAt + 20) & 0xFFFF);
    size_t last = tableAt;
    // Each section header is 40 bytes, with its raw size at 16 and its raw data's file offset at
    // 20. last ends as the section whose raw data ends furthest into the file.
    for (size_t i = 0; i < sections; ++i) {
      const size_t at = tableAt + i * 40;
      if (get(at + 20) + get(at + 16) > get(last + 20) + get(last + 16)) last = at;
    }
    // That section's raw size is stretched so that its data ends exactly at the cut file's end,
    // leaving no bytes behind the sections.
    put(last + 16, uint32_t(b.size() - get(last + 20)));
    put(peAt + 4 + 8, 0);  // no symbol table
    put(peAt + 4 + 12, 0);
  };
  // The same cut payload now lies inside a section and is not searched, so the file counts as a
  // plain program.
  EXPECT_EQ(OpenChangedCopy("covered.exe", coveredBySections).problem, PackProblem::kNotPacked);
}

// The hash holds, but what it seals does not add up: the table against the data, the head
// against the table.
TEST_F(PackedFileTest, ATableThatDoesNotFitItsDataIsFoundOut) {
  struct Case {
    const char* name;
    int64_t sizeChange;
    uint32_t countChange;
    PackProblem onOpen;
    PackProblem onUnpack;
  };
  // The first two cases change NvGrid.pas's listed size by one byte. The table still parses, so
  // opening succeeds and the mismatch shows only when unpacking. The third raises the head's entry
  // count by one, so opening fails on the table. The reader is then left with nothing and reports
  // kNotPacked when asked to unpack.
  const Case cases[] = {
      {"a file listed one byte short", -1, 0, PackProblem::kNone, PackProblem::kDataDamaged},
      {"a file listed one byte long", 1, 0, PackProblem::kNone, PackProblem::kDataDamaged},
      {"one entry more than the table holds", 0, 1, PackProblem::kTableDamaged, PackProblem::kNotPacked},
  };
  for (const Case& c : cases) {
    PackedFileReader reader;
    const PackStatus opened = OpenResealedCopy("resealed.exe", [&](std::string& payload) {
      const std::string headBytes = payload.substr(0, kPayloadHeadSize);
      // The entry count is at head bytes 24 and the table length at 32. Only their low two bytes
      // are read, which holds while both values stay below 65536.
      const uint32_t count = uint32_t(uint8_t(headBytes[24])) | uint32_t(uint8_t(headBytes[25])) << 8;
      const size_t tableLength = size_t(uint8_t(headBytes[32])) | size_t(uint8_t(headBytes[33])) << 8;
      std::vector<PackedEntry> entries;
      ASSERT_TRUE(DecodeFileTable(payload.substr(kPayloadHeadSize, tableLength), count, &entries));
      for (PackedEntry& entry : entries) {
        if (entry.path == "Source\\NvGrid.pas") entry.size = uint64_t(int64_t(entry.size) + c.sizeChange);
      }
      // The table is re-encoded from the changed entries and put back where the old one lay.
      payload.replace(kPayloadHeadSize, tableLength, EncodeFileTable(entries));
      // Only the count's low byte is rewritten; ten plus one still fits in it.
      payload[24] = char(count + c.countChange);
    }, &reader);
    EXPECT_EQ(opened.problem, c.onOpen) << c.name << ": " << PackStatusText(opened);
    SystemDisk disk;
    const PackStatus unpacked = reader.ExtractAll(disk, temp_ / "out");
    EXPECT_EQ(unpacked.problem, c.onUnpack) << c.name << ": " << PackStatusText(unpacked);
    // The next case reuses out, and files already there would make unpacking fail with
    // kExtractFailed instead of the problem expected.
    RemoveTree(temp_ / "out");
  }
}

// Whatever the payload's length, the trailer ends on a multiple of 8, where a signing tool
// puts the certificate table.
TEST_F(PackedFileTest, TheTrailerEndsOnAMultipleOf8WhateverThePayload) {
  const std::string extra = medium_ + "\\Extra.bin";
  // Extra.bin, from 0 to 7 bytes long, changes the payload's length from one pack to the next, so
  // the padding before the trailer takes different sizes. It is rewritten each round and stays in
  // the medium afterwards.
  for (size_t size = 0; size < 8; ++size) {
    ASSERT_TRUE(WriteAll(extra, PseudoRandomBytes(size, 99)));
    const std::string packed = temp_ / "aligned.exe";
    ASSERT_TRUE(PackMedium(stub_, medium_, packed).ok());
    EXPECT_EQ(ReadAll(packed).size() % kPackAlignment, 0u) << size;
  }
}

TEST_F(PackedFileTest, ALaterFormatIsRefusedAsSuch) {
  PackedFileReader reader;
  ASSERT_TRUE(reader.Open(packed_).ok());
  const PackStatus status = OpenChangedCopy("later.exe", [&](std::string& bytes) {
    // Only the version differs from a default trailer, so the answer has to come from the version
    // alone.
    PackTrailer later;
    later.version = kPackFormatVersion + 1;
    bytes.replace(bytes.size() - kPackTrailerSize, kPackTrailerSize, EncodeTrailer(later));
  });
  EXPECT_EQ(status.problem, PackProblem::kLaterVersion) << PackStatusText(status);
}

TEST_F(PackedFileTest, PathsThatWouldLeaveTheFolderRefuseTheWholePayload) {
  std::vector<PackSource> sources;
  ASSERT_TRUE(ListMedium(medium_, &sources).ok());
  // Each path leaves the folder in its own way: by climbing above it, by being absolute, by
  // climbing out through a subfolder, or by naming CON, a Windows device name.
  for (const char* hostile : {"..\\Escaped.txt", "C:\\Escaped.txt", "Doc\\..\\..\\Escaped.txt", "Doc\\CON"}) {
    std::vector<PackSource> crafted = sources;
    // The crafted entry copies the last real source, so it has bytes to pack; only its path
    // differs.
    PackSource escape = crafted.back();
    escape.entry.path = hostile;
    crafted.push_back(escape);
    const std::string packed = temp_ / "hostile.exe";
    // WritePackedFile takes the list as given; the refusal comes from the reader.
    ASSERT_TRUE(WritePackedFile(stub_, crafted, packed).ok());

    PackedFileReader reader;
    const PackStatus status = reader.Open(packed);
    EXPECT_EQ(status.problem, PackProblem::kUnsafePath) << hostile << ": " << PackStatusText(status);
    // Not a single entry is kept, not even the harmless ones.
    EXPECT_TRUE(reader.entries().empty()) << hostile;
    SystemDisk disk;
    EXPECT_FALSE(reader.ExtractAll(disk, temp_ / "out\\inner").ok()) << hostile;
    EXPECT_FALSE(FileExists(temp_ / "out\\Escaped.txt")) << hostile;
    // The unpack created neither its target folder nor that folder's parent.
    EXPECT_FALSE(DirectoryExists(temp_ / "out")) << hostile;
  }
}

TEST_F(PackedFileTest, AFileAlreadyThereIsNeitherReplacedNorWrittenThrough) {
  const std::string out = temp_ / "out";
  // A file of the user's sits where NvGrid.pas would be unpacked.
  ASSERT_TRUE(WriteTextFile(out + "\\Source\\NvGrid.pas", "the user's own"));
  PackedFileReader reader;
  ASSERT_TRUE(reader.Open(packed_).ok());
  SystemDisk disk;
  const PackStatus status = reader.ExtractAll(disk, out);
  EXPECT_EQ(status.problem, PackProblem::kExtractFailed);
  EXPECT_EQ(status.error, DWORD(ERROR_FILE_EXISTS)) << PackStatusText(status);
  // Its content is unchanged after the failed unpack.
  EXPECT_EQ(ReadTextFile(out + "\\Source\\NvGrid.pas"), "the user's own");
}

TEST_F(PackedFileTest, NothingIsWrittenThroughALinkBelowTheFolder) {
  const std::string out = temp_ / "out";
  const std::string elsewhere = temp_ / "elsewhere";
  ASSERT_TRUE(ForceDirectories(out));
  ASSERT_TRUE(ForceDirectories(elsewhere));
  // out\\Source becomes a link to elsewhere, placed where the medium's Source folder would be
  // unpacked.
  FolderLink link(out + "\\Source", elsewhere);
  if (!link.made()) GTEST_SKIP() << "no folder link can be made here";
  PackedFileReader reader;
  ASSERT_TRUE(reader.Open(packed_).ok());
  SystemDisk disk;
  const PackStatus status = reader.ExtractAll(disk, out);
  EXPECT_EQ(status.problem, PackProblem::kLinkInTheWay) << PackStatusText(status);
  // Nothing arrived in the link's target.
  EXPECT_TRUE(FolderNames(elsewhere).empty());
}

// A packed program packs again as the program alone: its own payload is left behind.
TEST_F(PackedFileTest, APackedStubGivesOnlyTheProgram) {
  const std::string again = temp_ / "again.exe";
  std::vector<PackSource> none;
  // packed_ serves as the stub, and no sources are given.
  ASSERT_TRUE(WritePackedFile(packed_, none, again).ok());
  const std::string stub = ReadAll(stub_);
  const std::string bytes = ReadAll(again);
  EXPECT_TRUE(bytes.compare(0, stub.size(), stub) == 0);
  PackedFileReader reader;
  ASSERT_TRUE(reader.Open(again).ok());
  EXPECT_TRUE(reader.entries().empty());
  // The new payload starts where the program's bytes end, rounded up to kPackAlignment; for
  // example, a 1003-byte program gives 1008. The old payload is not carried along.
  EXPECT_EQ(reader.payloadOffset(), AlignUp(stub.size(), kPackAlignment));
}

TEST_F(PackedFileTest, PackingOntoTheProgramItselfLeavesTheProgramAlone) {
  const std::string program = temp_ / "Setup.exe";
  ASSERT_TRUE(CopyFileA(stub_.c_str(), program.c_str(), FALSE));
  const std::string before = ReadAll(program);
  // The same file is both the stub and the output.
  const PackStatus status = PackMedium(program, medium_, program);
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(FileExists(program));
  // The bytes are compared whole: a failed pack must neither truncate nor rewrite the program.
  EXPECT_TRUE(ReadAll(program) == before) << PackStatusText(status);
}

// The packer refuses what the reader would refuse, so the vendor learns of it first.
TEST_F(PackedFileTest, AMediumNameTheCodePageCannotHoldIsRefusedWhenPacking) {
  // U+4E2D, a character the test expects the ANSI code page to lack; the wide API creates the file
  // anyway.
  const std::wstring name = AnsiToWide(medium_) + L"\\Doc\\\x4E2D.txt";
  UniqueFile file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file.valid());
  // The handle is closed before packing lists the medium.
  file.reset();
  const std::string out = temp_ / "refused.exe";
  const PackStatus status = PackMedium(stub_, medium_, out);
  EXPECT_EQ(status.problem, PackProblem::kMediumNameRefused) << PackStatusText(status);
  // The detail names the file, with the character shown as a question mark.
  EXPECT_NE(status.detail.find("Doc\\?.txt"), std::string::npos) << status.detail;
  EXPECT_FALSE(FileExists(out));
}

TEST_F(PackedFileTest, AMediumFileThatCannotBeReadFailsThePackAndLeavesNoFile) {
  std::vector<PackSource> sources;
  ASSERT_TRUE(ListMedium(medium_, &sources).ok());
  // A copy of a real entry, whose path, size and source now point to no file.
  PackSource gone = sources.back();
  gone.entry.path = "Gone.txt";
  gone.entry.size = 10;
  gone.sourcePath = L"C:\\no such folder\\Gone.txt";
  sources.push_back(gone);
  const std::string out = temp_ / "failed.exe";
  const PackStatus status = WritePackedFile(stub_, sources, out);
  EXPECT_EQ(status.problem, PackProblem::kMediumUnreadable) << PackStatusText(status);
  EXPECT_NE(status.detail.find("Gone.txt"), std::string::npos) << status.detail;
  EXPECT_FALSE(FileExists(out));
}

}  // namespace
