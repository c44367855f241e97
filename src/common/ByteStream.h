#pragma once
// Bytes passed along in pieces, so that a large file goes through a fixed buffer instead of
// being held whole: what the packed download's compression, hashing and extraction read and write.

#include <cstddef>

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to size bytes into buffer; *got is 0 only at the end. False when reading failed.
  virtual bool Read(void* buffer, size_t size, size_t* got) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // All size bytes, or false.
  virtual bool Write(const void* data, size_t size) = 0;
};

#include <algorithm>
#include <cstring>
#include <string>

// The bytes of a string, read from the start; the string must outlive the source.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(const std::string& data) : data_(data) {}
  bool Read(void* buffer, size_t size, size_t* got) override {
    *got = std::min(size, data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, *got);
    pos_ += *got;
    return true;
  }

 private:
  const std::string& data_;
  size_t pos_ = 0;
};

// Collects what is written in a string.
class StringSink : public ByteSink {
 public:
  bool Write(const void* data, size_t size) override {
    text.append(static_cast<const char*>(data), size);
    return true;
  }
  std::string text;
};
