/*
 * Builds a version resource block by hand as little-endian bytes and writes it into a program
 * file. Node lays out one entry with its key, value and children, each part starting on a multiple
 * of 4, and fills in its header lengths once the bytes are known; StringNode, AddChild and the Put
 * helpers feed it. VersionInfoBlock nests the nodes from the inside out: strings into a table, the
 * table and the translation into their parents, and those under the root next to the fixed part.
 * WriteVersionResource stores the finished block through the resource update calls.
 */
#include "VersionResource.h"

#include <cctype>
#include <cstdint>

#include "AnsiText.h"

namespace {

constexpr WORD kEnglishUs = 0x0409;
constexpr WORD kUnicodeCodePage = 1200;

// Pads with zeros to the next multiple of 4: a size of 38 gains 2 bytes, a size of 40 gains none.
void PadTo4(std::string& bytes) { bytes.append((4 - bytes.size() % 4) % 4, '\0'); }

// Low byte first, as every number in the block is little-endian.
void PutWord(std::string& bytes, WORD value) {
  bytes += char(value & 0xFF);
  bytes += char(value >> 8);
}

void PutDword(std::string& bytes, DWORD value) {
  PutWord(bytes, WORD(value & 0xFFFF));
  PutWord(bytes, WORD(value >> 16));
}

// Each character becomes one 16-bit unit, followed by a zero terminator.
void PutWide(std::string& bytes, const std::wstring& text) {
  for (wchar_t c : text) PutWord(bytes, WORD(c));
  PutWord(bytes, 0);
}

// One node of the block: length, value length, type (1 text, 0 binary), key, value, children,
// each part starting on a multiple of 4.
std::string Node(const std::wstring& key, const std::string& value, WORD valueLength, bool isText,
                 const std::string& children = std::string()) {
  // Six header bytes, overwritten at the end once the sizes are known; byte 5 stays zero.
  std::string bytes(6, '\0');
  PutWide(bytes, key);
  PadTo4(bytes);
  bytes += value;
  if (!children.empty()) {
    PadTo4(bytes);
    bytes += children;
  }
  // The total length counts the whole node with its children.
  bytes[0] = char(bytes.size() & 0xFF);
  bytes[1] = char(bytes.size() >> 8);
  bytes[2] = char(valueLength & 0xFF);
  bytes[3] = char(valueLength >> 8);
  bytes[4] = char(isText ? 1 : 0);
  return bytes;
}

// Padding goes before each child, so the last child ends its parent's bytes with no trailing
// padding.
void AddChild(std::string& children, const std::string& child) {
  PadTo4(children);
  children += child;
}

std::string StringNode(const std::wstring& name, const std::string& ansiValue) {
  const std::wstring value = AnsiToWide(ansiValue);
  std::string bytes;
  PutWide(bytes, value);
  // A text node's value length counts characters with the terminator, not bytes.
  return Node(name, bytes, WORD(value.size() + 1), true);
}

// The first four numbers of a version text, as the fixed part keeps them.
void VersionNumbers(const std::string& version, DWORD* high, DWORD* low) {
  // Digits build up the current number; a non-digit after a number ends it, and anything but '.',
  // or a fifth number, stops the reading. "2.0.1 beta 3" stops at the space with 2, 0, 1, 0,
  // giving high 0x00020000 and low 0x00010000.
  WORD parts[4] = {0, 0, 0, 0};
  size_t part = 0;
  bool inNumber = false;
  for (char c : version) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      parts[part] = WORD(parts[part] * 10 + (c - '0'));
      inNumber = true;
    } else if (inNumber) {
      inNumber = false;
      if (c != '.' || ++part == 4) break;
    }
  }
  *high = (DWORD(parts[0]) << 16) | parts[1];
  *low = (DWORD(parts[2]) << 16) | parts[3];
}

}  // namespace

std::string VersionInfoBlock(const PackedVersionInfo& info) {
  DWORD high = 0, low = 0;
  VersionNumbers(info.version, &high, &low);
  std::string fixed;
  // Signature, structure version, file version, product version (the same numbers), flag mask,
  // flags, operating system, file type, then zero subtype and date.
  for (DWORD value : {DWORD(0xFEEF04BD), DWORD(0x00010000), high, low, high, low, DWORD(VS_FFI_FILEFLAGSMASK),
                      DWORD(0), DWORD(VOS__WINDOWS32), DWORD(VFT_APP), DWORD(0), DWORD(0), DWORD(0)})
    PutDword(fixed, value);

  std::string strings;
  if (!info.company.empty()) AddChild(strings, StringNode(L"CompanyName", info.company));
  AddChild(strings, StringNode(L"FileDescription", info.product + " " + info.version + " Setup"));
  AddChild(strings, StringNode(L"FileVersion", info.version));
  AddChild(strings, StringNode(L"ProductName", info.product));
  AddChild(strings, StringNode(L"ProductVersion", info.version));
  // The table key is kEnglishUs and kUnicodeCodePage written in hex, matching the Translation
  // value below.
  const std::string table = Node(L"040904B0", std::string(), 0, true, strings);
  std::string translation;
  PutWord(translation, kEnglishUs);
  PutWord(translation, kUnicodeCodePage);
  std::string children;
  AddChild(children, Node(L"StringFileInfo", std::string(), 0, true, table));
  AddChild(children, Node(L"VarFileInfo", std::string(), 0, true, Node(L"Translation", translation, 4, false)));
  return Node(L"VS_VERSION_INFO", fixed, WORD(fixed.size()), false, children);
}

DWORD WriteVersionResource(const std::string& path, const PackedVersionInfo& info) {
  std::string block = VersionInfoBlock(info);
  HANDLE update = BeginUpdateResourceA(path.c_str(), FALSE);
  if (update == nullptr) return GetLastError();
  // Stored under kEnglishUs, so an existing version resource of that language is replaced.
  if (!UpdateResourceA(update, RT_VERSION, MAKEINTRESOURCEA(VS_VERSION_INFO), kEnglishUs, &block[0],
                       DWORD(block.size()))) {
    const DWORD error = GetLastError();
    // TRUE discards every change, leaving the file as it was.
    EndUpdateResourceA(update, TRUE);
    return error;
  }
  return EndUpdateResourceA(update, FALSE) ? ERROR_SUCCESS : GetLastError();
}
