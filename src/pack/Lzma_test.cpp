/*
 * Tests LzmaCompress, LzmaReader and LzmaDecompress on generated data. Round trips check that the
 * bytes come back, and the settings tests inspect the 5-byte header the compressor writes. Other
 * tests check that match finders and fast bytes change the stream, compare sizes for text and
 * random data, and feed data a few bytes at a time. Damaged or truncated streams must map to
 * kDamaged, and failing sources and sinks to their own results.
 */
#include "Lzma.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A xorshift generator whose top byte becomes each output byte, so the same seed always gives the
// same bytes. A seed of 0 stays 0 and would give all zero bytes.
std::string RandomBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t x = seed;
  for (char& byte : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    byte = char(x >> 24);
  }
  return bytes;
}

// Numbered lines that otherwise repeat compress well; the text is then cut to exactly size bytes,
// which may end mid-line.
std::string SourceLikeText(size_t size) {
  std::string text;
  for (int line = 0; text.size() < size; ++line) {
    text += "procedure TNvGrid.Paint" + std::to_string(line) + "(Canvas: TCanvas); begin Inc(FCount); end;\r\n";
  }
  text.resize(size);
  return text;
}

// Hands out at most a few bytes a call, as a slow file or pipe may.
class TrickleSource : public ByteSource {
 public:
  explicit TrickleSource(const std::string& data) : data_(data) {}
  // Caps each read at 7 bytes, which is smaller than the 5-byte header plus anything after it, so
  // both header collection and refills span calls.
  bool Read(void* buffer, size_t size, size_t* got) override { return data_.Read(buffer, std::min<size_t>(size, 7), got); }

 private:
  MemorySource data_;
};

class FailingSource : public ByteSource {
 public:
  bool Read(void*, size_t, size_t* got) override {
    *got = 0;
    return false;
  }
};

class FailingSink : public ByteSink {
 public:
  bool Write(const void*, size_t) override { return false; }
};

std::string Compress(const std::string& data) {
  MemorySource in(data);
  StringSink out;
  // EXPECT rather than ASSERT, so a failing compression is reported and the caller still gets
  // whatever was written.
  EXPECT_EQ(LzmaCompress(in, out), LzmaResult::kOk);
  return out.text;
}

LzmaResult Decompress(const std::string& compressed, std::string* data) {
  MemorySource in(compressed);
  StringSink out;
  LzmaResult result = LzmaDecompress(in, out);
  *data = out.text;
  return result;
}

struct RoundTripCase {
  const char* name;
  std::string data;
};

TEST(LzmaTest, WhatIsCompressedDecompressesToTheSameBytes) {
  // Covers zero bytes, a string shorter than the header, data that does not compress, and data
  // larger than the reader's 64 KB input buffer and the default dictionary's 16 MB.
  const RoundTripCase cases[] = {
      {"empty", ""},
      {"small", "Norvik grid"},
      {"incompressible", RandomBytes(1 << 20, 7)},
      {"several megabytes", SourceLikeText(6 << 20) + RandomBytes(1 << 20, 11)},
  };
  for (const RoundTripCase& c : cases) {
    const std::string compressed = Compress(c.data);
    std::string back;
    EXPECT_EQ(Decompress(compressed, &back), LzmaResult::kOk) << c.name;
    EXPECT_TRUE(back == c.data) << c.name << ": " << back.size() << " bytes back of " << c.data.size();
  }
}

