/*
 * Checks names and paths that come from the medium before anything is written: a wide name is
 * accepted only when the ANSI code page holds it exactly, a readable form is made for messages,
 * and a path must resolve to a place strictly below its folder. The functions are independent and
 * keep no state.
 */
#include "MediumNames.h"

#include "AnsiText.h"

namespace {

std::string FullPath(const std::string& path) {
  if (path.empty()) return {};
  char buffer[MAX_PATH * 2];
  DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  // The buffer holds 520 characters; a length of that or more is the size the path would need, and
  // the path is refused.
  if (length == 0 || length >= sizeof buffer) return {};
  return std::string(buffer, length);
}

}  // namespace

std::optional<std::string> ExactAnsiName(const std::wstring& name) {
  if (name.empty() || name.find_first_of(L"\\/:") != std::wstring::npos) return std::nullopt;
  int wideLength = static_cast<int>(name.size());
  // The default-character report is refused for UTF-8 as the code page; the round trip below
  // catches every replacement on its own.
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultOut = GetACP() == CP_UTF8 ? nullptr : &usedDefault;
  int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), wideLength, nullptr,
                                   0, nullptr, usedDefaultOut);
  if (length <= 0) return std::nullopt;
  std::string ansi(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), wideLength, ansi.data(), length,
                      nullptr, usedDefaultOut);
  // The round trip back to UTF-16 must give the very same name, which catches replacements that
  // the default-character report misses or cannot give.
  if (usedDefault || AnsiToWide(ansi) != name) return std::nullopt;
  // Checked again byte by byte on the result, so such a byte refuses the name even where it sits
  // inside a multibyte character.
  if (ansi.find_first_of("\\/:") != std::string::npos) return std::nullopt;
  return ansi;
}

std::string DisplayAnsiName(const std::wstring& name) {
  if (name.empty()) return {};
  int wideLength = static_cast<int>(name.size());
  int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), wideLength, nullptr,
                                   0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string ansi(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), wideLength, ansi.data(), length,
                      nullptr, nullptr);
  return ansi;
}

bool LiesBelow(const std::string& path, const std::string& folder) {
  std::string fullPath = FullPath(path);
  std::string fullFolder = FullPath(folder);
  if (fullPath.empty() || fullFolder.empty()) return false;
  while (fullFolder.size() > 1 && fullFolder.back() == '\\') fullFolder.pop_back();
  fullFolder += '\\';
  // The folder ends in exactly one "\", so "C:\TargetX" is not below "C:\Target", and the root
  // "C:\" comes back as "C:\"; the path must be strictly longer, so the folder itself is not
  // below.
  return fullPath.size() > fullFolder.size() && StartsWithAscii(fullPath, fullFolder);
}
