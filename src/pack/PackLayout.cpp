/*
 * Turns the packed download's fixed-size records into bytes and back: the trailer at the end, the
 * payload head at the payload's start and the file table after it, all little-endian integers
 * written by Put and read by Get. The trailer carries a shortened SHA-256 check over its own
 * fields, so DecodeTrailer can tell a missing trailer from a damaged one or one from a later
 * format. The head instead proves itself by naming the offset it was read at. SafeRelativePath
 * decides whether a table path may be written below a target folder. ReadPeSignature reads, from a
 * PE file's first bytes, where its certificate table, sections and symbols lie, so callers can
 * find where the packed part of a file ends.
 */
#include "PackLayout.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "MediumNames.h"
#include "TrustedPaths.h"

namespace {

constexpr char kTrailerMark[] = "SetupPak";
constexpr char kHeadMark[] = "SetupPay";
// Both marks are eight characters; they are appended with this length so the terminating '\0'
// never reaches the file.
constexpr size_t kMarkSize = 8;
// 4 version + 4 size + 8 offset + 8 length + 32 hash = 56. Adding the 16-byte check and the 8-byte
// mark gives the 80 bytes of kPackTrailerSize.
constexpr size_t kTrailerCheckedPart = 56;  // what the trailer's check covers
constexpr size_t kTrailerCheckSize = 16;

// Appends the low `bytes` bytes of value, least significant first; higher bits are dropped, so
// Put(s, 0x1234, 1) appends only 0x34.
void Put(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char(value >> (8 * i));
}

// Reads the order Put writes by walking from the last byte back to the first. at + bytes must lie
// within in, which callers check before calling.
uint64_t Get(const std::string& in, size_t at, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | uint8_t(in[at + i]);
  return value;
}

uint64_t FileTimeValue(const FILETIME& time) { return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

FILETIME FileTimeOf(uint64_t value) {
  FILETIME time;
  time.dwLowDateTime = DWORD(value);
  time.dwHighDateTime = DWORD(value >> 32);
  return time;
}

// Keeps the first 16 of the digest's 32 bytes.
std::string TrailerCheckOf(const std::string& checkedPart) {
  const Sha256Digest digest = Sha256::Of(checkedPart.data(), checkedPart.size());
  return std::string(reinterpret_cast<const char*>(digest.data()), kTrailerCheckSize);
}

// With MB_ERR_INVALID_CHARS, malformed UTF-8 makes the size query return 0, which becomes nullopt.
// Empty text is answered first, because its length of 0 would otherwise read as a failure.
std::optional<std::wstring> WideFromUtf8(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), &wide[0], length);
  return wide;
}

// An empty part comes from a leading, doubled or trailing separator, so this check also refuses
// absolute paths. The colon in the set refuses drives and streams.
bool IsSafePart(const std::wstring& part) {
  if (part.empty() || part == L"." || part == L"..") return false;
  if (part.back() == L'.' || part.back() == L' ') return false;
  for (wchar_t c : part) {
    if (c < 32 || std::wcschr(L"<>:\"|?*", c) != nullptr) return false;
  }
  return true;
}

}  // namespace

// Rounds up to a multiple: AlignUp(13, 8) = 20 / 8 * 8 = 16, and AlignUp(16, 8) stays 16.
// alignment must not be 0.
uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

std::string EncodeTrailer(const PackTrailer& trailer) {
  std::string bytes;
  Put(bytes, trailer.version, 4);
  Put(bytes, kPackTrailerSize, 4);
  Put(bytes, trailer.payloadOffset, 8);
  Put(bytes, trailer.payloadLength, 8);
  bytes.append(reinterpret_cast<const char*>(trailer.payloadHash.data()), trailer.payloadHash.size());
  // The check covers exactly the 56 bytes appended so far. It is inserted before the mark, which
  // therefore stays the file's last 8 bytes.
  bytes += TrailerCheckOf(bytes);
  bytes.append(kTrailerMark, kMarkSize);
  return bytes;
}

