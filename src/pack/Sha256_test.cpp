#include "Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct KnownDigest {
  std::string message;
  const char* digest;
};

// The examples of FIPS 180 and its companion test vectors.
TEST(Sha256Test, KnownMessagesGiveTheirDigests) {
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
    EXPECT_EQ(HexDigest(Sha256::Of(known.message.data(), known.message.size())), known.digest)
        << known.message.size() << " bytes";
  }
}

// Pieces that end inside a block, on its edge and past it give the digest of the whole.
TEST(Sha256Test, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
  const std::string million(1000000, 'a');
  for (size_t piece : {size_t(1), size_t(55), size_t(56), size_t(63), size_t(64), size_t(65), size_t(4097)}) {
    Sha256 hash;
    for (size_t at = 0; at < million.size(); at += piece) {
      hash.Update(million.data() + at, std::min(piece, million.size() - at));
    }
    EXPECT_EQ(HexDigest(hash.Finish()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0")
        << "pieces of " << piece;
  }
}

TEST(Sha256Test, FinishStartsAfresh) {
  Sha256 hash;
  hash.Update("xyz", 3);
  hash.Finish();
  hash.Update("abc", 3);
  EXPECT_EQ(HexDigest(hash.Finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
