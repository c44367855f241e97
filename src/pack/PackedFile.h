#pragma once
// Writing and reading a packed download (layout in PackLayout.h): the program followed by the
// whole medium, compressed, with a SHA-256 over it.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Disk.h"
#include "Lzma.h"
#include "PackLayout.h"
#include "UniqueHandle.h"
#include "VersionResource.h"

enum class PackProblem {
  kNone,
  kCannotOpen,      // the file is not there or cannot be opened
  kReadFailed,      // reading failed part-way
  kWriteFailed,     // writing failed (detail: the file, error: the system's code)
  kNotPacked,       // no payload at all: a plain program or another file
  kCutOff,          // a payload begins, but the file ends before its trailer
  kTrailerDamaged,  // the trailer's own check fails, or it contradicts the file
  kLaterVersion,    // a later version of the program wrote it
  kPayloadChanged,  // the payload's SHA-256 differs from the trailer's
  kTableDamaged,    // the hash holds, but the file table does not make sense
  kUnsafePath,      // a path of the payload could leave the target folder (detail: the path)
  kDataDamaged,     // the compressed data does not give the files the table lists
  kMediumUnreadable,  // packing: a file or folder of the medium cannot be listed or read (detail)
  kMediumNameRefused,  // packing: a name the reader would refuse (detail: the name)
  kExtractFailed,   // a file or folder could not be made (detail: the path, error: the code)
  kLinkInTheWay,    // a junction or symbolic link below the target folder (detail: the path)
  kNotFound,        // ExtractFile: the payload holds no such file
  kStopped,         // the unpacking was asked to stop before it was done
};

struct PackStatus {
  PackProblem problem = PackProblem::kNone;
  std::string detail;
  DWORD error = ERROR_SUCCESS;
  bool ok() const { return problem == PackProblem::kNone; }
};

// What went wrong, in a sentence for the user, the detail and the system's text included.
std::string PackStatusText(const PackStatus& status);

// One entry to pack and, for a file, where its bytes are read from.
struct PackSource {
  PackedEntry entry;
  std::wstring sourcePath;
};

// The medium below folder: every folder and file, a folder before what it holds, names as the
// system lists them (wide, so none is replaced by a look-alike). Folders that are junctions or
// symbolic links are listed as folders but not entered.
PackStatus ListMedium(const std::string& folder, std::vector<PackSource>* sources);

struct PackOptions {
  LzmaSettings compression;
  // Written into the copied program as its version resource, before the payload is appended.
  std::optional<PackedVersionInfo> version;
};

// Writes out: the stub's bytes (without its own signature, or its own payload when it is a
// packed file), then the payload of sources, then the trailer. A failed write leaves no file.
PackStatus WritePackedFile(const std::string& stubPath, const std::vector<PackSource>& sources,
                           const std::string& outPath, const PackOptions& options = {});

// The program of a packed download without its payload, as the packer took it (without its own
// signature too); a plain program gives itself, unsigned. Written as a new file through disk,
// never over one that is there, with the attributes and last-write time given.
PackStatus WriteProgramWithoutPayload(const std::string& packedPath, Disk& disk, const std::string& outPath,
                                      DWORD attributes, const FILETIME& writeTime);

// ListMedium and WritePackedFile; a name that unpacking would refuse (SafeRelativePath) is
// refused before anything is written.
PackStatus PackMedium(const std::string& stubPath, const std::string& mediumFolder, const std::string& outPath,
                      const PackOptions& options = {});

class PayloadUnpacking;

// A packed file, opened and checked: the trailer (before any signature), then the payload's
// SHA-256, then the file table and every path in it. The file stays open and cannot be written
// while the reader lives.
class PackedFileReader {
 public:
  PackStatus Open(const std::string& path);
  const std::vector<PackedEntry>& entries() const { return entries_; }
  // entries()' paths as they are written below a folder.
  const std::vector<std::string>& relativePaths() const { return relativePaths_; }
  uint64_t payloadOffset() const { return trailer_.payloadOffset; }
  uint64_t payloadLength() const { return trailer_.payloadLength; }

  // Every folder and file below folder, through disk; the folder is made when missing. A file
  // that is already there is not replaced (ERROR_FILE_EXISTS). Nothing is written through a
  // junction or symbolic link below folder.
  PackStatus ExtractAll(Disk& disk, const std::string& folder);
  // The bytes of one file, named as in entries().
  PackStatus ExtractFile(const std::string& path, std::string* content);
  // The same as ExtractAll, in steps the caller takes (PayloadUnpacking); the reader must stay
  // open while it lives.
  std::unique_ptr<PayloadUnpacking> Unpacking(Disk& disk, const std::string& folder);

 private:
  friend class PayloadUnpacking;
  PackStatus FindTrailer(uint64_t fileSize);
  // Whether the file's part up to end holds nothing behind the program's own headers and sections.
  bool EndsWithItsImage(uint64_t end);
  PackStatus FindCutOffPayload(uint64_t searchEnd);
  PackStatus CheckPayloadHash();
  PackStatus ReadTable();
  bool ReadAt(uint64_t offset, size_t size, std::string* bytes);

  UniqueFile file_;
  bool opened_ = false;
  PeSignature pe_;
  PackTrailer trailer_;
  PayloadHead head_;
  uint64_t dataOffset_ = 0;
  std::vector<PackedEntry> entries_;
  std::vector<std::string> relativePaths_;  // entries_' paths as written below a folder
};

// A packed file's entries written below a folder in the order they were packed, in steps: the
// ones needed at once first, the rest later, on another thread if need be (one at a time). The
// folder is made when missing; a file that is there is not replaced (ERROR_FILE_EXISTS);
// nothing is written through a junction or symbolic link below the folder.
class PayloadUnpacking {
 public:
  PayloadUnpacking(PackedFileReader& reader, Disk& disk, const std::string& folder);
  ~PayloadUnpacking();
  PayloadUnpacking(const PayloadUnpacking&) = delete;
  PayloadUnpacking& operator=(const PayloadUnpacking&) = delete;

  // The entries before end (an index into entries()) that earlier steps did not write.
  PackStatus UpTo(size_t end);
  // Every entry left, then the check that the data ends with the last file. stop is asked between
  // files and while one is written: once it is set, the step ends with kStopped, the file it was
  // writing deleted.
  PackStatus Rest(const std::atomic<bool>* stop = nullptr);

 private:
  PackStatus Begin();
  PackStatus MakeFolder(const std::string& folder);

  PackedFileReader& reader_;
  Disk& disk_;
  std::string folder_;
  std::string root_;
  const std::atomic<bool>* stop_ = nullptr;
  std::unique_ptr<ByteSource> data_;
  std::unique_ptr<LzmaReader> files_;
  size_t next_ = 0;
  std::set<std::string> madeFolders_;  // checked and there: their files need no second look
};
