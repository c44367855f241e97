/*
 * Exercises the layout helpers. SafeRelativePath runs against a table of kept and refused paths.
 * The trailer, payload head and file table are written and read back. Every single byte of a
 * trailer is flipped to show the change is noticed. ReadPeSignature runs on the test program's own
 * headers, before and after a certificate entry is written into them.
 */
#include "PackLayout.h"

#include <gtest/gtest.h>

#include <string>

#include "FileSystem.h"
#include "TextFile.h"

namespace {

struct PathCase {
  const char* path;
  // The expected ANSI result, with "\" between parts.
  const char* relative;  // nullptr: refused
};

TEST(SafeRelativePathTest, PathsThatStayBelowTheFolderAreKeptOthersRefused) {
  const PathCase cases[] = {
      {"NvGrid.bpl", "NvGrid.bpl"},
      {"Source\\Sub\\NvGrid.pas", "Source\\Sub\\NvGrid.pas"},
      {"Source/Sub/NvGrid.pas", "Source\\Sub\\NvGrid.pas"},
      {"Doc\\Read me first.txt", "Doc\\Read me first.txt"},
      {"Units\\.hidden", "Units\\.hidden"},
      {"\xC3\xA9t\xC3\xA9.txt", "\xE9t\xE9.txt"},  // "été" in UTF-8, as the Western code page holds it
      {"", nullptr},
      {"\\Windows\\evil.dll", nullptr},
      {"/etc/evil", nullptr},
      {"C:\\evil.dll", nullptr},
      {"C:evil.dll", nullptr},
      {"\\\\server\\share\\evil", nullptr},
      {"\\\\?\\C:\\evil", nullptr},
      {"..", nullptr},
      {"..\\evil.dll", nullptr},
      {"Source\\..\\..\\evil.dll", nullptr},
      {"Source/../../evil.dll", nullptr},
      {"Source\\.\\x.pas", nullptr},
      {"Source\\\\x.pas", nullptr},
      {"Source\\", nullptr},
      {"CON", nullptr},
      {"Doc\\nul.txt", nullptr},
      {"LPT1\\x.txt", nullptr},
      {"x.pas:stream", nullptr},
      {"*.pas", nullptr},
      {"x?.pas", nullptr},
      {"x.pas.", nullptr},
      {"x.pas ", nullptr},
      {"a|b", nullptr},
      {"a\x01" "b", nullptr},
      {"\xFF\xFE", nullptr},                   // not UTF-8
      {"\xE4\xB8\xAD.txt", nullptr},           // a CJK character the Western code page lacks
      {"x\xEF\xBC\x8F..\xEF\xBC\x8F" "evil", nullptr},  // fullwidth solidus, whose best fit is "/"
  };
  // Every case runs even after a failure, and each message names the path so any failing case can
  // be found.
  for (const PathCase& c : cases) {
    const std::optional<std::string> relative = SafeRelativePath(c.path);
    if (c.relative == nullptr) {
      EXPECT_FALSE(relative.has_value()) << "\"" << c.path << "\" was kept as \"" << relative.value_or("") << "\"";
    } else {
      EXPECT_EQ(relative.value_or("<refused>"), c.relative) << c.path;
    }
  }
}

PackTrailer SampleTrailer() {
  PackTrailer trailer;
  // An offset above 32 bits checks that all 8 bytes of the field survive the round trip. The hash
  // bytes i * 7 differ from one position to the next.
  trailer.payloadOffset = 0x123456789A;
  trailer.payloadLength = 4242;
  for (size_t i = 0; i < trailer.payloadHash.size(); ++i) trailer.payloadHash[i] = uint8_t(i * 7);
  return trailer;
}

TEST(PackTrailerTest, ReadsBackWhatWasWritten) {
  const std::string bytes = EncodeTrailer(SampleTrailer());
  ASSERT_EQ(bytes.size(), kPackTrailerSize);
  PackTrailer back;
  ASSERT_EQ(DecodeTrailer(bytes, &back), TrailerCheck::kOk);
  EXPECT_EQ(back.payloadOffset, SampleTrailer().payloadOffset);
  EXPECT_EQ(back.payloadLength, SampleTrailer().payloadLength);
  EXPECT_EQ(back.payloadHash, SampleTrailer().payloadHash);
}

TEST(PackTrailerTest, AnyChangedByteIsNoticed) {
  const std::string good = EncodeTrailer(SampleTrailer());
  for (size_t i = 0; i < good.size(); ++i) {
    std::string changed = good;
    // Flipping bit 0x20 of each of the 80 bytes in turn changes the mark for bytes 72 to 79 and
    // the checked part or the check itself for bytes 0 to 71.
    changed[i] ^= 0x20;
    PackTrailer back;
    const TrailerCheck check = DecodeTrailer(changed, &back);
    // A changed mark leaves no trailer; any other byte breaks the check.
    EXPECT_EQ(check, i >= kPackTrailerSize - 8 ? TrailerCheck::kNone : TrailerCheck::kDamaged) << "byte " << i;
  }
}

TEST(PackTrailerTest, ALaterFormatIsToldApart) {
  PackTrailer later = SampleTrailer();
  // The trailer's check is computed over the later version, so the trailer is intact and only its
  // version tells it apart.
  later.version = kPackFormatVersion + 1;
  PackTrailer back;
  EXPECT_EQ(DecodeTrailer(EncodeTrailer(later), &back), TrailerCheck::kLaterVersion);
}

TEST(PayloadHeadTest, CountsOnlyWhereItSaysItLies) {
  PayloadHead head;
  head.payloadOffset = 4096;
  head.entryCount = 3;
  head.tableLength = 99;
  const std::string bytes = EncodePayloadHead(head);
  ASSERT_EQ(bytes.size(), kPayloadHeadSize);
  const std::optional<PayloadHead> back = DecodePayloadHead(bytes, 4096);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->entryCount, 3u);
  EXPECT_EQ(back->tableLength, 99u);
  // The same bytes elsewhere, as a program's constant would be, are no head.
  EXPECT_FALSE(DecodePayloadHead(bytes, 4104).has_value());
}

