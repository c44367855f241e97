/*
 * Text helpers for the settings syntax and ";"-separated path lists; the split and join templates
 * serve both 8-bit and UTF-16 text, each using the Trim overload for its character type.
 */
#include "PathList.h"

#include "AnsiText.h"

namespace {
constexpr size_t kMaxTextAfter = 1000;

template <typename Text>
std::vector<Text> SplitList(const Text& text) {
  std::vector<Text> items;
  Text piece;
  // Every ";" closes a piece, so n separators give n + 1 items: ";" alone gives two empty items.
  for (auto c : text) {
    if (c == ';') {
      items.push_back(Trim(piece));
      piece.clear();
    } else {
      piece += c;
    }
  }
  items.push_back(Trim(piece));  // the piece after the last ";", empty or not
  return items;
}

template <typename Text>
Text JoinList(const std::vector<Text>& items) {
  Text joined;
  for (const Text& item : items) {
    // Empty items are skipped, so a split followed by a join drops empty entries: " a ; ;b;"
    // becomes "a;b".
    if (item.empty()) continue;
    if (!joined.empty()) joined += ';';
    joined += item;
  }
  return joined;
}
}  // namespace

std::string TextBefore(const std::string& text, const std::string& separator) {
  size_t at = text.find(separator);
  if (at == std::string::npos) return text;
  return Trim(text.substr(0, at));
}

std::string TextAfter(const std::string& text, const std::string& separator) {
  size_t at = text.find(separator);
  if (at == std::string::npos) return std::string();
  // The cut comes before the trim, so blanks at the end of the first 1000 characters disappear
  // too.
  return Trim(text.substr(at + separator.size(), kMaxTextAfter));
}

std::vector<std::string> SplitPathList(const std::string& text) { return SplitList(text); }

std::string JoinPathList(const std::vector<std::string>& items) { return JoinList(items); }

std::vector<std::wstring> SplitWidePathList(const std::wstring& text) { return SplitList(text); }

std::wstring JoinWidePathList(const std::vector<std::wstring>& items) { return JoinList(items); }

std::string AddBackslash(const std::string& text) {
  if (text.empty() || text.back() == '\\') return text;
  return text + "\\";
}

std::string WithoutTrailingBackslashes(std::string text) {
  while (!text.empty() && text.back() == '\\') text.pop_back();
  return text;
}