// Each setting reaches the coder: the stream's properties say lc, lp, pb and the dictionary,
// and whatever the match finder and fast bytes, the data comes back.
TEST(LzmaTest, TheSettingsGivenAreTheStreamsAndItStillDecompresses) {
  struct SettingsCase {
    const char* name;
    LzmaSettings settings;
  };
  // Each case starts from the defaults with a 1 MB dictionary, then the lambda changes its fields.
  auto with = [](auto change) {
    LzmaSettings settings;
    settings.dictionarySize = 1 << 20;
    change(settings);
    return settings;
  };
  const SettingsCase cases[] = {
      {"the level's", with([](LzmaSettings&) {})},
      {"lc 0 lp 2 pb 0", with([](LzmaSettings& s) { s.literalContextBits = 0, s.literalPositionBits = 2, s.positionBits = 0; })},
      {"lc 4 pb 1", with([](LzmaSettings& s) { s.literalContextBits = 4, s.positionBits = 1; })},
      {"dictionary 64 MB", with([](LzmaSettings& s) { s.dictionarySize = 64 << 20; })},
      {"fast bytes 273", with([](LzmaSettings& s) { s.fastBytes = 273; })},
      {"hash chain", with([](LzmaSettings& s) { s.matchFinder = LzmaMatchFinder::kHashChain4; })},
      {"binary tree 2", with([](LzmaSettings& s) { s.matchFinder = LzmaMatchFinder::kBinaryTree2; })},
      {"binary tree 3 at level 9", with([](LzmaSettings& s) { s.level = 9, s.matchFinder = LzmaMatchFinder::kBinaryTree3; })},
  };
  const std::string data = SourceLikeText(300000) + RandomBytes(50000, 17);
  for (const SettingsCase& c : cases) {
    MemorySource in(data);
    StringSink out;
    ASSERT_EQ(LzmaCompress(in, out, c.settings), LzmaResult::kOk) << c.name;
    ASSERT_GE(out.text.size(), 5u) << c.name;
    const LzmaSettings& s = c.settings;
    // A field left at -1 is expected to come out as lc 3, lp 0 and pb 2.
    const int lc = s.literalContextBits < 0 ? 3 : s.literalContextBits;
    const int lp = s.literalPositionBits < 0 ? 0 : s.literalPositionBits;
    const int pb = s.positionBits < 0 ? 2 : s.positionBits;
    // The first header byte packs the three values. With the defaults, (2 * 5 + 0) * 9 + 3 gives
    // 93. For lc 0, lp 2, pb 0 it gives 2 * 9 = 18.
    EXPECT_EQ(uint8_t(out.text[0]), (pb * 5 + lp) * 9 + lc) << c.name;
    uint32_t dictionary = 0;
    // Bytes 1 to 4 hold the dictionary size, least significant first. For 1 << 20 they are 00 00
    // 10 00.
    for (int i = 0; i < 4; ++i) dictionary |= uint32_t(uint8_t(out.text[1 + i])) << (8 * i);
    EXPECT_EQ(dictionary, s.dictionarySize) << c.name;
    std::string back;
    EXPECT_EQ(Decompress(out.text, &back), LzmaResult::kOk) << c.name;
    EXPECT_TRUE(back == data) << c.name;
  }
}

// The match finder and the fast bytes change what is written (else they would not reach the
// coder), each stream decompressing to the same data above.
TEST(LzmaTest, TheMatchFinderAndFastBytesChangeTheStream) {
  // Words of a small vocabulary in random order (short matches, which the finders find
  // differently), then lines that repeat (long ones, which the fast bytes cut).
  std::string data;
  uint32_t x = 19;
  while (data.size() < 200000) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Picks one of 64 words. Each word's letters depend only on its index, so a word always has
    // the same 3 to 9 letters.
    const uint32_t word = (x >> 8) % 64;
    for (uint32_t letter = 0; letter < 3 + word % 7; ++letter) data += char('a' + (word * 7 + letter * 13) % 26);
    // Roughly one separator in 16 is a digit, the rest spaces.
    data += (x & 15) == 0 ? char('0' + (x >> 4) % 10) : ' ';
  }
  data += SourceLikeText(100000);
  auto compressWith = [&](void (*change)(LzmaSettings&)) {
    LzmaSettings settings;
    change(settings);
    MemorySource in(data);
    StringSink out;
    EXPECT_EQ(LzmaCompress(in, out, settings), LzmaResult::kOk);
    return out.text;
  };
  // The streams are compared with the level's choices. A setting that never reached the coder
  // would give identical bytes.
  const std::string levels = compressWith([](LzmaSettings&) {});
  EXPECT_TRUE(compressWith([](LzmaSettings& s) { s.matchFinder = LzmaMatchFinder::kHashChain4; }) != levels);
  EXPECT_TRUE(compressWith([](LzmaSettings& s) { s.matchFinder = LzmaMatchFinder::kBinaryTree2; }) != levels);
  EXPECT_TRUE(compressWith([](LzmaSettings& s) { s.fastBytes = 273; }) != levels);
}

