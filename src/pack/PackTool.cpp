// A small command-line front to the packed download for scripts that test it with outside
// tools (signing); not shipped.
//   pack_tool pack STUB FOLDER OUT     packs FOLDER behind STUB
//   pack_tool list FILE                checks FILE; prints the payload's place and the entries
//   pack_tool extract FILE FOLDER      checks FILE and unpacks it below FOLDER
// Exit code 0, 2 for a wrong command line, 10 + the problem's number when refused.
#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "pack") == 0) return Report(PackMedium(argv[2], argv[3], argv[4]));
  if (argc == 3 && std::strcmp(argv[1], "list") == 0) return List(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "extract") == 0) return Extract(argv[2], argv[3]);
  std::printf("usage: pack_tool pack STUB FOLDER OUT | list FILE | extract FILE FOLDER\n");
  return 2;
}
