// Not run by ctest: packs a large generated medium and unpacks it, printing the times.
//   wine-run BUILD pack_tests.exe --gtest_also_run_disabled_tests --gtest_filter='PackBenchmark.*'
// PACK_BENCH_MEDIUM names the medium's folder (made when missing), else a temporary one is used;
// PACK_BENCH_LEVEL the compression level (0-9) instead of the default.
// Sha256Benchmark.* times the payload's hash alone, with each engine, on 64 MB:
//   wine-run BUILD pack_tests.exe --gtest_also_run_disabled_tests --gtest_filter='Sha256Benchmark.*'
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FileSystem.h"
#include "GeneratedContent.h"
#include "PackedFile.h"
#include "Sha256.h"
#include "TestSupport.h"
#include "TextFile.h"

namespace {

constexpr int kFiles = 4000;
constexpr uint64_t kTotalBytes = 150ull << 20;

bool MakeMedium(const std::string& folder) {
  const uint64_t average = kTotalBytes / kFiles;
  for (int i = 0; i < kFiles; ++i) {
    const std::string sub = folder + "\\" + (i % 2 ? "Source" : "Units") + "\\Part" + std::to_string(i % 40);
    if (!ForceDirectories(sub)) return false;
    const size_t size = size_t(average / 2 + (uint64_t(i) * 2654435761u) % average);
    const bool text = i % 2 == 1;
    const std::string name = sub + "\\File" + std::to_string(i) + (text ? ".pas" : ".dcu");
    if (!WriteTextFile(name, text ? SourceLikeText(size, i) : CompiledLikeBytes(size, i))) return false;
  }
  return true;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(PackBenchmark, DISABLED_PacksAndUnpacksALargeMedium) {
  TempDir temp;
  const char* named = std::getenv("PACK_BENCH_MEDIUM");
  const std::string medium = named ? std::string(named) : temp / "medium";
  if (!DirectoryExists(medium)) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(MakeMedium(medium));
    std::printf("made the medium in %.1f s\n", SecondsSince(start));
  }
  std::vector<PackSource> sources;
  ASSERT_TRUE(ListMedium(medium, &sources).ok());
  uint64_t bytes = 0;
  size_t files = 0;
  for (const PackSource& source : sources) {
    bytes += source.entry.size;
    files += source.entry.IsFolder() ? 0 : 1;
  }

  PackOptions options;
  if (const char* level = std::getenv("PACK_BENCH_LEVEL")) options.compression.level = std::atoi(level);
  const std::string packed = temp / "Packed.exe";
  auto start = std::chrono::steady_clock::now();
  const PackStatus packStatus = WritePackedFile(ModulePath(), sources, packed, options);
  ASSERT_TRUE(packStatus.ok()) << PackStatusText(packStatus);
  const double packSeconds = SecondsSince(start);

  start = std::chrono::steady_clock::now();
  PackedFileReader reader;
  ASSERT_TRUE(reader.Open(packed).ok());
  const double checkSeconds = SecondsSince(start);
  start = std::chrono::steady_clock::now();
  SystemDisk disk;
  const PackStatus unpackStatus = reader.ExtractAll(disk, temp / "out");
  ASSERT_TRUE(unpackStatus.ok()) << PackStatusText(unpackStatus);
  const double unpackSeconds = SecondsSince(start);

  std::printf("medium: %zu files, %.1f MB\n", files, bytes / 1048576.0);
  std::printf("level %d\n", options.compression.level);
  std::printf("pack: %.1f s, payload %.1f MB (%.0f%% of the medium)\n", packSeconds,
              reader.payloadLength() / 1048576.0, 100.0 * reader.payloadLength() / bytes);
  std::printf("open and check the hash: %.2f s; unpack: %.1f s\n", checkSeconds, unpackSeconds);
}

// The best of a few runs, read in pieces as large as the packed file's reader reads; printed
// with the digest, which each engine must give alike.
void PrintHashSpeed(const char* name, Sha256::Engine engine, const std::string& bytes) {
  constexpr size_t kPiece = 1 << 20;
  double best = 0;
  Sha256Digest digest{};
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    Sha256 hash(engine);
    for (size_t at = 0; at < bytes.size(); at += kPiece) {
      hash.Update(bytes.data() + at, std::min(kPiece, bytes.size() - at));
    }
    digest = hash.Finish();
    best = std::max(best, bytes.size() / 1048576.0 / SecondsSince(start));
  }
  std::printf("%s: %.0f MB/s, %s\n", name, best, HexDigest(digest).c_str());
}

TEST(Sha256Benchmark, DISABLED_HashesSixtyFourMegabytesWithEachEngine) {
  const std::string bytes = CompiledLikeBytes(64 << 20, 1);
  PrintHashSpeed("portable", Sha256::Engine::kPortable, bytes);
  PrintHashSpeed(Sha256::UsesShaInstructions() ? "SHA instructions" : "best (portable: no SHA instructions)",
                 Sha256::Engine::kBest, bytes);
}

}  // namespace
