/*
 * Implements Buffer as an owned block of exactly size_ bytes, where an empty Buffer holds a null
 * block. Construction and copying go through CopyBlock. Append and operator+ build a new block of
 * the combined size, checked by CombinedSize, and then swap it in. The searches return absolute
 * byte indexes or throw ItemNotFoundException. FindAnyOf and FindNotOf share ScanForSet, which
 * differs between them only in whether a byte must be in the set or outside it.
 */
#include "foundation/Buffer.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "foundation/ByteSearch.h"
#include "foundation/Exception.h"
#include "foundation/String.h"

namespace kw {
namespace {

// Sizes are 32-bit: a length that would not fit is an allocation failure.
unsigned CombinedSize(unsigned first, unsigned second) {
  // The test is written as a subtraction so that it cannot itself overflow. For example, first
  // 4294967290 and second 10 throws instead of wrapping to 4.
  if (second > UINT32_MAX - first) throw MemoryException(2);
  return first + second;
}

unsigned char* CopyBlock(const void* bytes, unsigned count) {
  // Zero bytes give a null block, so an empty Buffer never owns memory, and bytes may then be
  // null.
  if (count == 0) return nullptr;
  auto* block = new unsigned char[count];
  std::memcpy(block, bytes, count);
  return block;
}

String QuotedText(const char* opening, const Buffer& text, const char* closing) {
  String message(opening);
  message += text.ToString();
  message += String(closing);
  return message;
}

// Index of the first byte at or after start that equals one of (or, with
// wanted false, none of) chars, stepping by direction; -1 when none.
long ScanForSet(const Buffer& text, const Buffer& chars, unsigned start,
                SEARCH_DIRECTION direction, bool wanted) {
  // A membership table indexed by byte value; duplicate characters in chars just set the same
  // entry again.
  bool member[256] = {};
  for (unsigned i = 0; i < chars.Length(); ++i) member[chars.Data()[i]] = true;
  const unsigned char* data = text.Data();
  // i is long, so stepping backward from 0 gives -1 and ends the loop, and a start at or past
  // Length ends it at once. For example, "abc" with chars "b", start 2 and backward tests 'c' and
  // then returns 1.
  for (long i = start; i >= 0 && i < static_cast<long>(text.Length()); i += direction) {
    if (member[data[i]] == wanted) return i;
  }
  return -1;
}

}  // namespace

Buffer::Buffer(unsigned n) {
  if (n == 0) throw MemoryException(String("Cannot allocate a buffer of zero length."));
  data_ = new unsigned char[n];
  size_ = n;
}

Buffer::Buffer(char c) : data_(CopyBlock(&c, 1)), size_(1) {}

Buffer::Buffer(const char* text) {
  // A null text counts as empty and gives the null block.
  const unsigned count = text == nullptr ? 0 : static_cast<unsigned>(std::strlen(text));
  data_ = CopyBlock(text, count);
  size_ = count;
}

Buffer::Buffer(const void* bytes, unsigned count)
    : data_(CopyBlock(bytes, count)), size_(count) {}

Buffer::Buffer(const Buffer& other)
    : data_(CopyBlock(other.data_, other.size_)), size_(other.size_) {}

Buffer::Buffer(Buffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

Buffer::~Buffer() { delete[] data_; }

Buffer& Buffer::operator=(const Buffer& other) {
  if (this == &other) return *this;
  // The copy is made before the old block is freed, so a failing allocation leaves this buffer
  // unchanged.
  unsigned char* copy = CopyBlock(other.data_, other.size_);
  delete[] data_;
  data_ = copy;
  size_ = other.size_;
  return *this;
}

Buffer& Buffer::operator=(Buffer&& other) noexcept {
  // Without this check a self-move would free the block and then take the freed pointer.
  if (this == &other) return *this;
  delete[] data_;
  data_ = std::exchange(other.data_, nullptr);
  size_ = std::exchange(other.size_, 0);
  return *this;
}

Buffer Buffer::Adopt(unsigned char* data, unsigned size) {
  Buffer result;
  // A zero size frees the given block and keeps data_ null, so an empty Buffer still owns nothing.
  result.data_ = size == 0 ? nullptr : data;
  if (size == 0) delete[] data;
  result.size_ = size;
  return result;
}

void Buffer::Append(const unsigned char* bytes, unsigned count) {
  if (count == 0) return;
  const unsigned size = CombinedSize(size_, count);
  auto* block = new unsigned char[size];
  // Skipped when this buffer is empty, because data_ is then null.
  if (size_ > 0) std::memcpy(block, data_, size_);
  std::memcpy(block + size_, bytes, count);
  delete[] data_;
  data_ = block;
  size_ = size;
}

void Buffer::Append(const Buffer& other) {
  // Copy first when appending to itself: the old block is freed below.
  if (&other == this) {
    const Buffer copy(other);
    Append(copy.data_, copy.size_);
    return;
  }
  Append(other.data_, other.size_);
}

void Buffer::AppendTerminator() {
  const unsigned char zero = 0;
  Append(&zero, 1);
}

Buffer& Buffer::operator+=(const Buffer& other) {
  Append(other);
  return *this;
}

Buffer Buffer::operator+(const Buffer& other) const {
  const unsigned size = CombinedSize(size_, other.size_);
  // Two empty operands give the plain empty Buffer rather than a zero-length new[].
  if (size == 0) return Buffer();
  auto* block = new unsigned char[size];
  if (size_ > 0) std::memcpy(block, data_, size_);
  if (other.size_ > 0) std::memcpy(block + size_, other.data_, other.size_);
  // Adopt takes the freshly built block without copying it a second time.
  return Adopt(block, size);
}

unsigned char& Buffer::At(unsigned index) {
  if (index >= size_) {
    throw IndexOutOfBoundsException(
        String("Cannot get a character that exceeds the string size."));
  }
  return data_[index];
}

const unsigned char& Buffer::At(unsigned index) const {
  // Reuses the bounds check of the non-const At; the result is only handed out as const.
  return const_cast<Buffer*>(this)->At(index);
}

Buffer Buffer::SubBuffer(unsigned start, unsigned end) const {
  // The unsigned difference read as int turns an end below start negative. For example, start 5
  // and end 3 gives -2.
  if (static_cast<int>(end - start) < 0) {
    throw IndexOutOfBoundsException(String("Cannot allocate a negative length string."));
  }
  // An empty range returns before end is compared with size_.
  if (end == start) return Buffer();
  if (end > size_) {
    throw IndexOutOfBoundsException(
        String("The SubString specified exceeds the length of the original string."));
  }
  return Buffer(data_ + start, end - start);
}

bool Buffer::Contains(const Buffer& sub) const {
  // An empty sub counts as absent here, while Find(sub, start) returns 0 for it.
  if (sub.size_ == 0 || size_ == 0) return false;
  return FindBytes(data_, size_, sub.data_, sub.size_) != nullptr;
}

bool Buffer::Contains(char c) const {
  return size_ > 0 && std::memchr(data_, static_cast<unsigned char>(c), size_) != nullptr;
}

unsigned Buffer::Find(char c, unsigned start, SEARCH_DIRECTION direction) const {
  const auto wanted = static_cast<unsigned char>(c);
  if (start < size_) {
    // Forward searches from start to the end. Backward runs memrchr over bytes 0..start, giving
    // the last hit at or before start; for example, "abca", 'a', start 2 searches "abc" and
    // returns 0.
    const void* hit = direction == SEARCH_FORWARD
                          ? std::memchr(data_ + start, wanted, size_ - start)
                          : memrchr(data_, wanted, start + 1);
    if (hit != nullptr) return static_cast<unsigned>(static_cast<const unsigned char*>(hit) - data_);
  }
  // Reached both on a miss and when start lies outside the buffer.
  String message("Character \"");
  message.Append(c);
  message += String("\" not present.");
  throw ItemNotFoundException(message);
}

unsigned Buffer::Find(const Buffer& sub, unsigned start) const {
  if (start > size_ - 1) {
    throw IndexOutOfBoundsException(String("Startposition exceeds buffersize"));
  }
  // An empty sub is found at 0 whatever start is.
  if (sub.size_ == 0) return 0;
  if (start < size_) {
    // The search starts at data_ + start, but the hit is measured from data_. For example,
    // "abcabc", "bc", start 2 searches "cabc" and returns 4.
    const unsigned char* hit = FindBytes(data_ + start, size_ - start, sub.data_, sub.size_);
    if (hit != nullptr) return static_cast<unsigned>(hit - data_);
  }
  throw ItemNotFoundException(QuotedText("SubBuffer \"", sub, "\" not found."));
}

unsigned Buffer::FindAnyOf(const Buffer& chars, unsigned start, SEARCH_DIRECTION direction) const {
  const long hit = ScanForSet(*this, chars, start, direction, true);
  if (hit < 0) {
    throw ItemNotFoundException(
        QuotedText("Unable to locate character(s) \"", chars, "\" in the string."));
  }
  return static_cast<unsigned>(hit);
}

unsigned Buffer::FindNotOf(const Buffer& chars, unsigned start, SEARCH_DIRECTION direction) const {
  const long hit = ScanForSet(*this, chars, start, direction, false);
  if (hit < 0) {
    throw ItemNotFoundException(
        QuotedText("Unable to locate character(s) \"", chars, "\" in the string."));
  }
  return static_cast<unsigned>(hit);
}

String Buffer::ToString() const {
  if (size_ == 0) return String();
  // Text ends at the first zero byte, so "ab\0c" gives "ab".
  const void* zero = std::memchr(data_, 0, size_);
  const unsigned length =
      zero == nullptr ? size_ : static_cast<unsigned>(static_cast<const unsigned char*>(zero) - data_);
  return String(reinterpret_cast<const char*>(data_), length);
}

Buffer::operator String() const { return ToString(); }

}  // namespace kw
