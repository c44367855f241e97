/*
 * Packs a folder behind a program file and reads such a file back. PackMedium lists the folder and
 * refuses names that SafeRelativePath rejects. WritePackedFile then copies the stub's program
 * part, leaving behind any earlier payload and signature, closes it for an optional version
 * resource, reopens it and appends the aligned payload, then the trailer. PackedFileReader::Open
 * holds the file against writers and runs FindTrailer, CheckPayloadHash and ReadTable in that
 * order. The unpacking calls check that Open succeeded. PayloadUnpacking streams one LzmaReader
 * through the entries in table order, so each file consumes exactly its listed size.
 */
#include "PackedFile.h"

#include <algorithm>
#include <cstring>

#include "AnsiText.h"
#include "FileSystem.h"
#include "MediumNames.h"
#include "PathList.h"
#include "TrustedPaths.h"

namespace {

// The size of each read request, of FileSink's buffer and of FindCutOffPayload's step.
constexpr size_t kBufferSize = 1 << 20;
constexpr size_t kHeadersToRead = 4096;

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  // A failed conversion yields an empty string.
  std::string utf8(length > 0 ? length : 0, '\0');
  if (length > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &utf8[0], length, nullptr, nullptr);
  return utf8;
}

// For messages: invalid sequences become U+FFFD.
std::wstring WideFromUtf8(const std::string& text) {
  // Without MB_ERR_INVALID_CHARS this never fails on malformed input, unlike the strict conversion
  // in PackLayout.cpp.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(length > 0 ? length : 0, L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &wide[0], length);
  return wide;
}

PackStatus Problem(PackProblem problem, std::string detail = std::string(), DWORD error = ERROR_SUCCESS) {
  PackStatus status;
  status.problem = problem;
  status.detail = std::move(detail);
  status.error = error;
  return status;
}

bool SeekTo(HANDLE file, uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = LONGLONG(offset);
  return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0;
}

bool FileSize(HANDLE file, uint64_t* size) {
  LARGE_INTEGER value;
  if (!GetFileSizeEx(file, &value)) return false;
  *size = uint64_t(value.QuadPart);
  return true;
}

// ReadFile until size bytes are in or the file ends; *got says how many came.
bool ReadUpTo(HANDLE file, void* buffer, size_t size, size_t* got) {
  *got = 0;
  while (*got < size) {
    DWORD read = 0;
    const DWORD ask = DWORD(std::min<size_t>(size - *got, kBufferSize));
    if (!ReadFile(file, static_cast<char*>(buffer) + *got, ask, &read, nullptr)) return false;
    if (read == 0) break;
    *got += read;
  }
  return true;
}

// length bytes of a file from offset, read in order.
class FileRangeSource : public ByteSource {
 public:
  FileRangeSource(HANDLE file, uint64_t offset, uint64_t length) : file_(file), left_(length) {
    // A failed seek is remembered, and every later Read fails. Reads continue from the handle's
    // shared position, so no other seek on that handle may come between them.
    seeked_ = SeekTo(file, offset);
  }
  bool Read(void* buffer, size_t size, size_t* got) override {
    *got = 0;
    if (!seeked_) return false;
    // Capped at what is left, so once length bytes have come Read returns true with 0 bytes, the
    // end of the range.
    if (!ReadUpTo(file_, buffer, size_t(std::min<uint64_t>(size, left_)), got)) return false;
    if (*got == 0 && left_ > 0) return false;  // the file is shorter than it was
    left_ -= *got;
    return true;
  }

 private:
  HANDLE file_;
  uint64_t left_;
  bool seeked_;
};

// Exactly length bytes of another source; fails when it ends sooner.
class BoundedSource : public ByteSource {
 public:
  BoundedSource(ByteSource& source, uint64_t length) : source_(source), left_(length) {}
  bool Read(void* buffer, size_t size, size_t* got) override {
    *got = 0;
    // Reaching the bound is a normal end. A source that gives 0 bytes earlier sets failed_, which
    // UpTo uses to tell damaged data from a refused write.
    if (left_ == 0) return true;
    if (!source_.Read(buffer, size_t(std::min<uint64_t>(size, left_)), got) || *got == 0) {
      failed_ = true;
      return false;
    }
    left_ -= *got;
    return true;
  }
  bool failed() const { return failed_; }

 private:
  ByteSource& source_;
  uint64_t left_;
  bool failed_ = false;
};

// Another source's bytes until the flag that stop points to, when it points to one, is set.
class StoppableSource : public ByteSource {
 public:
  StoppableSource(ByteSource& source, const std::atomic<bool>* stop) : source_(source), stop_(stop) {}
  bool Read(void* buffer, size_t size, size_t* got) override {
    *got = 0;
    // The flag is tested before every read, so a set flag fails the next Read and ends the copy.
    if (stop_ && *stop_) return false;
    return source_.Read(buffer, size, got);
  }

 private:
  ByteSource& source_;
  const std::atomic<bool>* stop_;
};

