#pragma once
// SHA-256 (FIPS 180-4), our own: Windows XP's CryptoAPI has no SHA-256 by default.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256 {
 public:
  // kBest compresses with the processor's SHA instructions where it has them, else with the
  // portable code; kPortable always with the portable code, for the tests that compare the two.
  enum class Engine { kBest, kPortable };

  Sha256();
  explicit Sha256(Engine engine);
  void Update(const void* data, size_t size);
  // The digest of everything given; the object starts afresh afterwards.
  Sha256Digest Finish();

  static Sha256Digest Of(const void* data, size_t size);
  // Whether kBest uses the processor's SHA instructions on this processor.
  static bool UsesShaInstructions();

 private:
  using CompressBlocks = void (*)(uint32_t* state, const uint8_t* blocks, size_t count);

  void Reset();

  CompressBlocks compress_;
  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> block_;
  size_t blockUsed_ = 0;
  uint64_t totalBytes_ = 0;
};

// The digest in lower-case hexadecimal, as sha256sum prints it.
std::string HexDigest(const Sha256Digest& digest);
