#include "Sha256.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The same cases for the portable code and for the processor's SHA instructions, which this
// program uses wherever the processor has them.
enum class Path { Portable, ShaInstructions };

class Sha256PathTest : public testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    if (GetParam() == Path::ShaInstructions && !Sha256::UsesShaInstructions())
      GTEST_SKIP() << "this processor lacks the SHA instructions (or SSSE3 and SSE4.1): only the portable code ran";
  }

  Sha256 NewHash() const { return GetParam() == Path::Portable ? Sha256(Sha256::Engine::kPortable) : Sha256(); }

  std::string DigestOf(const std::string& message) {
    Sha256 hash = NewHash();
    hash.Update(message.data(), message.size());
    return HexDigest(hash.Finish());
  }
};

struct KnownDigest {
  std::string message;
  const char* digest;
};

// The examples of FIPS 180 and its companion test vectors.
TEST_P(Sha256PathTest, KnownMessagesGiveTheirDigests) {
  const KnownDigest cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
       "nopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const KnownDigest& known : cases) {
    EXPECT_EQ(DigestOf(known.message), known.digest) << known.message.size() << " bytes";
  }
}

// Pieces that end inside a block, on its edge and past it give the digest of the whole.
TEST_P(Sha256PathTest, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
  const std::string million(1000000, 'a');
  for (size_t piece : {size_t(1), size_t(55), size_t(56), size_t(63), size_t(64), size_t(65), size_t(4097)}) {
    Sha256 hash = NewHash();
    for (size_t at = 0; at < million.size(); at += piece) {
      hash.Update(million.data() + at, std::min(piece, million.size() - at));
    }
    EXPECT_EQ(HexDigest(hash.Finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0")
        << "pieces of " << piece;
  }
}

TEST_P(Sha256PathTest, FinishStartsAfresh) {
  Sha256 hash = NewHash();
  hash.Update("xyz", 3);
  hash.Finish();
  hash.Update("abc", 3);
  EXPECT_EQ(HexDigest(hash.Finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

INSTANTIATE_TEST_SUITE_P(Paths, Sha256PathTest, testing::Values(Path::Portable, Path::ShaInstructions),
                         [](const testing::TestParamInfo<Path>& info) {
                           return info.param == Path::Portable ? "Portable" : "ShaInstructions";
                         });

// Bytes without a pattern, so that a word or byte taken from the wrong place changes the digest.
std::string ScrambledBytes(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 0x9e3779b9;
  for (char& byte : bytes) {
    state = state * 1664525 + 1013904223;
    byte = char(state >> 24);
  }
  return bytes;
}

// The digest of the message given in pieces whose sizes go round the list, starting from the
// given place in it, so that the pieces fall differently against the blocks' edges.
std::string DigestInPieces(Sha256 hash, const std::string& message, size_t firstPiece) {
  static const size_t kPieces[] = {1, 63, 7, 64, 130, 3, 65, 200, 2, 128, 31, 4096};
  size_t which = firstPiece;
  for (size_t at = 0; at < message.size();) {
    const size_t piece = std::min(kPieces[which++ % std::size(kPieces)], message.size() - at);
    hash.Update(message.data() + at, piece);
    at += piece;
  }
  return HexDigest(hash.Finish());
}

// Every length around the first blocks' edges, and long ones, in uneven pieces: the processor's
// instructions and the portable code give the same digest, and so do the pieces and the whole.
TEST(Sha256Test, ShaInstructionsAgreeWithThePortableCode) {
  if (!Sha256::UsesShaInstructions())
    GTEST_SKIP() << "this processor lacks the SHA instructions (or SSSE3 and SSE4.1): nothing to compare";
  std::vector<size_t> lengths;
  for (size_t length = 0; length <= 130; ++length) lengths.push_back(length);
  lengths.push_back(1000);
  lengths.push_back(1 << 20);
  const std::string longest = ScrambledBytes(lengths.back() + 61);
  for (size_t length : lengths) {
    // Lengths start at different places in the bytes: a message is not simply the start of the next.
    const std::string message = longest.substr(length % 61, length);
    Sha256 portable(Sha256::Engine::kPortable);
    portable.Update(message.data(), message.size());
    const std::string expected = HexDigest(portable.Finish());
    EXPECT_EQ(HexDigest(Sha256::Of(message.data(), message.size())), expected) << message.size() << " bytes";
    EXPECT_EQ(DigestInPieces(Sha256(), message, length), expected) << message.size() << " bytes in pieces";
    EXPECT_EQ(DigestInPieces(Sha256(Sha256::Engine::kPortable), message, length + 5), expected)
        << message.size() << " bytes in pieces, portable";
  }
}

}  // namespace
