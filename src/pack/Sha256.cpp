/*
 * Computes SHA-256 with either of two block compressors: portable C++ or, on x86 with a
 * GCC-compatible compiler, the processor's SHA instructions, chosen once at run time. A Sha256
 * object holds the running state, a partly filled 64-byte block and the total byte count. Update
 * fills the block and passes runs of whole blocks straight to the compressor. Finish pads the
 * message, compresses the last one or two blocks, writes the digest big-endian and starts afresh.
 * Of hashes a single buffer in one call, and HexDigest prints a digest.
 */
#include "Sha256.h"

#include <algorithm>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

using BlockFunction = void (*)(uint32_t* state, const uint8_t* blocks, size_t count);

// The 64 round constants, one added per round. They are 16-byte aligned so that the SHA path can
// load four at a time with an aligned load.
alignas(16) constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// bits must lie between 1 and 31, since 0 would shift left by 32, which C++ leaves undefined.
// Every call here passes a constant in that range.
uint32_t RotateRight(uint32_t value, int bits) { return (value >> bits) | (value << (32 - bits)); }

uint32_t BigEndian32(const uint8_t* bytes) {
  return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

// Works through count consecutive 64-byte blocks. Each block's 16 big-endian words are expanded
// into a 64-word schedule, 64 rounds run on a copy of the state, and the copy is then added back
// into state.
void CompressPortable(uint32_t* state, const uint8_t* blocks, size_t count) {
  for (; count > 0; --count, blocks += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) w[i] = BigEndian32(blocks + 4 * i);
    for (int i = 16; i < 64; ++i) {
      uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
      uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
      uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
      uint32_t choice = (e & f) ^ (~e & g);
      uint32_t t1 = h + s1 + choice + kRoundConstants[i] + w[i];
      uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
      uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
      uint32_t t2 = s0 + majority;
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    // Adding the round results into the incoming state is what chains one block to the next.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
  }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define SETUP_SHA_INSTRUCTIONS 1

// 32-bit Windows keeps the stack only 4-byte aligned, and this function spills 16-byte vectors.
#if defined(__i386__)
#define SETUP_ALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define SETUP_ALIGN_STACK
#endif

// Compiled for the SHA instructions alone: the rest of the program keeps its baseline
// instruction set, and this runs only where the processor was seen to have them.
__attribute__((target("sha,sse4.1"))) SETUP_ALIGN_STACK void CompressWithShaInstructions(uint32_t* state,
                                                                                         const uint8_t* blocks,
                                                                                         size_t count) {
  // The instructions keep the state as two vectors, ABEF and CDGH, each with its first word highest.
  const __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  // alignr and blend recombine the two reordered halves into ABEF and CDGH.
  __m128i abef = _mm_alignr_epi8(abcd, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, abcd, 0xF0);
  // The message's words are big-endian.
  const __m128i swapWordBytes = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);

  for (; count > 0; --count, blocks += 64) {
    // Kept so they can be added back after the block's rounds, as the portable code does with
    // state.
    const __m128i abefBefore = abef;
    const __m128i cdghBefore = cdgh;
    // Four words of the schedule a vector, the latest four groups of them.
    __m128i words[4];
    for (int i = 0; i < 4; ++i) {
      words[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), swapWordBytes);
    }
#pragma GCC unroll 16
    // Sixteen groups of four rounds make up the 64 rounds. Each sha256rnds2 does two rounds; the
    // second call uses the upper two word-plus-constant sums, moved down by shuffle 0x0E.
    for (int group = 0; group < 16; ++group) {
      __m128i& current = words[group % 4];
      __m128i& previous = words[(group + 3) % 4];
      __m128i& next = words[(group + 1) % 4];
      const __m128i wordsAndConstants =
          _mm_add_epi32(current, _mm_load_si128(reinterpret_cast<const __m128i*>(kRoundConstants + 4 * group)));
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wordsAndConstants);
      // The next group's words from the four groups before it (the one in "next" with its
      // first part done).
      if (group >= 3 && group < 15) {
        next = _mm_sha256msg2_epu32(_mm_add_epi32(next, _mm_alignr_epi8(current, previous, 4)), current);
      }
      abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wordsAndConstants, 0x0E));
      // The first part of the words four groups ahead.
      if (group >= 1 && group < 13) previous = _mm_sha256msg1_epu32(previous, current);
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }

  // Undoes the packing done before the loop, putting the words back in order A to H as the
  // portable code and Finish expect.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

