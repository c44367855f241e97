#pragma once
// The layout of a packed download: the program's own file (the stub), then the payload, then a
// fixed-size trailer, whose end is the end of our part of the file. An Authenticode signature
// appended afterwards lies behind it; the PE's certificate table says where it begins.
//
//   stub            the program's bytes (without a signature of its own), zeros up to a multiple of 8
//   payload head    "SetupPay", format version, head size, the payload's own offset, file count,
//                   file table length
//   file table      per entry: attributes, size, last-write time (FILETIME), path length, the
//                   path (UTF-8, "\" between parts); folders before what they hold
//   data            LZMA: 5 bytes of coder properties, then the files' bytes in table order,
//                   with the end mark
//   padding         zeros up to a multiple of 8
//   trailer         format version, trailer size, payload offset and length, SHA-256 of the
//                   payload (head, table and data), a check over these, "SetupPak"
//
// Numbers are little-endian. The head repeats the payload's offset so that a file whose end
// was cut off can be told from one that never was packed.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Sha256.h"

constexpr uint32_t kPackFormatVersion = 1;
constexpr size_t kPackTrailerSize = 80;
constexpr size_t kPayloadHeadSize = 40;
constexpr uint64_t kPackAlignment = 8;

struct PackTrailer {
  uint32_t version = kPackFormatVersion;
  uint64_t payloadOffset = 0;
  uint64_t payloadLength = 0;
  Sha256Digest payloadHash{};
};

enum class TrailerCheck { kOk, kNone, kDamaged, kLaterVersion };

std::string EncodeTrailer(const PackTrailer& trailer);
// The trailer in the kPackTrailerSize bytes given: kNone without its mark, kDamaged when its
// check does not match, kLaterVersion when a later format wrote it.
TrailerCheck DecodeTrailer(const std::string& bytes, PackTrailer* trailer);

struct PayloadHead {
  uint32_t version = kPackFormatVersion;
  uint64_t payloadOffset = 0;
  uint32_t entryCount = 0;
  uint64_t tableLength = 0;
};

std::string EncodePayloadHead(const PayloadHead& head);
// The head in the kPayloadHeadSize bytes given, when they hold its mark and the offset they
// were read at.
std::optional<PayloadHead> DecodePayloadHead(const std::string& bytes, uint64_t readAt);

// One file or folder of the medium. path is relative to the medium's folder, in UTF-8.
struct PackedEntry {
  std::string path;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  uint64_t size = 0;
  FILETIME writeTime{};
  bool IsFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
};

std::string EncodeFileTable(const std::vector<PackedEntry>& entries);
// False when the table does not hold exactly count entries (a folder with a size included).
bool DecodeFileTable(const std::string& table, uint32_t count, std::vector<PackedEntry>* entries);

// A path from a payload as the relative path (ANSI, "\" between parts) it may be written to
// below a target folder; nothing when it could leave the folder or reach anything else: empty,
// absolute, with a drive, stream or "..", "." or empty part, a device name, wildcards or other
// characters a file name cannot hold, a part ending in a dot or blank, or a name the ANSI code
// page cannot hold exactly. "/" counts as "\".
std::optional<std::string> SafeRelativePath(const std::string& utf8Path);

// The certificate table (Authenticode signature) of a PE file, from its security data directory.
struct PeSignature {
  bool isPe = false;
  uint64_t certificateOffset = 0;  // 0: not signed
  uint64_t certificateSize = 0;
  uint64_t directoryEntryOffset = 0;  // where the security directory entry lies in the file
  // Where the headers and sections end in the file (0: the section table lies beyond the bytes
  // given); a file with nothing behind them holds no payload.
  uint64_t sectionsEnd = 0;
  // A COFF symbol table that a linker left behind the sections (0: none); the string table's
  // length, which follows the symbols, is in the file.
  uint64_t symbolTableOffset = 0;
  uint64_t symbolCount = 0;
};
// What the first bytes of a file (its headers; 4 KB suffice) say.
PeSignature ReadPeSignature(const std::string& headers);

uint64_t AlignUp(uint64_t value, uint64_t alignment);
