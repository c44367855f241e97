#include "PathList.h"

#include "AnsiText.h"

namespace {
constexpr size_t kMaxTextAfter = 1000;
}

std::string TextBefore(const std::string& text, const std::string& separator) {
  size_t at = text.find(separator);
  if (at == std::string::npos) return text;
  return Trim(text.substr(0, at));
}

std::string TextAfter(const std::string& text, const std::string& separator) {
  size_t at = text.find(separator);
  if (at == std::string::npos) return std::string();
  return Trim(text.substr(at + separator.size(), kMaxTextAfter));
}

std::vector<std::string> SplitPathList(const std::string& text) {
  std::vector<std::string> items;
  std::string piece;
  for (char c : text + ";") {
    if (c == ';') {
      items.push_back(Trim(piece));
      piece.clear();
    } else {
      piece += c;
    }
  }
  return items;
}

std::string JoinPathList(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) {
    if (item.empty()) continue;
    if (!joined.empty()) joined += ';';
    joined += item;
  }
  return joined;
}

std::string AddBackslash(const std::string& text) {
  if (text.empty() || text.back() == '\\') return text;
  return text + "\\";
}
