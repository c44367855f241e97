/*
 * Builds and reads RegValue records. Strings of any kind are stored as wide characters with their
 * terminating NUL; 8-bit text passes through AnsiToWide first. DWORDs and raw buffers are stored
 * as copies of their bytes. The readers turn string kinds back into text cut at the first NUL, and
 * ValueAsAnsi turns any other kind's bytes into characters.
 */
#include <cstring>

#include "AnsiText.h"
#include "Registry.h"

RegValue MakeAnsiString(const std::string& text, uint32_t type) {
  return MakeWideString(AnsiToWide(text), type);
}

RegValue MakeWideString(const std::wstring& text, uint32_t type) {
  RegValue value;
  value.type = type;
  // The +1 keeps the NUL that c_str guarantees; with a 2-byte wchar_t, "abc" takes 8 bytes.
  value.data.resize((text.size() + 1) * sizeof(wchar_t));
  std::memcpy(value.data.data(), text.c_str(), value.data.size());
  return value;
}

RegValue MakeDword(uint32_t number) {
  // The number's bytes are copied in host order, then the kind is set to DWORD.
  RegValue value = MakeBinary(&number, sizeof number);
  value.type = kRegDword;
  return value;
}

RegValue MakeBinary(const void* bytes, size_t size) {
  RegValue value;
  value.type = kRegBinary;
  const uint8_t* begin = static_cast<const uint8_t*>(bytes);
  value.data.assign(begin, begin + size);
  return value;
}

bool IsStringType(uint32_t type) {
  return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

std::wstring ValueAsWide(const RegValue& value) {
  if (!IsStringType(value.type)) return std::wstring();
  // Integer division drops a trailing odd byte that cannot form a whole wide character.
  size_t count = value.data.size() / sizeof(wchar_t);
  std::wstring text(count, L'\0');
  if (count) std::memcpy(text.data(), value.data.data(), count * sizeof(wchar_t));
  // Cutting at the first NUL also means a multi-string yields only its first string.
  size_t nul = text.find(L'\0');
  if (nul != std::wstring::npos) text.resize(nul);
  return text;
}

std::string ValueAsAnsi(const RegValue& value) {
  if (IsStringType(value.type)) return WideToAnsi(ValueAsWide(value));
  std::string text(value.data.begin(), value.data.end());
  size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}
