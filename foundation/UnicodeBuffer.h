#pragma once

// UTF-16 text held in a Buffer: two bytes per character, little-endian, no
// terminator. Converts to and from single-byte text of the ANSI code page.
//
//   UnicodeBuffer wide(String("abc"));   // 6 bytes
//   String back = wide;                  // "abc"

#include "foundation/Buffer.h"
#include "foundation/String.h"
#include "foundation/OleAutomation.h"

namespace kw {

class UnicodeBuffer : public Buffer {
 public:
  UnicodeBuffer() = default;
  // The units of a zero-terminated wide string, without the terminator
  // (empty for null).
  explicit UnicodeBuffer(const OLECHAR* text);
  // Single-byte text converted to UTF-16. Fails with EncodingException
  // "Cannot convert a buffer to unicode.".
  explicit UnicodeBuffer(const Buffer& bytes);
  explicit UnicodeBuffer(const String& text) : UnicodeBuffer(text.GetBuffer()) {}
  explicit UnicodeBuffer(const char* text) : UnicodeBuffer(Buffer(text)) {}
  UnicodeBuffer(const UnicodeBuffer& other) = default;
  UnicodeBuffer(UnicodeBuffer&& other) noexcept = default;
  ~UnicodeBuffer() override = default;

  UnicodeBuffer& operator=(const UnicodeBuffer& other) = default;
  UnicodeBuffer& operator=(UnicodeBuffer&& other) noexcept = default;
  UnicodeBuffer* Clone() const override { return new UnicodeBuffer(*this); }

  // Whole units held (a stray odd byte is not a unit).
  unsigned UnitCount() const { return Length() / sizeof(OLECHAR); }
  // The unit at index; IndexOutOfBoundsException beyond the last unit.
  OLECHAR UnitAt(unsigned index) const;

  // The text converted to the ANSI code page, ending at the first zero
  // character. Fails with EncodingException "Cannot convert a unicode buffer
  // to an ACP String." for a character outside the code page.
  String ToString() const;
  operator String() const { return ToString(); }
};

}  // namespace kw
