#pragma once

// The text type of the whole library: single-byte text with value semantics,
// held in one Buffer. Embedded zero bytes are kept, but are lost at any
// conversion through a zero-terminated byte string.
//
// Ordering is a byte comparison in which a proper prefix is the greater text:
// "abc" < "ab", "" < "a".

#include "foundation/Buffer.h"

namespace kw {

class String : public Object {
 public:
  String() = default;
  String(const char* text);  // NOLINT: implicit like a text literal
  explicit String(char c);
  String(const char* bytes, unsigned count);
  // Takes the bytes as they are, zero bytes included (unlike the Buffer's
  // conversion to String, which ends the text at the first zero byte).
  explicit String(const Buffer& bytes) : buffer_(bytes) {}
  explicit String(Buffer&& bytes) : buffer_(static_cast<Buffer&&>(bytes)) {}
  String(const String& other) = default;
  String(String&& other) noexcept = default;
  ~String() override = default;

  String& operator=(const String& other) = default;
  String& operator=(String&& other) noexcept = default;
  String& operator=(const char* text) { return Set(text); }
  String* Clone() const override { return new String(*this); }

  String& Set(const char* text);
  String& Set(const String& text);

  int Length() const { return static_cast<int>(buffer_.Length()); }
  bool NotEmpty() const { return buffer_.NotEmpty(); }
  // A new zero-terminated copy; give it back with ReleaseCharPointer.
  char* GetCharPointer() const;
  static void ReleaseCharPointer(char* pointer);
  Buffer& GetBuffer(bool = false) { return buffer_; }
  const Buffer& GetBuffer(bool = false) const { return buffer_; }
  operator Buffer() const { return buffer_; }
  // Raw view of the characters (not terminated; null when empty).
  const char* Data() const { return reinterpret_cast<const char*>(buffer_.Data()); }

  String& Append(char c);
  String& Append(const String& text);
  String& operator+=(const String& text) { return Append(text); }
  String operator+(const String& text) const;

  // Fails with IndexOutOfBoundsException outside the text: "Position outside
  // string range" beyond Length(), the Buffer's message at Length().
  char& At(unsigned position);
  const char& At(unsigned position) const;
  char& operator[](unsigned position) { return At(position); }
  const char& operator[](unsigned position) const { return At(position); }

  // Characters [start, end); fails as Buffer::SubBuffer.
  String SubString(unsigned start, unsigned end) const;

  // Searches fail with ItemNotFoundException when nothing is found.
  unsigned Find(char c, unsigned start, SEARCH_DIRECTION direction = SEARCH_FORWARD) const;
  // The first occurrence at or after start; 0 for an empty sub. Fails with
  // IndexOutOfBoundsException when start > Length() and with
  // ItemNotFoundException on an empty text.
  unsigned Find(const String& sub, unsigned start = 0) const;
  unsigned FindAnyOf(const String& chars, unsigned start,
                     SEARCH_DIRECTION direction = SEARCH_FORWARD) const;
  bool Contains(const String& sub) const;
  bool Contains(char c) const;

  // Change the case in place with the C library's toupper/tolower.
  String& ToUpper();
  String& ToLower();

  // A copy with what replaced by with: every occurrence from left to right
  // when all (inserted text is not searched again), else the first one.
  // Never fails: no occurrence or an empty what gives the text unchanged.
  // (serialization/StringSerialization.h replaces with an attribute list.)
  String Replace(const String& what, const String& with, bool all) const;

  bool operator==(const String& other) const { return buffer_ == other.buffer_; }
  bool operator==(const char* other) const;
  bool operator!=(const String& other) const { return !(*this == other); }
  bool operator!=(const char* other) const { return !(*this == other); }
  bool operator<(const String& other) const { return buffer_ < other.buffer_; }
  bool operator>(const String& other) const { return buffer_ > other.buffer_; }

 private:
  Buffer buffer_;
};

}  // namespace kw
