/*
 * Reads a text file whole under a size limit, splits and joins lines, and replaces a file by
 * writing a temporary sibling and moving it over the original. ReadWholeFile checks the size
 * first, then reads in 64 KiB chunks until the system reports no more bytes, checking the limit
 * again before each append. WriteFileSafely first deletes any leftover temporary through
 * DiscardUnfinishedWrite, then writes and flushes a new one, copies the kept attributes onto it,
 * and only then moves it over the path. Every failure after that point deletes the temporary
 * again.
 */
#include "TextFile.h"

#include <windows.h>

#include "FileSystem.h"
#include "UniqueHandle.h"

namespace {

// Gives open and read failures one message prefix, followed by the system's reason for the code.
std::string CannotOpen(const std::string& path, DWORD failure) {
  return "Cannot open file \"" + path + "\". " + SystemErrorText(failure);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string* content, std::string* error, uint64_t limit) {
  content->clear();
  // FILE_SHARE_WRITE lets the file be read while another program has it open for writing.
  // OPEN_EXISTING makes a missing file fail here rather than create one.
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size = {};
  if (!file || !GetFileSizeEx(file.get(), &size)) {
    if (error) *error = CannotOpen(path, GetLastError());
    return false;
  }
  // Refuses an oversized file before any byte is read. With limit 199999, a 200000-byte file stops
  // here, and content is already empty from the clear above.
  if (static_cast<uint64_t>(size.QuadPart) > limit) {
    if (error) *error = "File \"" + path + "\" is too large: more than " + std::to_string(limit) + " bytes.";
    return false;
  }
  // Read to the end rather than to the size seen: a file that grows meanwhile is still read
  // whole, up to the limit.
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
      DWORD failure = GetLastError();
      content->clear();
      if (error) *error = CannotOpen(path, failure);
      return false;
    }
    // A successful read of zero bytes marks the end of the file, and it is the only way out of the
    // loop with success.
    if (got == 0) return true;
    // Checked before appending, so content never holds more than limit bytes. At limit 200000, a
    // 200000-byte file passes, since 200000 is not greater.
    if (content->size() + got > limit) {
      content->clear();
      if (error) *error = "File \"" + path + "\" is too large: more than " + std::to_string(limit) + " bytes.";
      return false;
    }
    content->append(buffer, got);
  }
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The loop ends as soon as start reaches the end, so a trailing break adds no empty line and
  // empty text gives no lines.
  while (start < text.size()) {
    // Stops at the first CR or LF. A CR directly followed by LF is stepped over as one break, so
    // "a\r\nb" gives two lines while "a\n\rb" gives three.
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  // CR LF follows every line, the last included, so joining split text ends with a break even when
  // the text did not.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

bool WriteFileSafely(const std::string& path, const std::string& content, std::string* error) {
  auto fail = [&](DWORD failure) {
    if (error) *error = "Cannot write file \"" + path + "\". " + SystemErrorText(failure);
    SetLastError(failure);  // for callers that report the code themselves
    return false;
  };
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // A directory at path is refused with the same access-denied code as a read-only file, before
    // any temporary exists.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return fail(ERROR_ACCESS_DENIED);
    // The write-protection of a file is respected, as writing into it would be.
    if (attributes & FILE_ATTRIBUTE_READONLY) return fail(ERROR_ACCESS_DENIED);
  }
  // CREATE_NEW below fails when the temporary's name already exists, so a leftover from a
  // cut-short run is removed first.
  DiscardUnfinishedWrite(path);
  const std::string tempPath = path + kUnfinishedWriteSuffix;
  const char* temp = tempPath.c_str();

  DWORD failure = ERROR_SUCCESS;
  {
    // Share mode 0 keeps other programs out of the temporary while it is written.
    UniqueFile file(CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // Each step runs only if the previous one succeeded. Empty content skips WriteFile, leaving
    // written at 0, which equals size 0.
    if (!file)
      failure = GetLastError();
    else if (!content.empty() &&
             !WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr))
      failure = GetLastError();
    else if (written != content.size())
      failure = ERROR_WRITE_FAULT;
    else if (!FlushFileBuffers(file.get()))
      failure = GetLastError();
  }
  // The inner block has closed the temporary's handle by now, so the attribute change and the move
  // act on a closed file.
  if (failure == ERROR_SUCCESS && attributes != INVALID_FILE_ATTRIBUTES) {
    // Only hidden, system and archive are carried over. A file with none of them keeps the normal
    // attribute given at creation.
    DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (kept && !SetFileAttributesA(temp, kept)) failure = GetLastError();
  }
  // MOVEFILE_WRITE_THROUGH makes the call return only after the move has been flushed to disk.
  if (failure == ERROR_SUCCESS && !MoveFileExA(temp, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    failure = GetLastError();
  if (failure == ERROR_SUCCESS) return true;
  // Attributes are reset first because DeleteFileA fails on a read-only file. The deletion's own
  // result is ignored, and the earlier failure code is what gets reported.
  SetFileAttributesA(temp, FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(temp);
  return fail(failure);
}

void DiscardUnfinishedWrite(const std::string& path) {
  const std::string temp = path + kUnfinishedWriteSuffix;
  if (GetFileAttributesA(temp.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  // Clears a read-only attribute on the leftover so that the deletion can succeed.
  SetFileAttributesA(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(temp.c_str());
}
