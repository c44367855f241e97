#pragma once
// File content for generated media that compresses about as real files do, the same for the
// same seed: the benchmarks' libraries are only fair to a packer when they are not noise.

#include <cstddef>
#include <cstdint>
#include <string>

// Source-like text: repeated identifiers with varying numbers, as units and demos are.
std::string SourceLikeText(size_t size, uint32_t seed);

// Binary-like: runs of noise between repeated records, as compiled units and packages are.
std::string CompiledLikeBytes(size_t size, uint32_t seed);

// Noise: files that are compressed already (documents, compiled help).
std::string NoiseBytes(size_t size, uint32_t seed);
