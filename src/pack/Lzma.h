#pragma once
// LZMA compression in pieces, over the LZMA SDK's coder: neither side holds the whole data,
// so a medium of any size goes through a few megabytes of memory.

#include <cstdint>
#include <memory>

#include "ByteStream.h"

enum class LzmaResult { kOk, kReadFailed, kWriteFailed, kDamaged, kOutOfMemory };

// A short English reason for a message ("the compressed data is damaged").
const char* LzmaResultText(LzmaResult result);

enum class LzmaMatchFinder { kLevels, kHashChain4, kBinaryTree2, kBinaryTree3, kBinaryTree4 };

// The coder's settings. The fields left at -1 (and kLevels) are those the level picks; the
// rest the coder checks (lc 0-8, lp and pb 0-4, fast bytes 5-273).
// The defaults gave the smallest file in a sane time on a library of 4,000 files and 150 MB:
// 0.7% smaller than level 5 with 8 MB for a quarter more time; a larger dictionary gained
// little more for twice the memory on either side.
struct LzmaSettings {
  int level = 9;                      // 0 (fastest) to 9
  uint32_t dictionarySize = 1 << 24;  // also what the reader must allocate
  int literalContextBits = -1;        // lc: high bits of the previous byte that predict a literal
  int literalPositionBits = -1;       // lp
  int positionBits = -1;              // pb: low bits of the position that predict a match
  int fastBytes = -1;                 // a match this long is taken without looking further
  LzmaMatchFinder matchFinder = LzmaMatchFinder::kLevels;
};

// Compresses everything in gives into out: the coder's 5 bytes of properties, then the stream
// with its end mark, so the reader needs no length.
LzmaResult LzmaCompress(ByteSource& in, ByteSink& out, const LzmaSettings& settings = {});

// The uncompressed bytes of what LzmaCompress wrote, read from compressed in pieces. Read fails
// when compressed cannot be read, is damaged or ends before the end mark; result() says which.
// Bytes of compressed after the end mark may be read but are not used.
class LzmaReader : public ByteSource {
 public:
  explicit LzmaReader(ByteSource& compressed);
  ~LzmaReader() override;
  LzmaReader(const LzmaReader&) = delete;
  LzmaReader& operator=(const LzmaReader&) = delete;

  bool Read(void* buffer, size_t size, size_t* got) override;
  LzmaResult result() const { return result_; }
  // Whether the end mark was read.
  bool finished() const { return finished_; }

 private:
  struct Decoder;
  bool Start();
  bool Refill();
  bool Fail(LzmaResult result);

  ByteSource& compressed_;
  std::unique_ptr<Decoder> decoder_;
  LzmaResult result_ = LzmaResult::kOk;
  bool finished_ = false;
};

// Everything compressed holds, uncompressed, into out.
LzmaResult LzmaDecompress(ByteSource& compressed, ByteSink& out);