TrailerCheck DecodeTrailer(const std::string& bytes, PackTrailer* trailer) {
  // The mark is tested first, so bytes without it are kNone. Only after the check matches are the
  // fields trusted, so a single changed version byte reads as kDamaged, not as kLaterVersion.
  if (bytes.size() != kPackTrailerSize || bytes.compare(kPackTrailerSize - kMarkSize, kMarkSize, kTrailerMark) != 0)
    return TrailerCheck::kNone;
  if (bytes.compare(kTrailerCheckedPart, kTrailerCheckSize, TrailerCheckOf(bytes.substr(0, kTrailerCheckedPart))) != 0)
    return TrailerCheck::kDamaged;
  trailer->version = uint32_t(Get(bytes, 0, 4));
  if (trailer->version > kPackFormatVersion) return TrailerCheck::kLaterVersion;
  // The size field is compared only for versions this code knows; a later format is reported
  // before it.
  if (trailer->version == 0 || Get(bytes, 4, 4) != kPackTrailerSize) return TrailerCheck::kDamaged;
  trailer->payloadOffset = Get(bytes, 8, 8);
  trailer->payloadLength = Get(bytes, 16, 8);
  std::memcpy(trailer->payloadHash.data(), bytes.data() + 24, trailer->payloadHash.size());
  return TrailerCheck::kOk;
}

// Layout: 8 mark, 4 version, 4 size, 8 offset, 4 entry count, 4 zero bytes, 8 table length, 40
// bytes in all. DecodePayloadHead never reads the zero bytes.
std::string EncodePayloadHead(const PayloadHead& head) {
  std::string bytes(kHeadMark, kMarkSize);
  Put(bytes, head.version, 4);
  Put(bytes, kPayloadHeadSize, 4);
  Put(bytes, head.payloadOffset, 8);
  Put(bytes, head.entryCount, 4);
  Put(bytes, 0, 4);
  Put(bytes, head.tableLength, 8);
  return bytes;
}

std::optional<PayloadHead> DecodePayloadHead(const std::string& bytes, uint64_t readAt) {
  if (bytes.size() != kPayloadHeadSize || bytes.compare(0, kMarkSize, kHeadMark) != 0) return std::nullopt;
  PayloadHead head;
  head.version = uint32_t(Get(bytes, 8, 4));
  head.payloadOffset = Get(bytes, 16, 8);
  head.entryCount = uint32_t(Get(bytes, 24, 4));
  head.tableLength = Get(bytes, 32, 8);
  // The mark alone could be any program's constant; a head also names where it lies.
  if (head.version == 0 || Get(bytes, 12, 4) != kPayloadHeadSize || head.payloadOffset != readAt)
    return std::nullopt;
  return head;
}

// Each entry is 22 fixed bytes (4 attributes, 8 size, 8 FILETIME, 2 path length) followed by the
// path bytes. Entries keep the vector's order.
std::string EncodeFileTable(const std::vector<PackedEntry>& entries) {
  std::string table;
  for (const PackedEntry& entry : entries) {
    Put(table, entry.attributes, 4);
    Put(table, entry.size, 8);
    Put(table, FileTimeValue(entry.writeTime), 8);
    Put(table, entry.path.size(), 2);
    table += entry.path;
  }
  return table;
}

// at never passes table.size(), so the subtractions cannot wrap. For the entries "Source" (6
// bytes) and "Source\\NvGrid.pas" (17 bytes), the table is 22 + 6 + 22 + 17 = 67 bytes, and both
// must be consumed exactly for true.
bool DecodeFileTable(const std::string& table, uint32_t count, std::vector<PackedEntry>* entries) {
  constexpr size_t kFixedPart = 22;
  entries->clear();
  size_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (table.size() - at < kFixedPart) return false;
    PackedEntry entry;
    entry.attributes = DWORD(Get(table, at, 4));
    entry.size = Get(table, at + 4, 8);
    entry.writeTime = FileTimeOf(Get(table, at + 12, 8));
    const size_t pathLength = size_t(Get(table, at + 20, 2));
    at += kFixedPart;
    if (table.size() - at < pathLength) return false;
    entry.path = table.substr(at, pathLength);
    at += pathLength;
    if (entry.IsFolder() && entry.size != 0) return false;
    entries->push_back(std::move(entry));
  }
  return at == table.size();
}

// Splits at "\" or "/", checks each part in wide form, then keeps it only when ExactAnsiName
// converts it and IsDeviceName does not flag it. Any refused part refuses the whole path. For
// example, "Source/Sub/x.pas" becomes "Source\\Sub\\x.pas".
std::optional<std::string> SafeRelativePath(const std::string& utf8Path) {
  const std::optional<std::wstring> wide = WideFromUtf8(utf8Path);
  if (!wide || wide->empty()) return std::nullopt;
  std::string relative;
  size_t start = 0;
  for (;;) {
    size_t end = wide->find_first_of(L"\\/", start);
    const std::wstring part = wide->substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (!IsSafePart(part)) return std::nullopt;
    const std::optional<std::string> ansi = ExactAnsiName(part);
    if (!ansi || IsDeviceName(*ansi)) return std::nullopt;
    relative += *ansi;
    if (end == std::wstring::npos) break;
    relative += '\\';
    start = end + 1;
  }
  return relative;
}

