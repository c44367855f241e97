#include "IdeReleases.h"

#include <cstdlib>

#include "AnsiText.h"

namespace {

// Key 13.0 was never used by a RAD Studio release, nor were 24.0 to 36.0.
const std::vector<IdeRelease> kReleases = {
    {6, "CodeGear", "2009", ""},
    {7, "CodeGear", "2010", ""},
    {8, "Embarcadero", "XE", ""},
    {9, "Embarcadero", "XE2", ""},
    {10, "Embarcadero", "XE3", ""},
    {11, "Embarcadero", "XE4", ""},
    {12, "Embarcadero", "XE5", ""},
    {14, "Embarcadero", "XE6", ""},
    {15, "Embarcadero", "XE7", ""},
    {16, "Embarcadero", "XE8", ""},
    {17, "Embarcadero", "10", "Seattle"},
    {18, "Embarcadero", "10.1", "Berlin"},
    {19, "Embarcadero", "10.2", "Tokyo"},
    {20, "Embarcadero", "10.3", "Rio"},
    {21, "Embarcadero", "10.4", "Sydney"},
    {22, "Embarcadero", "11", "Alexandria"},
    {23, "Embarcadero", "12", "Athens"},
    {37, "Embarcadero", "13", "Florence"},
};

enum class Product { None, Delphi, CppBuilder, RadStudio, Bds };

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (static_cast<unsigned char>(c) <= 32) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// "12", "10.4", "10.4.2", "23.0": the number before the first point, and whether more
// follows; major -1 for a version that is not written as a number.
struct Number {
  long major = -1;
  bool fraction = false;
};

Number ParseNumber(const std::string& version) {
  Number number;
  size_t start = 0;
  while (true) {
    size_t point = version.find('.', start);
    if (!AllDigits(version.substr(start, point == std::string::npos ? std::string::npos : point - start)))
      return Number();
    if (start == 0) number.major = std::strtol(version.substr(0, point).c_str(), nullptr, 10);
    if (point == std::string::npos) break;
    number.fraction = true;
    start = point + 1;
  }
  return number;
}

// Whether the version is one that only a release from 2009 on can have: written as XE..., a
// number from 10 on (from 6 on for a key number), a year after 2007. The IDEs up to 2007
// (Delphi 7, BCB 6, BDS 2006, C++Builder 5) keep the meaning they always had.
bool LooksLater(Product product, const std::string& version) {
  if (product == Product::RadStudio) return true;
  if (StartsWithAscii(version, "XE")) return true;
  Number number = ParseNumber(version);
  if (number.major < 0) return false;
  long first = product == Product::Bds ? 6 : 10;
  if (number.major < first) return false;
  return number.fraction || number.major < 2005 || number.major > 2007;
}

bool VersionMatches(Product product, const IdeRelease& release, const std::string& version) {
  if (product == Product::Bds) {
    // The key number, or the year of the two releases named by their year.
    return SameTextAscii(version, release.KeyVersion()) ||
           (std::string(release.version).size() == 4 && version == release.version);
  }
  return SameTextAscii(version, release.version);
}

// An update keeps its release's key: 10.4.2 is 10.4 Sydney, 11.3 is 11 Alexandria. 10.1 is not
// an update of 10 Seattle but a release of its own.
bool UpdateMatches(Product product, const IdeRelease& release, const std::string& version) {
  if (product == Product::Bds) return false;
  Number number = ParseNumber(release.version);
  if (number.major < 11 && !number.fraction) return false;
  std::string prefix = std::string(release.version) + ".";
  return StartsWithAscii(version, prefix) && ParseNumber(version.substr(prefix.size())).major >= 0;
}

const char* ProductTitle(Product product) {
  switch (product) {
    case Product::Delphi: return "Delphi";
    case Product::CppBuilder: return "C++Builder";
    default: return "RAD Studio";
  }
}

}  // namespace

std::string IdeRelease::KeyVersion() const { return std::to_string(keyNumber) + ".0"; }

std::string IdeRelease::Key() const { return std::string("SOFTWARE\\") + company + "\\BDS\\" + KeyVersion(); }

std::string IdeRelease::DocumentsFolder() const { return keyNumber <= 12 ? "RAD Studio" : "Embarcadero\\Studio"; }

const std::vector<IdeRelease>& LaterIdeReleases() { return kReleases; }

LaterIdeName FindLaterIde(const std::string& language) {
  LaterIdeName result;
  std::vector<std::string> words = Words(language);
  if (words.empty()) return result;
  Product product = Product::None;
  size_t next = 1;
  if (SameTextAscii(words[0], "Delphi")) product = Product::Delphi;
  else if (SameTextAscii(words[0], "C++Builder")) product = Product::CppBuilder;
  else if (SameTextAscii(words[0], "BDS")) product = Product::Bds;
  else if (SameTextAscii(words[0], "RAD") && words.size() > 1 && SameTextAscii(words[1], "Studio")) {
    product = Product::RadStudio;
    next = 2;
  }
  if (product == Product::None) return result;
  std::string version = next < words.size() ? words[next] : std::string();
  if (!LooksLater(product, version)) return result;

  result.kind = LaterIdeName::Unknown;
  // At most one word after the version: the release's code name.
  if (words.size() > next + 2) return result;
  std::string codeName = next + 1 < words.size() ? words[next + 1] : std::string();
  const IdeRelease* found = nullptr;
  for (const IdeRelease& release : kReleases)
    if (!found && VersionMatches(product, release, version)) found = &release;
  for (const IdeRelease& release : kReleases)
    if (!found && UpdateMatches(product, release, version)) found = &release;
  if (!found || (!codeName.empty() && !SameTextAscii(codeName, found->codeName))) return result;
  result.kind = LaterIdeName::Known;
  result.release = found;
  result.delphi = product == Product::Delphi;
  result.title = std::string(ProductTitle(product)) + " " + found->version;
  if (*found->codeName) result.title += std::string(" ") + found->codeName;
  return result;
}

std::string UnknownIdeMessage(const std::string& language, const std::string& settingsFile) {
  return "The IDE \"" + language + "\" named by Language in " + settingsFile +
         " is not one that this Setup knows.\r\n\r\n"
         "Name it as its product is named, such as Delphi 2010, C++Builder XE2, Delphi 10.4 Sydney, Delphi 11 "
         "or RAD Studio 12, or by its registry key, such as BDS 23.0.";
}

const std::vector<std::string>& PlatformNames() {
  static const std::vector<std::string> names = {
      "Win32",       "Win64",       "Win64x",      "WinARM64EC", "OSX32",     "OSX64",
      "OSXARM64",    "iOSDevice",   "iOSDevice32", "iOSDevice64", "iOSSimARM64", "Android32",
      "Android64",   "Linux64",
  };
  return names;
}

std::string PlatformKeyName(const std::string& name) {
  for (const std::string& platform : PlatformNames())
    if (SameTextAscii(platform, name)) return platform;
  return std::string();
}

std::string PlatformMacroValue(const std::string& platform) {
  // The 32-bit Android platform's key says Android32, its builds say Android.
  return SameTextAscii(platform, "Android32") ? std::string("Android") : platform;
}