// Writes through a buffer; error() keeps the first failure's code.
class FileSink : public ByteSink {
 public:
  // written counts from startingAt, where the file's end is.
  explicit FileSink(HANDLE file, uint64_t startingAt = 0) : file_(file), written_(startingAt) {
    // written_ then equals the file offset of the next byte. For example, a 1003-byte stub gives 5
    // bytes of padding and a payload head at offset 1008.
    buffer_.reserve(kBufferSize);
  }
  bool Write(const void* data, size_t size) override {
    if (error_ != ERROR_SUCCESS) return false;
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
      const size_t take = std::min(size, kBufferSize - buffer_.size());
      buffer_.insert(buffer_.end(), bytes, bytes + take);
      bytes += take;
      size -= take;
      // written_ counts bytes accepted, some still in the buffer, so it runs ahead of what the
      // file holds until Flush.
      written_ += take;
      if (buffer_.size() == kBufferSize && !Flush()) return false;
    }
    return true;
  }
  // Must follow the last Write, or the buffered bytes never reach the file. A failure is kept in
  // error_, and every later Write fails at once. A zero-byte write without a system error records
  // ERROR_WRITE_FAULT, so error_ never stays ERROR_SUCCESS after a failure.
  bool Flush() {
    const char* at = buffer_.data();
    size_t left = buffer_.size();
    while (left > 0) {
      DWORD wrote = 0;
      if (!WriteFile(file_, at, DWORD(left), &wrote, nullptr) || wrote == 0) {
        error_ = GetLastError() != ERROR_SUCCESS ? GetLastError() : ERROR_WRITE_FAULT;
        return false;
      }
      at += wrote;
      left -= wrote;
    }
    buffer_.clear();
    return true;
  }
  uint64_t written() const { return written_; }
  DWORD error() const { return error_; }

 private:
  HANDLE file_;
  std::vector<char> buffer_;
  uint64_t written_ = 0;
  DWORD error_ = ERROR_SUCCESS;
};

// What goes into the payload: counted and hashed on its way to the file.
class PayloadSink : public ByteSink {
 public:
  explicit PayloadSink(FileSink& out) : out_(out) {}
  bool Write(const void* data, size_t size) override {
    // Only what passes through here is hashed and counted: head, table and LZMA data. Padding and
    // trailer go to the FileSink directly and stay outside payloadLength and the hash.
    hash_.Update(data, size);
    length_ += size;
    return out_.Write(data, size);
  }
  uint64_t length() const { return length_; }
  Sha256Digest Finish() { return hash_.Finish(); }

 private:
  FileSink& out_;
  Sha256 hash_;
  uint64_t length_ = 0;
};

// The bytes of the sources' files one after the other, each exactly as long as listed.
class MediumFilesSource : public ByteSource {
 public:
  explicit MediumFilesSource(const std::vector<PackSource>& sources) : sources_(sources) {}
  bool Read(void* buffer, size_t size, size_t* got) override {
    *got = 0;
    // Loops past files that are empty or already finished until some bytes come. Each request asks
    // for one byte more than is left, to see a file that grew: with left_ = 10, 11 bytes back
    // means growth. At the end of all sources it returns true with 0 bytes, but false when the
    // last open failed.
    while (*got == 0) {
      if (!file_ && !OpenNext()) return failedPath_.empty();
      size_t read = 0;
      if (!ReadUpTo(file_.get(), buffer, size_t(std::min<uint64_t>(size, left_ + 1)), &read)) return Fail();
      // A file that grew or shrank since it was listed would shift every file after it.
      if (read > left_) return Fail(ERROR_INVALID_DATA);
      if (read == 0) {
        if (left_ != 0) return Fail(ERROR_HANDLE_EOF);
        file_.reset();
        continue;
      }
      left_ -= read;
      *got = read;
    }
    return true;
  }
  const std::wstring& failedPath() const { return failedPath_; }
  DWORD error() const { return error_; }

