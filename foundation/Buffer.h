#pragma once

// An owned run of bytes with an exact length and no terminator; the working
// part of all text handling. There is no spare capacity: every change of
// length allocates a block of exactly the new size. Code that builds long
// texts piece by piece uses TextBuilder and makes the Buffer once.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/Object.h"

namespace kw {

class Integer;
class String;

// Used directly as the step of a scan.
enum SEARCH_DIRECTION { SEARCH_BACKWARD = -1, SEARCH_FORWARD = 1 };

class Buffer : public Object {
 public:
  Buffer() = default;
  // n uninitialised bytes; n of 0 fails with MemoryException.
  explicit Buffer(unsigned n);
  explicit Buffer(const Integer& n);
  explicit Buffer(char c);
  // The bytes up to, not including, the terminator.
  Buffer(const char* text);  // NOLINT: implicit like a text literal
  Buffer(const void* bytes, unsigned count);
  Buffer(const Buffer& other);
  Buffer(Buffer&& other) noexcept;
  ~Buffer() override;

  Buffer& operator=(const Buffer& other);
  Buffer& operator=(Buffer&& other) noexcept;
  Buffer* Clone() const override { return new Buffer(*this); }

  void Append(const unsigned char* bytes, unsigned count);
  void Append(const Buffer& other);
  void AppendTerminator();
  Buffer& operator+=(const Buffer& other);
  Buffer operator+(const Buffer& other) const;

  unsigned Length() const { return size_; }
  bool NotEmpty() const { return size_ > 0; }
  unsigned LastIndex() const { return size_ == 0 ? 0 : size_ - 1; }
  unsigned char* Data() { return data_; }
  const unsigned char* Data() const { return data_; }

  // Fails with IndexOutOfBoundsException beyond the last index.
  unsigned char& At(unsigned index);
  const unsigned char& At(unsigned index) const;
  unsigned char& operator[](unsigned index) { return At(index); }
  const unsigned char& operator[](unsigned index) const { return At(index); }

  // Bytes [start, end).
  Buffer SubBuffer(unsigned start, unsigned end) const;

  bool Contains(const Buffer& sub) const;
  bool Contains(char c) const;
  unsigned Find(char c, unsigned start, SEARCH_DIRECTION direction) const;
  unsigned Find(const Buffer& sub, unsigned start) const;
  unsigned FindAnyOf(const Buffer& chars, unsigned start, SEARCH_DIRECTION direction) const;
  unsigned FindNotOf(const Buffer& chars, unsigned start, SEARCH_DIRECTION direction) const;

  // Equal sizes and bytes. Inline: comparisons are on every hot path.
  bool operator==(const Buffer& other) const {
    return size_ == other.size_ && (size_ == 0 || std::memcmp(data_, other.data_, size_) == 0);
  }
  bool operator!=(const Buffer& other) const { return !(*this == other); }
  // Ordering compares unsigned bytes; an empty text sorts first, and when one
  // text is a proper prefix of the other the longer one is the lesser
  // ("abc" < "ab"). operator> is the mirror image.
  bool operator<(const Buffer& other) const {
    if (other.size_ == 0) return false;
    if (size_ == 0) return true;
    const int order = std::memcmp(data_, other.data_, size_ < other.size_ ? size_ : other.size_);
    return order != 0 ? order < 0 : size_ > other.size_;
  }
  bool operator>(const Buffer& other) const {
    if (size_ == 0) return false;
    if (other.size_ == 0) return true;
    const int order = std::memcmp(data_, other.data_, size_ < other.size_ ? size_ : other.size_);
    return order != 0 ? order > 0 : size_ < other.size_;
  }

  // The bytes read as a zero-terminated text (ends at the first zero byte).
  String ToString() const;
  operator String() const;

  // Takes over a block allocated with new unsigned char[size] (size > 0).
  static Buffer Adopt(unsigned char* data, unsigned size);

 private:
  unsigned char* data_ = nullptr;
  uint32_t size_ = 0;
};

}  // namespace kw
