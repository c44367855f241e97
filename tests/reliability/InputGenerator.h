#pragma once
// Generated and mutated text for the parsers: building blocks of the settings file and the
// add-on script mixed with binary junk, NUL bytes, lone CRs and LFs, long runs and lines of a
// megabyte. A fixed seed makes every run feed the same inputs.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class InputGenerator {
 public:
  explicit InputGenerator(uint32_t seed) : random_(seed) {}

  size_t Below(size_t bound) { return bound ? std::uniform_int_distribution<size_t>(0, bound - 1)(random_) : 0; }
  bool OneIn(size_t n) { return Below(n) == 0; }

  // One building block: a keyword, a separator, a line end, a byte, junk or a long run.
  std::string Piece() {
    static const std::vector<std::string> words = {
        "Language", "Component", "ComponentVersion", "PrimaryDirectory", "RegistrySection", "DocType",
        "[DELETE]", "[delete]", "[REGISTER]", "[Register] x", "[OTHER]", "[", "]",
        "FILE", "PACKAGE", "HELP", "COMPONENT", "PLUGIN", "TITLE", "LINKAS", "ONERROR", "ONSUCCESS",
        "MESSAGE", "DELETE", "COPYFILE", "copyfile", "Delphi 7", "BDS 2006", "Delphi", " 2147483648",
        "-7", "007", "tvl.dll", "readme.txt", "*.txt", "?", "*", "#", ";", ";;", "\\", "$(DELPHI)",
        "=", "=", "==", " = ", " ", "  ", "\t", "\r", "\n", "\r\n", "\r\n", "\n\r", std::string(1, '\0'),
        std::string("\x01\x1f\x7f\x80\xff", 5)};
    switch (Below(20)) {
      case 0: return std::string(1, static_cast<char>(Below(256)));
      case 1: {  // binary junk
        std::string junk(Below(64), '\0');
        for (char& c : junk) c = static_cast<char>(Below(256));
        return junk;
      }
      case 2: return std::string(990 + Below(30), "ab =#\x01"[Below(6)]);  // around the 1000 cut
      default: return words[Below(words.size())];
    }
  }

  // A line of pieces, without its line end.
  std::string Line() {
    std::string line;
    for (size_t n = 1 + Below(6); n > 0; --n) line += Piece();
    return line;
  }

  // A text of lines; rarely one of a megabyte or thousands of section headers.
  std::string Text() {
    std::string text;
    if (OneIn(1500)) text += std::string(1 << 20, "xA= "[Below(4)]) + "\r\n";
    if (OneIn(1500))
      for (int i = 0; i < 3000; ++i) text += (i % 3 ? "[DELETE]\r\nFILE=a" : "[X]\r\n");
    for (size_t n = Below(12); n > 0; --n) text += Line() + (OneIn(4) ? Piece() : "\r\n");
    return text;
  }

  // text changed in a few random places: flipped bytes, insertions, deletions, duplications.
  std::string Mutate(std::string text) {
    for (size_t n = 1 + Below(8); n > 0; --n) {
      size_t at = Below(text.size() + 1);
      switch (Below(4)) {
        case 0:
          if (at < text.size()) text[at] = static_cast<char>(Below(256));
          break;
        case 1: text.insert(at, Piece()); break;
        case 2: text.erase(at, Below(16)); break;
        case 3: text.insert(at, text.substr(at, Below(40))); break;
      }
    }
    return text;
  }

 private:
  std::mt19937 random_;
};