 private:
  bool OpenNext() {
    while (next_ < sources_.size() && sources_[next_].entry.IsFolder()) ++next_;
    if (next_ == sources_.size()) return false;
    current_ = &sources_[next_++];
    file_.reset(CreateFileW(current_->sourcePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file_) {
      Fail();
      return false;
    }
    left_ = current_->entry.size;
    return true;
  }
  // The default argument is evaluated at each call, so it captures the error of the call that just
  // failed.
  bool Fail(DWORD error = GetLastError()) {
    error_ = error;
    failedPath_ = current_->sourcePath;
    return false;
  }

  const std::vector<PackSource>& sources_;
  size_t next_ = 0;
  const PackSource* current_ = nullptr;
  UniqueFile file_;
  uint64_t left_ = 0;
  std::wstring failedPath_;
  DWORD error_ = ERROR_SUCCESS;
};

bool WriteZeros(ByteSink& out, uint64_t count) {
  // count must not exceed kPackAlignment. Callers pass an AlignUp difference of 0 to 7.
  const char zeros[kPackAlignment] = {};
  return count == 0 || out.Write(zeros, size_t(count));
}

PackStatus ListFolder(const std::wstring& folder, const std::wstring& relative, std::vector<PackSource>* sources) {
  WIN32_FIND_DATAW found;
  UniqueFind find(FindFirstFileW((folder + L"\\*").c_str(), &found));
  if (!find) return Problem(PackProblem::kMediumUnreadable, DisplayAnsiName(folder), GetLastError());
  // Depth-first: each folder is pushed before its content, which gives the table's order of
  // folders before what they hold. The reparse-point bit is dropped from the stored attributes. A
  // folder for which IsLinkedFolder is true is listed, but its content is not.
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    PackSource source;
    source.sourcePath = folder + L"\\" + name;
    const std::wstring path = relative.empty() ? name : relative + L"\\" + name;
    source.entry.path = Utf8FromWide(path);
    source.entry.attributes = found.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_REPARSE_POINT);
    source.entry.writeTime = found.ftLastWriteTime;
    if (!source.entry.IsFolder()) source.entry.size = (uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    sources->push_back(source);
    if (source.entry.IsFolder() && !IsLinkedFolder(found.dwFileAttributes)) {
      PackStatus inner = ListFolder(source.sourcePath, path, sources);
      if (!inner.ok()) return inner;
    }
  } while (FindNextFileW(find.get(), &found));
  // FindNextFileW also returns false on an error, so only ERROR_NO_MORE_FILES counts as a complete
  // listing.
  if (GetLastError() != ERROR_NO_MORE_FILES)
    return Problem(PackProblem::kMediumUnreadable, DisplayAnsiName(folder), GetLastError());
  return PackStatus();
}

// Where our part of the file ends: before the certificate table of a signed file.
uint64_t OurPartEnd(const PeSignature& pe, uint64_t fileSize) {
  // A certificate offset past the file's size is ignored, and the whole file counts.
  return pe.certificateOffset != 0 && pe.certificateOffset <= fileSize ? pe.certificateOffset : fileSize;
}

bool ReadBytesAt(HANDLE file, uint64_t offset, size_t size, std::string* bytes) {
  bytes->assign(size, '\0');
  size_t got = 0;
  // A short read fails as well, so bytes holds exactly size bytes on success.
  return SeekTo(file, offset) && ReadUpTo(file, &(*bytes)[0], size, &got) && got == size;
}

// The length of the stub's bytes that a packed file takes over: a packed stub's own payload
// and a signed stub's certificate table are left behind.
uint64_t StubPartLength(HANDLE stub, uint64_t size, const PeSignature& pe) {
  const uint64_t end = OurPartEnd(pe, size);
  std::string bytes;
  PackTrailer trailer;
  // When the stub is itself a packed file with an intact trailer, it is cut at that payload's
  // offset. For example, a trailer naming payloadOffset 1008 keeps 1008 bytes. Otherwise
  // everything up to the certificate table is kept.
  if (end >= kPackTrailerSize && ReadBytesAt(stub, end - kPackTrailerSize, kPackTrailerSize, &bytes) &&
      DecodeTrailer(bytes, &trailer) == TrailerCheck::kOk && trailer.payloadOffset <= end)
    return trailer.payloadOffset;
  return end;
}

// The program's part of a file, StubPartLength bytes from its start, read in order; a signature
// left behind is no longer named by the security directory entry.
class ProgramPartSource : public ByteSource {
 public:
  ProgramPartSource(HANDLE file, uint64_t length, const PeSignature& pe)
      : file_(file), length_(length), clearEntry_(pe.certificateOffset != 0), entryAt_(pe.directoryEntryOffset) {
    seeked_ = SeekTo(file, 0);
  }
  bool Read(void* buffer, size_t size, size_t* got) override {
    *got = 0;
    if (!seeked_) return false;
    // length_ - position_ reaches 0 at the end, and Read then returns true with no bytes.
    const size_t ask = size_t(std::min<uint64_t>(size, length_ - position_));
    if (ask == 0) return true;
    if (!ReadUpTo(file_, buffer, ask, got) || *got == 0) return false;  // a file shorter than it was fails
    if (clearEntry_) ClearEntry(static_cast<char*>(buffer), *got);
    position_ += *got;
    return true;
  }

 private:
  // Zeros the bytes of the directory entry (8) that this piece of the file holds.
  void ClearEntry(char* bytes, size_t count) {
    // With entryAt_ = 152 and a piece covering bytes 0 to 4095, bytes 152 to 159 are zeroed. A
    // piece starting at 156 zeroes only its first 4 bytes.
    const uint64_t from = std::max(entryAt_, position_);
    const uint64_t to = std::min(entryAt_ + 8, position_ + count);
    if (from < to) std::memset(bytes + (from - position_), 0, size_t(to - from));
  }

  HANDLE file_;
  uint64_t length_;
  bool clearEntry_;
  uint64_t entryAt_;
  uint64_t position_ = 0;
  bool seeked_ = false;
};

// The program's part of an open file, ready to be read from its start.
PackStatus MeasureProgramPart(HANDLE file, const std::string& path, uint64_t* length, PeSignature* pe) {
  uint64_t size = 0;
  std::string headers;
  // Headers are at most 4096 bytes; a smaller file gives all it has.
  if (!FileSize(file, &size) || !ReadBytesAt(file, 0, size_t(std::min<uint64_t>(size, kHeadersToRead)), &headers))
    return Problem(PackProblem::kReadFailed, path, GetLastError());
  *pe = ReadPeSignature(headers);
  *length = StubPartLength(file, size, *pe);
  return PackStatus();
}

