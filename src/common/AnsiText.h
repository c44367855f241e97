#pragma once
// Text in the system's ANSI code page, as the program keeps it: case folding of the letters
// a to z only, trimming of the characters with codes 0 to 32, and the conversions to and from
// UTF-16 that the wide Windows functions need.

#include <cstdint>
#include <optional>
#include <string>

// The letter a to z upper-cased; every other character as it is.
char UpperAsciiChar(char c);
std::string UpperAscii(std::string text);
std::string LowerAscii(std::string text);
// Removes the characters with codes 0 to 32 from both ends.
std::string Trim(const std::string& text);
std::wstring Trim(const std::wstring& text);

bool SameTextAscii(const std::string& a, const std::string& b);
// The same for UTF-16 text, such as a value of the IDE that the code page cannot hold: a to z
// fold, every other character compares as it is.
bool SameTextAscii(const std::wstring& a, const std::wstring& b);
bool StartsWithAscii(const std::string& text, const std::string& prefix);
bool EndsWithAscii(const std::string& text, const std::string& suffix);
// Position of needle in text ignoring the case of a to z, or std::string::npos.
size_t FindAscii(const std::string& text, const std::string& needle, size_t from = 0);
bool ContainsAscii(const std::string& text, const std::string& needle);

// A whole decimal number with an optional sign that fits a signed 32-bit integer.
std::optional<int32_t> ParseInt32(const std::string& text);

std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