// The end of the last section's bytes in the file, or of the headers when that is later; 0 when
// the section table does not lie within headers.
uint64_t SectionsEnd(const std::string& headers, uint64_t peAt, uint64_t optionalAt) {
  constexpr uint64_t kSectionHeaderSize = 40;
  // NumberOfSections and SizeOfOptionalHeader of the COFF file header, which starts after the
  // 4-byte "PE\0\0".
  const uint64_t sectionCount = Get(headers, peAt + 4 + 2, 2);
  const uint64_t optionalSize = Get(headers, peAt + 4 + 16, 2);
  const uint64_t tableAt = optionalAt + optionalSize;
  // SizeOfHeaders lies at offset 60 of the optional header, so 64 bytes of it must be present, as
  // must the whole section table.
  if (optionalAt + 64 > headers.size() || tableAt + sectionCount * kSectionHeaderSize > headers.size()) return 0;
  uint64_t end = Get(headers, optionalAt + 60, 4);  // SizeOfHeaders
  for (uint64_t i = 0; i < sectionCount; ++i) {
    const uint64_t at = tableAt + i * kSectionHeaderSize;
    const uint64_t rawSize = Get(headers, at + 16, 4);
    const uint64_t rawOffset = Get(headers, at + 20, 4);
    // Sections without raw data occupy no file bytes and cannot move the end.
    if (rawSize != 0) end = std::max(end, rawOffset + rawSize);
  }
  return end;
}

PeSignature ReadPeSignature(const std::string& headers) {
  PeSignature pe;
  // isPe stays false unless the bytes start with "MZ" and reach e_lfanew at 0x3C.
  if (headers.size() < 0x40 || headers.compare(0, 2, "MZ") != 0) return pe;
  const uint64_t peAt = Get(headers, 0x3C, 4);
  constexpr size_t kFileHeaderSize = 20;
  if (peAt + 4 + kFileHeaderSize + 2 > headers.size() || headers.compare(peAt, 4, std::string("PE\0\0", 4)) != 0)
    return pe;
  const uint64_t optionalAt = peAt + 4 + kFileHeaderSize;
  const uint64_t magic = Get(headers, optionalAt, 2);
  // The data directories follow the optional header's fixed part, longer in PE32+.
  uint64_t directoriesAt;
  if (magic == 0x10b) {
    directoriesAt = optionalAt + 96;
  } else if (magic == 0x20b) {
    directoriesAt = optionalAt + 112;
  } else {
    return pe;
  }
  if (directoriesAt > headers.size()) return pe;
  pe.sectionsEnd = SectionsEnd(headers, peAt, optionalAt);
  pe.symbolTableOffset = Get(headers, peAt + 4 + 8, 4);
  pe.symbolCount = pe.symbolTableOffset ? Get(headers, peAt + 4 + 12, 4) : 0;
  // NumberOfRvaAndSizes is the 4 bytes just before the data directories.
  const uint64_t directoryCount = Get(headers, directoriesAt - 4, 4);
  pe.isPe = true;
  // A file with too few directories counts as a PE without a certificate entry.
  if (directoryCount <= IMAGE_DIRECTORY_ENTRY_SECURITY) return pe;
  // Each directory entry is 8 bytes (address, size), and the security entry has index 4, so it
  // lies 32 bytes past directoriesAt.
  pe.directoryEntryOffset = directoriesAt + 8 * IMAGE_DIRECTORY_ENTRY_SECURITY;
  if (pe.directoryEntryOffset + 8 > headers.size()) {
    pe.isPe = false;
    return pe;
  }
  // The security directory, unlike the others, holds a file offset.
  pe.certificateOffset = Get(headers, pe.directoryEntryOffset, 4);
  pe.certificateSize = Get(headers, pe.directoryEntryOffset + 4, 4);
  // An entry with size 0 counts as unsigned whatever its offset holds.
  if (pe.certificateSize == 0) pe.certificateOffset = 0;
  return pe;
}