PackStatus CopyStub(HANDLE stub, const std::string& stubPath, FileSink& out) {
  uint64_t length = 0;
  PeSignature pe;
  PackStatus status = MeasureProgramPart(stub, stubPath, &length, &pe);
  if (!status.ok()) return status;
  ProgramPartSource program(stub, length, pe);
  std::vector<char> buffer(kBufferSize);
  for (uint64_t copied = 0; copied < length;) {
    size_t got = 0;
    // 0 bytes before length is reached means the stub shrank since it was measured.
    if (!program.Read(buffer.data(), buffer.size(), &got) || got == 0)
      return Problem(PackProblem::kReadFailed, stubPath, GetLastError());
    if (!out.Write(buffer.data(), got)) return Problem(PackProblem::kWriteFailed, std::string(), out.error());
    copied += got;
  }
  return PackStatus();
}

// The program's part of out, with its version resource when one is asked for: written by the
// system into the closed file, before anything follows the program.
PackStatus WriteStubCopy(const std::string& stubPath, const std::string& outPath, const PackOptions& options,
                         bool* created) {
  *created = false;
  // CREATE_ALWAYS on the stub's own path would empty it before it was copied.
  if (IsSamePath(stubPath, outPath)) return Problem(PackProblem::kWriteFailed, outPath, ERROR_SHARING_VIOLATION);
  UniqueFile stub(CreateFileA(stubPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!stub) return Problem(PackProblem::kCannotOpen, stubPath, GetLastError());
  // Share mode 0 keeps others from opening the output while it is written.
  UniqueFile outFile(CreateFileA(outPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                 nullptr));
  if (!outFile) return Problem(PackProblem::kWriteFailed, outPath, GetLastError());
  *created = true;
  FileSink out(outFile.get());
  PackStatus status = CopyStub(stub.get(), stubPath, out);
  if (status.ok() && !out.Flush()) status = Problem(PackProblem::kWriteFailed, outPath, out.error());
  // Closed before WriteVersionResource, which works on the path rather than this handle.
  outFile.reset();
  if (status.ok() && options.version) {
    const DWORD error = WriteVersionResource(outPath, *options.version);
    if (error != ERROR_SUCCESS) status = Problem(PackProblem::kWriteFailed, outPath + " (version resource)", error);
  }
  return status;
}

PackStatus WritePayloadAndTrailer(const std::vector<PackSource>& sources, const LzmaSettings& settings, FileSink& out) {
  // Pads the stub to a multiple of 8, so the head's offset, taken from written(), is aligned.
  // FindCutOffPayload relies on that alignment.
  if (!WriteZeros(out, AlignUp(out.written(), kPackAlignment) - out.written()))
    return Problem(PackProblem::kWriteFailed, std::string(), out.error());
  std::vector<PackedEntry> entries;
  // Entries keep the sources' order, which MediumFilesSource also reads in.
  for (const PackSource& source : sources) entries.push_back(source.entry);
  const std::string table = EncodeFileTable(entries);
  PayloadHead head;
  head.payloadOffset = out.written();
  head.entryCount = uint32_t(entries.size());
  head.tableLength = table.size();
  const std::string headBytes = EncodePayloadHead(head);

  PayloadSink payload(out);
  if (!payload.Write(headBytes.data(), headBytes.size()) || !payload.Write(table.data(), table.size()))
    return Problem(PackProblem::kWriteFailed, std::string(), out.error());
  MediumFilesSource files(sources);
  const LzmaResult result = LzmaCompress(files, payload, settings);
  // A read failure is laid to the medium file that MediumFilesSource names.
  if (result == LzmaResult::kReadFailed)
    return Problem(PackProblem::kMediumUnreadable, DisplayAnsiName(files.failedPath()), files.error());
  if (result == LzmaResult::kWriteFailed) return Problem(PackProblem::kWriteFailed, std::string(), out.error());
  // Any other result is reported with LzmaResultText and ERROR_OUTOFMEMORY.
  if (result != LzmaResult::kOk) return Problem(PackProblem::kWriteFailed, LzmaResultText(result), ERROR_OUTOFMEMORY);

  PackTrailer trailer;
  trailer.payloadOffset = head.payloadOffset;
  trailer.payloadLength = payload.length();
  trailer.payloadHash = payload.Finish();
  const std::string trailerBytes = EncodeTrailer(trailer);
  // The trailer ends on a multiple of 8, where a signing tool puts the certificate table.
  if (!WriteZeros(out, AlignUp(out.written(), kPackAlignment) - out.written()) ||
      !out.Write(trailerBytes.data(), trailerBytes.size()) || !out.Flush())
    return Problem(PackProblem::kWriteFailed, std::string(), out.error());
  return PackStatus();
}

}  // namespace

