#pragma once
// Text files read and written whole: one reader with a size limit, one rule for splitting lines,
// and one safe write that never leaves a file half written.

#include <cstdint>
#include <string>
#include <vector>

// Larger than any settings, help, licence or script file; a larger one is refused, not read.
constexpr uint64_t kTextFileSizeLimit = 64ull * 1024 * 1024;

// Replaces content with the file's bytes. On failure error says which file and why:
// Cannot open file "<path>". <the system's reason>
// File "<path>" is too large: more than <limit> bytes.
bool ReadWholeFile(const std::string& path, std::string* content, std::string* error,
                   uint64_t limit = kTextFileSizeLimit);

// CR LF, a lone CR and a lone LF each end a line; a line break at the very end opens no
// further line.
std::vector<std::string> SplitLines(const std::string& text);
// Every line followed by CR LF.
std::string JoinLines(const std::vector<std::string>& lines);

// Writes content to a temporary file in the same folder and swaps it in whole, so that a
// failed write leaves the file as it was, byte for byte. The file keeps its hidden, system and
// archive attributes; a read-only file is refused. On failure error says which file and why,
// and GetLastError gives the system's code.
// The temporary file is path + kUnfinishedWriteSuffix: a run killed in between leaves it under a
// name that the next write, or DiscardUnfinishedWrite, takes away.
bool WriteFileSafely(const std::string& path, const std::string& content, std::string* error = nullptr);

constexpr char kUnfinishedWriteSuffix[] = ".setup-new";
// Deletes what a write of path that was cut short left behind, if anything.
void DiscardUnfinishedWrite(const std::string& path);
