// A small command-line front to the packed download for scripts that test it with outside
// tools (signing); not shipped.
//   pack_tool pack STUB FOLDER OUT [SETTING...]
//                                      packs FOLDER behind STUB; settings of the compression, to
//                                      compare them: level=0-9 dict=SIZE (bytes, or with K or M)
//                                      lc=0-8 lp=0-4 pb=0-4 fb=5-273 mf=hc4|bt2|bt3|bt4
//   pack_tool list FILE                checks FILE; prints the payload's place and the entries
//   pack_tool extract FILE FOLDER      checks FILE and unpacks it below FOLDER
// Exit code 0, 2 for a wrong command line, 10 + the problem's number when refused.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PackedFile.h"

namespace {

int Report(const PackStatus& status) {
  if (status.ok()) return 0;
  std::printf("refused: %s\n", PackStatusText(status).c_str());
  return 10 + int(status.problem);
}

int List(const std::string& path) {
  PackedFileReader reader;
  const PackStatus status = reader.Open(path);
  if (!status.ok()) return Report(status);
  std::printf("payload %llu %llu\n", static_cast<unsigned long long>(reader.payloadOffset()),
              static_cast<unsigned long long>(reader.payloadLength()));
  for (const PackedEntry& entry : reader.entries()) {
    std::printf("%s %llu %s\n", entry.IsFolder() ? "folder" : "file", static_cast<unsigned long long>(entry.size),
                entry.path.c_str());
  }
  return 0;
}

int Extract(const std::string& path, const std::string& folder) {
  PackedFileReader reader;
  const PackStatus status = reader.Open(path);
  if (!status.ok()) return Report(status);
  SystemDisk disk;
  return Report(reader.ExtractAll(disk, folder));
}

// A number in [low, high] from text, with a K or M suffix when scaled; false when it is none.
bool ParseNumber(const std::string& text, bool scaled, long long low, long long high, long long* number) {
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return false;
  if (scaled && (*end == 'K' || *end == 'k')) value <<= 10, ++end;
  else if (scaled && (*end == 'M' || *end == 'm')) value <<= 20, ++end;
  if (*end != '\0' || value < low || value > high) return false;
  *number = value;
  return true;
}

bool ParseMatchFinder(const std::string& name, LzmaMatchFinder* finder) {
  const struct {
    const char* name;
    LzmaMatchFinder finder;
  } kFinders[] = {{"hc4", LzmaMatchFinder::kHashChain4}, {"bt2", LzmaMatchFinder::kBinaryTree2},
                  {"bt3", LzmaMatchFinder::kBinaryTree3}, {"bt4", LzmaMatchFinder::kBinaryTree4}};
  for (const auto& known : kFinders) {
    if (name == known.name) {
      *finder = known.finder;
      return true;
    }
  }
  return false;
}

// One NAME=VALUE of the command line into settings; false when either is unknown or out of range.
bool ParseSetting(const std::string& setting, LzmaSettings* settings) {
  const size_t equals = setting.find('=');
  if (equals == std::string::npos) return false;
  const std::string name = setting.substr(0, equals);
  const std::string value = setting.substr(equals + 1);
  if (name == "mf") return ParseMatchFinder(value, &settings->matchFinder);
  const struct {
    const char* name;
    long long low, high;
    bool scaled;
  } kRanges[] = {{"level", 0, 9, false}, {"dict", 1 << 12, 1 << 30, true}, {"lc", 0, 8, false},
                 {"lp", 0, 4, false},    {"pb", 0, 4, false},              {"fb", 5, 273, false}};
  for (const auto& range : kRanges) {
    long long number = 0;
    if (name != range.name) continue;
    if (!ParseNumber(value, range.scaled, range.low, range.high, &number)) return false;
    if (name == "level") settings->level = int(number);
    if (name == "dict") settings->dictionarySize = uint32_t(number);
    if (name == "lc") settings->literalContextBits = int(number);
    if (name == "lp") settings->literalPositionBits = int(number);
    if (name == "pb") settings->positionBits = int(number);
    if (name == "fb") settings->fastBytes = int(number);
    return true;
  }
  return false;
}

int Pack(int count, char** settings, const char* stub, const char* folder, const char* out) {
  PackOptions options;
  for (int i = 0; i < count; ++i) {
    if (!ParseSetting(settings[i], &options.compression)) {
      std::printf("unknown or out-of-range setting: %s\n", settings[i]);
      return 2;
    }
  }
  return Report(PackMedium(stub, folder, out, options));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::strcmp(argv[1], "pack") == 0) return Pack(argc - 5, argv + 5, argv[2], argv[3], argv[4]);
  if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "extract") == 0) return Extract(argv[2], argv[3]);
  std::printf("usage: pack_tool pack STUB FOLDER OUT [level=N dict=SIZE lc=N lp=N pb=N fb=N mf=hc4|bt2|bt3|bt4]"
              " | list FILE | extract FILE FOLDER\n");
  return 2;
}