std::string PackStatusText(const PackStatus& status) {
  std::string text;
  switch (status.problem) {
    case PackProblem::kNone:
      // kNone returns at once, without detail or error text.
      return "No error.";
    case PackProblem::kCannotOpen:
      text = "The file cannot be opened";
      break;
    case PackProblem::kReadFailed:
      text = "The file could not be read";
      break;
    case PackProblem::kWriteFailed:
      text = "The packed file could not be written";
      break;
    case PackProblem::kNotPacked:
      text = "This is not a packed setup: it holds no medium";
      break;
    case PackProblem::kCutOff:
      text = "The packed setup is incomplete (cut off); download it again";
      break;
    case PackProblem::kTrailerDamaged:
      text = "The end of the packed setup is damaged; download it again";
      break;
    case PackProblem::kLaterVersion:
      text = "The packed setup was made by a later version of this program";
      break;
    case PackProblem::kPayloadChanged:
      text = "The packed setup was changed after it was made (its checksum does not match); download it again";
      break;
    case PackProblem::kTableDamaged:
      text = "The list of files in the packed setup is damaged";
      break;
    case PackProblem::kUnsafePath:
      text = "The packed setup names a file outside its own folder; nothing was unpacked";
      break;
    case PackProblem::kDataDamaged:
      text = "The compressed files of the packed setup are damaged";
      break;
    case PackProblem::kMediumUnreadable:
      text = "A file or folder of the medium cannot be read";
      break;
    case PackProblem::kMediumNameRefused:
      text = "A name on the medium cannot be packed: it is no plain relative name, or the ANSI code page "
             "cannot hold it";
      break;
    case PackProblem::kExtractFailed:
      text = "A file or folder could not be unpacked";
      break;
    case PackProblem::kLinkInTheWay:
      text = "Not unpacked: a junction or symbolic link is in the way";
      break;
    case PackProblem::kNotFound:
      text = "The packed setup holds no such file";
      break;
    case PackProblem::kStopped:
      text = "The unpacking was stopped";
      break;
  }
  if (!status.detail.empty()) text += ": " + status.detail;
  if (status.error != ERROR_SUCCESS) text += " (" + SystemErrorText(status.error) + ")";
  return text;
}

PackStatus ListMedium(const std::string& folder, std::vector<PackSource>* sources) {
  sources->clear();
  std::wstring root = AnsiToWide(FullPathName(folder));
  while (!root.empty() && root.back() == L'\\') root.pop_back();
  return ListFolder(root, std::wstring(), sources);
}

