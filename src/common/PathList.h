#pragma once
// The text helpers of the settings file's syntax and of every ";"-separated path list.

#include <string>
#include <vector>

// The text before the first occurrence of separator, trimmed; the whole text, unchanged and
// untrimmed, when separator does not occur.
std::string TextBefore(const std::string& text, const std::string& separator);
// At most 1000 characters after the first occurrence of separator, trimmed; empty when it
// does not occur.
std::string TextAfter(const std::string& text, const std::string& separator);

// Cuts text at every ";" (one more is appended first), trimming each piece and keeping empty
// pieces: "a;;b;" gives a, "", b, "" and the empty text gives one empty item.
std::vector<std::string> SplitPathList(const std::string& text);
// The non-empty items joined by ";", with no separator at either end.
std::string JoinPathList(const std::vector<std::string>& items);
// The same for UTF-16 text: the IDE's path values, whose entries may hold characters that the
// ANSI code page lacks.
std::vector<std::wstring> SplitWidePathList(const std::wstring& text);
std::wstring JoinWidePathList(const std::vector<std::wstring>& items);

// text with "\" appended unless it is empty or already ends in one.
std::string AddBackslash(const std::string& text);
// text without the "\" it ends in, every one of them.
std::string WithoutTrailingBackslashes(std::string text);