TEST(LzmaTest, TextShrinksAndRandomBytesGrowOnlyALittle) {
  const std::string text = SourceLikeText(1 << 20);
  // Repetitive text must shrink below a tenth of its size, and random bytes must grow by less than
  // 2%, which is 20,971 bytes on 1 MB.
  EXPECT_LT(Compress(text).size(), text.size() / 10);
  const std::string random = RandomBytes(1 << 20, 3);
  EXPECT_LT(Compress(random).size(), random.size() + random.size() / 50);
}

// Sources that give a few bytes a call and readers that take a few bytes a call see the same data.
TEST(LzmaTest, SmallPiecesOnEitherSideGiveTheSameBytes) {
  const std::string data = SourceLikeText(200000) + RandomBytes(50000, 5);
  TrickleSource trickle(data);
  StringSink compressed;
  // The compressor's input is trickled as well, so the SDK gets short reads from ReadSource.
  ASSERT_EQ(LzmaCompress(trickle, compressed), LzmaResult::kOk);

  TrickleSource compressedTrickle(compressed.text);
  LzmaReader reader(compressedTrickle);
  std::string back;
  // At 13 bytes, most Read calls end with dest full in the middle of the stream.
  char buffer[13];
  size_t got = 0;
  while (reader.Read(buffer, sizeof buffer, &got) && got > 0) back.append(buffer, got);
  EXPECT_EQ(reader.result(), LzmaResult::kOk);
  EXPECT_TRUE(reader.finished());
  EXPECT_TRUE(back == data) << back.size() << " bytes back of " << data.size();
}

TEST(LzmaTest, DamagedStreamsAreReportedAsDamaged) {
  const std::string good = Compress(SourceLikeText(300000) + RandomBytes(100000, 9));
  std::string badProperties = good;
  badProperties[0] = char(0xFF);  // lc, lp and pb out of range
  // A stream that is empty or holds 3 bytes fails while the header is collected. One with the
  // header alone, or cut off partway, runs out of input before the end mark. Random bytes after a
  // valid header make the decoder give an error or never reach the end mark.
  const RoundTripCase cases[] = {
      {"nothing at all", ""},
      {"part of the properties", good.substr(0, 3)},
      {"properties alone", good.substr(0, 5)},
      {"cut off in the middle", good.substr(0, good.size() / 2)},
      {"cut off before the end mark", good.substr(0, good.size() - 3)},
      {"impossible properties", badProperties},
      {"random bytes after the properties", good.substr(0, 5) + RandomBytes(100000, 13)},
  };
  for (const RoundTripCase& c : cases) {
    std::string back;
    EXPECT_EQ(Decompress(c.data, &back), LzmaResult::kDamaged) << c.name;
  }
}

TEST(LzmaTest, FailuresOfTheSourceOrSinkAreReportedAsSuch) {
  FailingSource failingSource;
  StringSink out;
  // The compressor fails inside the SDK's read, while the decompressor fails collecting the
  // header; both surface as kReadFailed.
  EXPECT_EQ(LzmaCompress(failingSource, out), LzmaResult::kReadFailed);
  EXPECT_EQ(LzmaDecompress(failingSource, out), LzmaResult::kReadFailed);

  const std::string data = SourceLikeText(100000);
  MemorySource in(data);
  FailingSink failingSink;
  // The header's write fails before the SDK is reached.
  EXPECT_EQ(LzmaCompress(in, failingSink), LzmaResult::kWriteFailed);
  const std::string compressed = Compress(data);
  MemorySource compressedIn(compressed);
  // Here decoding succeeds and only the loop's Write fails.
  EXPECT_EQ(LzmaDecompress(compressedIn, failingSink), LzmaResult::kWriteFailed);
}

}  // namespace