PackStatus WritePackedFile(const std::string& stubPath, const std::vector<PackSource>& sources,
                           const std::string& outPath, const PackOptions& options) {
  bool created = false;
  PackStatus status = WriteStubCopy(stubPath, outPath, options, &created);
  if (status.ok()) {
    // The copy was closed for its version resource, so the file is reopened and appended at its
    // end. FileSink starts counting at that size so written() stays a file offset.
    UniqueFile outFile(CreateFileA(outPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    uint64_t size = 0;
    if (!outFile || !FileSize(outFile.get(), &size) || !SeekTo(outFile.get(), size)) {
      status = Problem(PackProblem::kWriteFailed, outPath, GetLastError());
    } else {
      FileSink out(outFile.get(), size);
      status = WritePayloadAndTrailer(sources, options.compression, out);
    }
  }
  // A write failure without its own detail names the output file.
  if (status.problem == PackProblem::kWriteFailed && status.detail.empty()) status.detail = outPath;
  // Only a file this call made is taken away again: never the stub or a file it could not open.
  if (!status.ok() && created) DeleteFileA(outPath.c_str());
  return status;
}

// Writes the program part of a packed file, without payload or signature and with its security
// entry cleared, through disk.CreateFileFrom.
PackStatus WriteProgramWithoutPayload(const std::string& packedPath, Disk& disk, const std::string& outPath,
                                      DWORD attributes, const FILETIME& writeTime) {
  UniqueFile packed(CreateFileA(packedPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!packed) return Problem(PackProblem::kCannotOpen, packedPath, GetLastError());
  uint64_t length = 0;
  PeSignature pe;
  PackStatus status = MeasureProgramPart(packed.get(), packedPath, &length, &pe);
  if (!status.ok()) return status;
  ProgramPartSource program(packed.get(), length, pe);
  const DWORD error = disk.CreateFileFrom(outPath, program, attributes, writeTime);
  // ERROR_READ_FAULT from CreateFileFrom is taken as the packed file failing to give its bytes.
  if (error == ERROR_READ_FAULT) return Problem(PackProblem::kReadFailed, packedPath, GetLastError());
  if (error != ERROR_SUCCESS) return Problem(PackProblem::kWriteFailed, outPath, error);
  return PackStatus();
}

PackStatus PackMedium(const std::string& stubPath, const std::string& mediumFolder, const std::string& outPath,
                      const PackOptions& options) {
  std::vector<PackSource> sources;
  PackStatus status = ListMedium(mediumFolder, &sources);
  if (!status.ok()) return status;
  // Every name is checked before the output is created, so a refused name leaves no file behind.
  for (const PackSource& source : sources) {
    if (!SafeRelativePath(source.entry.path))
      return Problem(PackProblem::kMediumNameRefused, DisplayAnsiName(WideFromUtf8(source.entry.path)));
  }
  return WritePackedFile(stubPath, sources, outPath, options);
}

bool PackedFileReader::ReadAt(uint64_t offset, size_t size, std::string* bytes) {
  return ReadBytesAt(file_.get(), offset, size, bytes);
}

PackStatus PackedFileReader::Open(const std::string& path) {
  // State is reset first, so a failed Open leaves opened_ false and no entries.
  entries_.clear();
  relativePaths_.clear();
  opened_ = false;
  // Nobody may change the file between its check and the unpacking.
  file_.reset(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file_) return Problem(PackProblem::kCannotOpen, path, GetLastError());
  uint64_t size = 0;
  std::string headers;
  if (!FileSize(file_.get(), &size) || !ReadAt(0, size_t(std::min<uint64_t>(size, kHeadersToRead)), &headers))
    return Problem(PackProblem::kReadFailed, path, GetLastError());
  pe_ = ReadPeSignature(headers);
  // The trailer is searched before any certificate table, where the packed part ends.
  PackStatus status = FindTrailer(OurPartEnd(pe_, size));
  if (status.ok()) status = CheckPayloadHash();
  if (status.ok()) status = ReadTable();
  if (!status.ok()) entries_.clear();
  opened_ = status.ok();
  return status;
}

PackStatus PackedFileReader::FindTrailer(uint64_t end) {
  // A signing tool may have put up to 7 zeros before the certificate table.
  std::string tail;
  // zeros counts trailing zero bytes, at most 7, because the loop always leaves one byte. The
  // mark's last byte is nonzero, so zeros is exactly the padding. With 3 zero bytes, the second
  // try reads the trailer at end - 83.
  const size_t tailSize = size_t(std::min<uint64_t>(end, kPackAlignment));
  if (!ReadAt(end - tailSize, tailSize, &tail)) return Problem(PackProblem::kReadFailed, std::string(), GetLastError());
  size_t zeros = 0;
  while (zeros + 1 < tail.size() && tail[tail.size() - 1 - zeros] == '\0') ++zeros;
  TrailerCheck check = TrailerCheck::kNone;
  uint64_t trailerAt = 0;
  for (size_t skip : {size_t(0), zeros}) {
    // Skipped when the file is too short to hold a trailer at that place.
    if (end < skip + kPackTrailerSize) continue;
    trailerAt = end - skip - kPackTrailerSize;
    std::string bytes;
    if (!ReadAt(trailerAt, kPackTrailerSize, &bytes))
      return Problem(PackProblem::kReadFailed, std::string(), GetLastError());
    check = DecodeTrailer(bytes, &trailer_);
    // The first place that holds a mark decides. A damaged trailer at end - 80 is not retried
    // after the zeros.
    if (check != TrailerCheck::kNone) break;
  }
  switch (check) {
    case TrailerCheck::kNone:
      // A plain program is told at once; only bytes behind it are searched for a payload.
      return EndsWithItsImage(end) ? Problem(PackProblem::kNotPacked) : FindCutOffPayload(end);
    case TrailerCheck::kDamaged:
      return Problem(PackProblem::kTrailerDamaged);
    case TrailerCheck::kLaterVersion:
      return Problem(PackProblem::kLaterVersion);
    case TrailerCheck::kOk:
      break;
  }
  const uint64_t payloadEnd = trailer_.payloadOffset + trailer_.payloadLength;
  // The payload must hold at least a head and must not wrap. It must end before the trailer, with
  // less than 8 bytes of padding between. For example, offset 1008 and length 500 end at 1508, and
  // a trailer at 1512 leaves a gap of 4.
  if (trailer_.payloadLength < kPayloadHeadSize || payloadEnd < trailer_.payloadOffset || payloadEnd > trailerAt ||
      trailerAt - payloadEnd >= kPackAlignment)
    return Problem(PackProblem::kTrailerDamaged);
  return PackStatus();
}

// True when the file ends within the 8-byte alignment of its headers, sections and COFF symbol and
// string tables. False when those are unknown, which lets the search for a cut-off payload run.
bool PackedFileReader::EndsWithItsImage(uint64_t end) {
  if (!pe_.isPe || pe_.sectionsEnd == 0) return false;
  uint64_t imageEnd = pe_.sectionsEnd;
  if (pe_.symbolTableOffset != 0) {
    // The string table follows the 18-byte symbols and begins with its own length.
    const uint64_t stringsAt = pe_.symbolTableOffset + pe_.symbolCount * 18;
    std::string length;
    if (!ReadAt(stringsAt, 4, &length)) return false;
    uint64_t stringsLength = 0;
    for (int i = 3; i >= 0; --i) stringsLength = (stringsLength << 8) | uint8_t(length[size_t(i)]);
    // The string table's length includes its own 4 bytes, so at least 4 is counted.
    imageEnd = std::max(imageEnd, stringsAt + std::max<uint64_t>(stringsLength, 4));
  }
  return end <= AlignUp(imageEnd, kPackAlignment);
}

PackStatus PackedFileReader::FindCutOffPayload(uint64_t searchEnd) {
  // A head lies on a multiple of 8 and names its own offset; look for one from the start.
  const std::string mark = EncodePayloadHead(PayloadHead()).substr(0, 8);
  std::string chunk;
  // Each step reads kPayloadHeadSize bytes beyond kBufferSize, so a head straddling a step
  // boundary is still whole. Only finds before kBufferSize count, so the overlap is not examined
  // twice.
  for (uint64_t at = 0; at < searchEnd; at += kBufferSize) {
    const size_t size = size_t(std::min<uint64_t>(kBufferSize + kPayloadHeadSize, searchEnd - at));
    if (!ReadAt(at, size, &chunk)) return Problem(PackProblem::kReadFailed, std::string(), GetLastError());
    for (size_t found = chunk.find(mark); found != std::string::npos && found < kBufferSize;
         found = chunk.find(mark, found + 1)) {
      if ((at + found) % kPackAlignment != 0 || found + kPayloadHeadSize > chunk.size()) continue;
      // An aligned head naming its own offset, with no trailer behind it, marks a file whose end
      // was cut off.
      if (DecodePayloadHead(chunk.substr(found, kPayloadHeadSize), at + found)) return Problem(PackProblem::kCutOff);
    }
  }
  return Problem(PackProblem::kNotPacked);
}

PackStatus PackedFileReader::CheckPayloadHash() {
  // The whole payload is hashed. FileRangeSource fails if the file is shorter than the trailer
  // says.
  FileRangeSource payload(file_.get(), trailer_.payloadOffset, trailer_.payloadLength);
  Sha256 hash;
  std::vector<char> buffer(kBufferSize);
  for (;;) {
    size_t got = 0;
    if (!payload.Read(buffer.data(), buffer.size(), &got))
      return Problem(PackProblem::kReadFailed, std::string(), GetLastError());
    if (got == 0) break;
    hash.Update(buffer.data(), got);
  }
  if (hash.Finish() != trailer_.payloadHash) return Problem(PackProblem::kPayloadChanged);
  return PackStatus();
}

PackStatus PackedFileReader::ReadTable() {
  std::string bytes;
  if (!ReadAt(trailer_.payloadOffset, kPayloadHeadSize, &bytes))
    return Problem(PackProblem::kReadFailed, std::string(), GetLastError());
  const std::optional<PayloadHead> head = DecodePayloadHead(bytes, trailer_.payloadOffset);
  // FindTrailer has already required payloadLength to be at least kPayloadHeadSize, so the
  // subtraction cannot wrap.
  if (!head || head->version > kPackFormatVersion || head->tableLength > trailer_.payloadLength - kPayloadHeadSize)
    return Problem(PackProblem::kTableDamaged);
  head_ = *head;
  std::string table;
  if (!ReadAt(trailer_.payloadOffset + kPayloadHeadSize, size_t(head_.tableLength), &table))
    return Problem(PackProblem::kReadFailed, std::string(), GetLastError());
  if (!DecodeFileTable(table, head_.entryCount, &entries_)) return Problem(PackProblem::kTableDamaged);
  // Every path is checked before anything is unpacked, so one unsafe path refuses the whole file.
  for (const PackedEntry& entry : entries_) {
    const std::optional<std::string> relative = SafeRelativePath(entry.path);
    if (!relative) return Problem(PackProblem::kUnsafePath, DisplayAnsiName(WideFromUtf8(entry.path)));
    relativePaths_.push_back(*relative);
  }
  // Where the LZMA data begins: after the 40-byte head and the table.
  dataOffset_ = trailer_.payloadOffset + kPayloadHeadSize + head_.tableLength;
  return PackStatus();
}

PackStatus PackedFileReader::ExtractAll(Disk& disk, const std::string& folder) {
  if (!opened_) return Problem(PackProblem::kNotPacked);
  return PayloadUnpacking(*this, disk, folder).Rest();
}

std::unique_ptr<PayloadUnpacking> PackedFileReader::Unpacking(Disk& disk, const std::string& folder) {
  // The returned object refers to this reader, which must outlive it.
  return std::make_unique<PayloadUnpacking>(*this, disk, folder);
}

PayloadUnpacking::PayloadUnpacking(PackedFileReader& reader, Disk& disk, const std::string& folder)
    : reader_(reader), disk_(disk), folder_(folder) {}

PayloadUnpacking::~PayloadUnpacking() = default;

PackStatus PayloadUnpacking::Begin() {
  // Runs only once: files_ being set marks a finished Begin, so later UpTo calls continue the same
  // stream.
  if (files_) return PackStatus();
  if (!reader_.opened_) return Problem(PackProblem::kNotPacked);
  root_ = AddBackslash(FullPathName(folder_));
  if (!disk_.MakeFolders(root_)) return Problem(PackProblem::kExtractFailed, folder_, GetLastError());
  const uint64_t dataEnd = reader_.trailer_.payloadOffset + reader_.trailer_.payloadLength;
  // The data range runs to the payload's end, which excludes padding and trailer.
  data_ = std::make_unique<FileRangeSource>(reader_.file_.get(), reader_.dataOffset_, dataEnd - reader_.dataOffset_);
  files_ = std::make_unique<LzmaReader>(*data_);
  return PackStatus();
}

PackStatus PayloadUnpacking::UpTo(size_t end) {
  PackStatus status = Begin();
  if (!status.ok()) return status;
  const std::vector<PackedEntry>& entries = reader_.entries_;
  // end is clamped to the entry count. next_ advances only past entries that succeeded, so later
  // calls resume where the last one stopped.
  for (end = std::min(end, entries.size()); next_ < end; ++next_) {
    if (stop_ && *stop_) return Problem(PackProblem::kStopped);
    const PackedEntry& entry = entries[next_];
    const std::string target = root_ + reader_.relativePaths_[next_];
    // For a file, its parent folder is made.
    status = MakeFolder(entry.IsFolder() ? target : ExtractFilePath(target));
    if (!status.ok()) return status;
    if (entry.IsFolder()) continue;
    BoundedSource content(*files_, entry.size);
    StoppableSource stoppable(content, stop_);
    const DWORD error = disk_.CreateFileFrom(target, stoppable, entry.attributes, entry.writeTime);
    // A stop during the write is reported as kStopped, even though the write itself failed.
    if (stop_ && *stop_) return Problem(PackProblem::kStopped);
    if (content.failed())
      return files_->result() == LzmaResult::kReadFailed ? Problem(PackProblem::kReadFailed, std::string(), error)
                                                         : Problem(PackProblem::kDataDamaged, target);
    if (error != ERROR_SUCCESS) return Problem(PackProblem::kExtractFailed, target, error);
  }
  return PackStatus();
}

// A folder below the root, made when missing and checked once: one that is a link, or is reached
// through one, is refused. A folder made here, in a folder made or checked before, is new and no
// link; only one that was there is checked. A file is written as a new file, never through a
// link at its own name, so its folder's check is the file's too.
PackStatus PayloadUnpacking::MakeFolder(const std::string& folder) {
  const std::string path = AddBackslash(folder);
  // Keys in madeFolders_ end with a backslash, so a folder reached as a file's parent and as a
  // folder entry is found once.
  if (path == root_ || madeFolders_.count(path)) return PackStatus();
  const std::string name = WithoutTrailingBackslashes(path);
  const std::string parent = ExtractFilePath(name);
  // Only when the parent is known does a plain single MakeFolder count as made. Otherwise, or when
  // it fails, the link check and MakeFolders decide.
  const bool made = (parent == root_ || madeFolders_.count(parent)) && disk_.MakeFolder(name);
  if (!made) {
    if (disk_.IsLinkBelow(root_, path)) return Problem(PackProblem::kLinkInTheWay, path);
    if (!disk_.MakeFolders(path)) return Problem(PackProblem::kExtractFailed, path, GetLastError());
  }
  madeFolders_.insert(path);
  return PackStatus();
}

PackStatus PayloadUnpacking::Rest(const std::atomic<bool>* stop) {
  stop_ = stop;
  PackStatus status = UpTo(reader_.entries_.size());
  if (!status.ok()) return status;
  char extra;
  size_t got = 0;
  // After the last entry, the stream must give no further byte. Extra data means the table and the
  // data disagree.
  if (!files_->Read(&extra, 1, &got) || got != 0) return Problem(PackProblem::kDataDamaged);
  return PackStatus();
}

PackStatus PackedFileReader::ExtractFile(const std::string& path, std::string* content) {
  content->clear();
  uint64_t before = 0;
  size_t index = 0;
  // Folders have size 0, so before sums only file sizes. For example, files of 100 and 250 bytes
  // ahead of the wanted one give 350 bytes to skip.
  for (; index < entries_.size(); ++index) {
    if (entries_[index].path == path && !entries_[index].IsFolder()) break;
    before += entries_[index].size;
  }
  if (!opened_) return Problem(PackProblem::kNotPacked);
  if (index == entries_.size()) return Problem(PackProblem::kNotFound, path);
  FileRangeSource data(file_.get(), dataOffset_, trailer_.payloadOffset + trailer_.payloadLength - dataOffset_);
  // A fresh LzmaReader decompresses from the data's start on every call.
  LzmaReader files(data);
  BoundedSource skipped(files, before);
  std::vector<char> buffer(kBufferSize);
  // got starts at 1 only to enter the loop, which ends when BoundedSource returns 0 at its bound.
  for (size_t got = 1; got > 0;) {
    if (!skipped.Read(buffer.data(), buffer.size(), &got)) return Problem(PackProblem::kDataDamaged, path);
  }
  BoundedSource wanted(files, entries_[index].size);
  StringSink out;
  for (size_t got = 1; got > 0;) {
    if (!wanted.Read(buffer.data(), buffer.size(), &got)) return Problem(PackProblem::kDataDamaged, path);
    out.Write(buffer.data(), got);
  }
  *content = std::move(out.text);
  return PackStatus();
}