TEST(FileTableTest, ReadsBackEntriesAndRefusesTablesThatDoNotAddUp) {
  PackedEntry folder;
  folder.path = "Source";
  folder.attributes = FILE_ATTRIBUTE_DIRECTORY;
  PackedEntry file;
  file.path = "Source\\NvGrid.pas";
  file.attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
  // 5000000000 exceeds 32 bits, so it checks the 8-byte size field.
  file.size = 5000000000ull;
  file.writeTime = {0x89ABCDEF, 0x01D00000};
  const std::string table = EncodeFileTable({folder, file});

  std::vector<PackedEntry> back;
  ASSERT_TRUE(DecodeFileTable(table, 2, &back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].path, "Source");
  EXPECT_TRUE(back[0].IsFolder());
  EXPECT_EQ(back[1].path, file.path);
  EXPECT_EQ(back[1].attributes, file.attributes);
  EXPECT_EQ(back[1].size, file.size);
  EXPECT_EQ(back[1].writeTime.dwLowDateTime, file.writeTime.dwLowDateTime);
  EXPECT_EQ(back[1].writeTime.dwHighDateTime, file.writeTime.dwHighDateTime);

  // A count of 3 runs out of bytes, and a count of 1 leaves the second entry unread. Dropping the
  // last byte shortens the second path.
  EXPECT_FALSE(DecodeFileTable(table, 3, &back)) << "more entries than the table holds";
  EXPECT_FALSE(DecodeFileTable(table, 1, &back)) << "bytes left over";
  EXPECT_FALSE(DecodeFileTable(table.substr(0, table.size() - 1), 2, &back)) << "a path cut short";
  folder.size = 1;
  EXPECT_FALSE(DecodeFileTable(EncodeFileTable({folder}), 1, &back)) << "a folder with a size";
}

TEST(PeSignatureTest, ReadsTheSecurityDirectoryOfARealProgram) {
  std::string program;
  ASSERT_TRUE(ReadWholeFile(ModulePath(), &program, nullptr));
  PeSignature pe = ReadPeSignature(program.substr(0, 4096));
  EXPECT_TRUE(pe.isPe);
  // A file offset of 0 in the security entry means unsigned.
  EXPECT_EQ(pe.certificateOffset, 0u) << "the built test program is not signed";
  ASSERT_GT(pe.directoryEntryOffset, 0u);

  // As a signing tool leaves it: the table's file offset and size in the entry.
  std::string signedHeaders = program.substr(0, 4096);
  // Written little-endian into the 8-byte entry, as offset then size.
  const uint32_t offset = 0x40000, size = 0x900;
  for (int i = 0; i < 4; ++i) {
    signedHeaders[pe.directoryEntryOffset + i] = char(offset >> (8 * i));
    signedHeaders[pe.directoryEntryOffset + 4 + i] = char(size >> (8 * i));
  }
  pe = ReadPeSignature(signedHeaders);
  EXPECT_EQ(pe.certificateOffset, offset);
  EXPECT_EQ(pe.certificateSize, size);

  // These 23 bytes are shorter than 0x40, so ReadPeSignature refuses them before reading e_lfanew.
  // The 4096 'x' bytes lack "MZ".
  EXPECT_FALSE(ReadPeSignature("MZ not really a program").isPe);
  EXPECT_FALSE(ReadPeSignature(std::string(4096, 'x')).isPe);
}

}  // namespace
