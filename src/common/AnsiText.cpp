/*
 * Case folding, trimming, comparison, search, integer parsing and code-page conversion for the
 * program's text. Only the letters a to z change case, and every other byte or UTF-16 unit
 * compares as it is, so no result depends on the locale. The narrow and wide Trim share one
 * template, and the IsTrimmed overload picks the rule for each character type. Each conversion
 * goes through CP_ACP in two calls: one measures, one fills.
 */
#include "AnsiText.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>

namespace {
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// The cast to unsigned char keeps bytes 128 to 255 from reading as negative and so counting as
// trimmed.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsTrimmed(wchar_t c) { return c <= 32; }
wchar_t UpperAsciiWide(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

template <typename Text>
Text TrimEnds(const Text& text) {
  // Both ends move inward and never cross, so text that is all blanks gives an empty result: for "
  // " begin and end both stop at 3.
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsTrimmed(text[begin])) ++begin;
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}
}  // namespace

char UpperAsciiChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperAscii(std::string text) {
  for (char& c : text) c = UpperAsciiChar(c);
  return text;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) c = LowerChar(c);
  return text;
}

std::string Trim(const std::string& text) { return TrimEnds(text); }

std::wstring Trim(const std::wstring& text) { return TrimEnds(text); }

bool SameTextAscii(const std::string& a, const std::string& b) {
  // Folding keeps every character one unit wide, so texts of different lengths can never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAsciiChar(a[i]) != UpperAsciiChar(b[i])) return false;
  return true;
}

bool SameTextAscii(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAsciiWide(a[i]) != UpperAsciiWide(b[i])) return false;
  return true;
}

bool StartsWithAscii(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && SameTextAscii(text.substr(0, prefix.size()), prefix);
}

bool EndsWithAscii(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         SameTextAscii(text.substr(text.size() - suffix.size()), suffix);
}

size_t FindAscii(const std::string& text, const std::string& needle, size_t from) {
  // An empty needle is found at from itself while from is not past the end: FindAscii("ab", "", 2)
  // gives 2, and from 3 gives npos.
  if (needle.empty()) return from <= text.size() ? from : std::string::npos;
  // The bound keeps the compared window inside text, so a needle longer than what is left is never
  // read past the end.
  for (size_t i = from; i + needle.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && UpperAsciiChar(text[i + k]) == UpperAsciiChar(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::string::npos;
}

bool ContainsAscii(const std::string& text, const std::string& needle) {
  return FindAscii(text, needle) != std::string::npos;
}

std::optional<int32_t> ParseInt32(const std::string& text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Empty text or a lone sign has no digits to parse.
  if (i == text.size()) return std::nullopt;
  // Only digits may follow the sign: a blank, point or letter anywhere refuses the text, where
  // strtoll would skip or stop at it.
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return std::nullopt;
  errno = 0;
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  // ERANGE catches digit runs beyond long long; the bounds then cut to 32 bits, so "2147483648"
  // parses but is refused as above INT32_MAX.
  if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::wstring AnsiToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  // Called without a buffer it returns the length needed; the second call fills a string of
  // exactly that many units.
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string WideToAnsi(const std::wstring& text) {
  if (text.empty()) return std::string();
  int length = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                   nullptr, nullptr);
  std::string ansi(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), ansi.data(), length,
                      nullptr, nullptr);
  return ansi;
}
