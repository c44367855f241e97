/*
 * Deterministic filler generators: source-like text built from a fixed word list, records of 64
 * bytes that repeat with one byte changed and are broken by runs of noise, and pure noise. Each
 * seeds its generator with seed | 1, so seeds 2 and 3 give the same output and a zero seed can
 * never stall the xorshift at zero.
 */
#include "GeneratedContent.h"

std::string SourceLikeText(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"procedure", "TNvGrid", "begin", "end;", "Canvas", "FColumns", "Inc(",
                                       "if", "then", "Result", ":=", "inherited", "Paint;", "// column"};
  std::string text;
  text.reserve(size + 16);
  uint32_t x = seed | 1;
  while (text.size() < size) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    text += kWords[x % 14];
    text += (x >> 8) % 5 == 0 ? "\r\n  " : " ";
    if ((x >> 12) % 7 == 0) text += std::to_string(x % 1000);
  }
  // The last word, break or number can overshoot, so the text is cut back to exactly size bytes.
  text.resize(size);
  return text;
}

std::string CompiledLikeBytes(size_t size, uint32_t seed) {
  std::string bytes;
  bytes.reserve(size + 64);
  uint32_t x = seed | 1;
  std::string record(64, '\0');
  while (bytes.size() < size) {
    x = x * 1664525 + 1013904223;
    // About 6 steps in 16 append 64 fresh noise bytes. The others change one byte of the record
    // and append the whole record again, which is what a packer can shrink.
    if ((x >> 28) < 6) {
      for (int i = 0; i < 64; ++i) bytes += char((x = x * 1664525 + 1013904223) >> 24);
    } else {
      record[x % 64] = char(x >> 16);
      bytes += record;
    }
  }
  bytes.resize(size);
  return bytes;
}

std::string NoiseBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint64_t x = seed | 1;
  for (char& byte : bytes) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    // Each byte takes the top eight bits of the 64-bit state.
    byte = char(x >> 56);
  }
  return bytes;
}