bool ProcessorHasShaInstructions() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // Leaf 1 reports SSSE3 and SSE4.1, which the byte shuffle and the blend need, and leaf 7,
  // subleaf 0, reports SHA. A leaf the processor lacks gives false.
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool shuffles = (ecx & bit_SSSE3) && (ecx & bit_SSE4_1);
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  return shuffles && (ebx & bit_SHA);
}
#endif

// Asked of the processor once.
BlockFunction BestBlockFunction() {
#ifdef SETUP_SHA_INSTRUCTIONS
  // A function-local static is initialised once, even with threads, so CPUID runs only on first
  // use.
  static const BlockFunction best = ProcessorHasShaInstructions() ? CompressWithShaInstructions : CompressPortable;
  return best;
#else
  return CompressPortable;
#endif
}

}  // namespace

Sha256::Sha256() : Sha256(Engine::kBest) {}

// The compressor stays fixed for the object's life; kPortable never asks the processor.
Sha256::Sha256(Engine engine) : compress_(engine == Engine::kPortable ? CompressPortable : BestBlockFunction()) {
  Reset();
}

// True only where the SHA path was compiled in and the processor reported the instructions.
bool Sha256::UsesShaInstructions() { return BestBlockFunction() != CompressPortable; }

void Sha256::Reset() {
  // The standard's initial hash value, with an empty block and a zero count.
  state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  blockUsed_ = 0;
  totalBytes_ = 0;
}

// Example: with 10 bytes waiting and 200 given, 54 complete the block, which is compressed. Of the
// 146 left, 128 go through as two blocks in one call and 18 stay buffered.
void Sha256::Update(const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  totalBytes_ += size;
  if (blockUsed_ > 0) {
    size_t take = std::min(size, block_.size() - blockUsed_);
    std::memcpy(block_.data() + blockUsed_, bytes, take);
    blockUsed_ += take;
    bytes += take;
    size -= take;
    // Still short of a full block, so everything given stays buffered.
    if (blockUsed_ < block_.size()) return;
    compress_(state_.data(), block_.data(), 1);
    blockUsed_ = 0;
  }
  // The whole blocks straight from the caller's buffer, in one call.
  const size_t wholeBlocks = size / block_.size();
  if (wholeBlocks > 0) {
    compress_(state_.data(), bytes, wholeBlocks);
    bytes += wholeBlocks * block_.size();
    size -= wholeBlocks * block_.size();
  }
  // Fewer than 64 bytes remain, and blockUsed_ is 0 on reaching here, so they start the block.
  std::memcpy(block_.data(), bytes, size);
  blockUsed_ = size;
}

Sha256Digest Sha256::Finish() {
  const uint64_t totalBits = totalBytes_ * 8;
  // Padding is the 0x80 marker byte, then zeros, then the length in bits as a big-endian 64-bit
  // number in bytes 56 to 63. The marker always fits, since blockUsed_ is below 64 between calls.
  block_[blockUsed_++] = 0x80;
  // When no room is left for the length, this block is padded out and a second one carries it. For
  // 55 bytes the marker brings blockUsed_ to 56 and one block suffices; for 56 bytes it reaches 57
  // and two are needed.
  if (blockUsed_ > 56) {
    std::memset(block_.data() + blockUsed_, 0, block_.size() - blockUsed_);
    compress_(state_.data(), block_.data(), 1);
    blockUsed_ = 0;
  }
  std::memset(block_.data() + blockUsed_, 0, 56 - blockUsed_);
  for (int i = 0; i < 8; ++i) block_[56 + i] = uint8_t(totalBits >> (56 - 8 * i));
  compress_(state_.data(), block_.data(), 1);
  Sha256Digest digest;
  for (int i = 0; i < 8; ++i) {
    // Each state word is written big-endian.
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = uint8_t(state_[i] >> (24 - 8 * j));
  }
  // Reset lets the same object hash a new message right away.
  Reset();
  return digest;
}

Sha256Digest Sha256::Of(const void* data, size_t size) {
  Sha256 hash;
  hash.Update(data, size);
  return hash.Finish();
}

std::string HexDigest(const Sha256Digest& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) {
    // High nibble first.
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}
