/*
 * Implements String by handing storage, indexing, single-character search and comparison to its
 * Buffer and adding text-level behaviour on top. Substring search and Replace both scan raw bytes
 * with FindBytes, and Replace assembles its result in a TextBuilder so the new text is copied
 * once. Conversions to C strings allocate with calloc and must be freed with ReleaseCharPointer,
 * since the block is not a Buffer.
 */
#include "foundation/String.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "foundation/ByteSearch.h"
#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"

namespace kw {

String::String(const char* text) : buffer_(text) {}

String::String(char c) : buffer_(c) {}

String::String(const char* bytes, unsigned count) : buffer_(bytes, count) {}

String& String::Set(const char* text) {
  buffer_ = Buffer(text);
  return *this;
}

String& String::Set(const String& text) {
  buffer_ = text.buffer_;
  return *this;
}

char* String::GetCharPointer() const {
  const unsigned length = buffer_.Length();
  // calloc zero-fills the extra byte, so the copy is terminated without a separate write; an
  // embedded zero byte ends it early for C readers.
  char* copy = static_cast<char*>(std::calloc(length + 1, 1));
  if (copy == nullptr) throw MemoryException(2);
  if (length > 0) std::memcpy(copy, buffer_.Data(), length);
  return copy;
}

void String::ReleaseCharPointer(char* pointer) { std::free(pointer); }

String& String::Append(char c) {
  const auto byte = static_cast<unsigned char>(c);
  buffer_.Append(&byte, 1);
  return *this;
}

String& String::Append(const String& text) {
  buffer_.Append(text.buffer_);
  return *this;
}

String String::operator+(const String& text) const { return String(buffer_ + text.buffer_); }

char& String::At(unsigned position) {
  if (position > static_cast<unsigned>(Length())) {
    throw IndexOutOfBoundsException(String("Position outside string range"));
  }
  return reinterpret_cast<char&>(buffer_.At(position));
}

const char& String::At(unsigned position) const { return const_cast<String*>(this)->At(position); }

String String::SubString(unsigned start, unsigned end) const {
  return String(buffer_.SubBuffer(start, end));
}

unsigned String::Find(char c, unsigned start, SEARCH_DIRECTION direction) const {
  return buffer_.Find(c, start, direction);
}

unsigned String::Find(const String& sub, unsigned start) const {
  const unsigned length = buffer_.Length();
  if (start > length) throw IndexOutOfBoundsException(String("Startposition exceeds String size"));
  if (length == 0) throw ItemNotFoundException(String("String is empty."));
  // The empty-sub check comes after the empty-text check, so an empty sub in an empty text still
  // fails.
  if (sub.buffer_.Length() == 0) return 0;
  const unsigned char* hit =
      FindBytes(buffer_.Data() + start, length - start, sub.buffer_.Data(), sub.buffer_.Length());
  if (hit == nullptr) {
    throw ItemNotFoundException(String("SubString \"") + sub + String("\" not found."));
  }
  // FindBytes searched from start, so the offset is measured from the beginning of the whole text,
  // not from start.
  return static_cast<unsigned>(hit - buffer_.Data());
}

unsigned String::FindAnyOf(const String& chars, unsigned start, SEARCH_DIRECTION direction) const {
  return buffer_.FindAnyOf(chars.buffer_, start, direction);
}

bool String::Contains(const String& sub) const { return buffer_.Contains(sub.buffer_); }

bool String::Contains(char c) const { return buffer_.Contains(c); }

String& String::ToUpper() {
  unsigned char* data = buffer_.Data();
  // toupper gets an unsigned char value, which keeps bytes above 127 in its valid input range.
  for (unsigned i = 0; i < buffer_.Length(); ++i) data[i] = static_cast<unsigned char>(std::toupper(data[i]));
  return *this;
}

String& String::ToLower() {
  unsigned char* data = buffer_.Data();
  for (unsigned i = 0; i < buffer_.Length(); ++i) data[i] = static_cast<unsigned char>(std::tolower(data[i]));
  return *this;
}

// Replaces occurrences from left to right, never re-scanning inserted text;
// with all false only the first. An empty pattern leaves the text unchanged.
String String::Replace(const String& what, const String& with, bool all) const {
  const unsigned length = buffer_.Length();
  const unsigned patternLength = what.buffer_.Length();
  if (patternLength == 0 || length == 0) return *this;
  const unsigned char* data = buffer_.Data();
  TextBuilder result(length);
  unsigned position = 0;
  while (position < length) {
    const unsigned char* hit =
        FindBytes(data + position, length - position, what.buffer_.Data(), patternLength);
    if (hit == nullptr) break;
    const auto index = static_cast<unsigned>(hit - data);
    // Example: replacing "ab" with "X" in "cabab" with all adds "c" and "X" for the hit at 1 and
    // moves to 3, then adds "X" for the hit at 3 and moves to 5; the tail added after the loop is
    // empty, giving "cXX".
    result.Add(data + position, index - position).Add(with);
    position = index + patternLength;
    if (!all) break;
  }
  result.Add(data + position, length - position);
  return result.ToString();
}

bool String::operator==(const char* other) const {
  // A null pointer compares like an empty text, so it equals an empty String.
  const size_t length = other == nullptr ? 0 : std::strlen(other);
  return length == buffer_.Length() && (length == 0 || std::memcmp(buffer_.Data(), other, length) == 0);
}

}  // namespace kw
