/*
 * Stores UTF-16 units as the raw bytes of a Buffer and converts them to and from ANSI code page
 * text with the Windows conversion calls. Widening sizes its result at one unit per input byte,
 * while narrowing first asks the system how many bytes it needs and then converts into exactly
 * that many.
 */
#include "foundation/UnicodeBuffer.h"

#include <bit>
#include <climits>
#include <cstring>
#include <utility>

#include "foundation/Exception.h"
#include "foundation/CodePage.h"

namespace kw {
namespace {

// Units are stored in the host's byte order, which must be the little-endian one.
static_assert(std::endian::native == std::endian::little, "UnicodeBuffer needs a little-endian host");

EncodingException CannotWiden() {
  return EncodingException(String("Cannot convert a buffer to unicode."));
}

EncodingException CannotNarrow() {
  return EncodingException(String("Cannot convert a unicode buffer to an ACP String."));
}

}  // namespace

UnicodeBuffer::UnicodeBuffer(const OLECHAR* text)
    : Buffer(text, static_cast<unsigned>(lstrlenW(text)) * sizeof(OLECHAR)) {}

UnicodeBuffer::UnicodeBuffer(const Buffer& bytes) {
  const unsigned length = bytes.Length();
  if (length == 0) return;
  // The conversion call takes an int count, and capping at INT_MAX also keeps length * 2 within
  // unsigned: "abc" gives count 3 and a 6-byte buffer.
  if (length > INT_MAX) throw CannotWiden();
  Buffer units(length * static_cast<unsigned>(sizeof(OLECHAR)));
  const auto count = static_cast<int>(length);
  if (MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes.Data()), count,
                          reinterpret_cast<OLECHAR*>(units.Data()), count) == 0) {
    throw CannotWiden();
  }
  // The converted units replace this buffer's empty contents only once the conversion has
  // succeeded.
  Buffer::operator=(std::move(units));
}

OLECHAR UnicodeBuffer::UnitAt(unsigned index) const {
  if (index >= UnitCount()) {
    throw IndexOutOfBoundsException(
        String("Cannot get a character that exceeds the string size."));
  }
  OLECHAR unit = 0;
  // memcpy reads the two bytes without relying on Data() being aligned for OLECHAR.
  std::memcpy(&unit, Data() + index * sizeof(OLECHAR), sizeof(OLECHAR));
  return unit;
}

String UnicodeBuffer::ToString() const {
  const auto count = static_cast<int>(UnitCount());  // at most INT_MAX for a 32-bit size
  if (count == 0) return String();
  const auto* units = reinterpret_cast<const OLECHAR*>(Data());
  // This first call has no output buffer and returns the byte count the conversion needs.
  const int needed = WideCharToMultiByte(CP_ACP, 0, units, count, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) throw CannotNarrow();
  Buffer converted(static_cast<unsigned>(needed));
  if (WideCharToMultiByte(CP_ACP, 0, units, count, reinterpret_cast<char*>(converted.Data()),
                          needed, nullptr, nullptr) != needed) {
    throw CannotNarrow();
  }
  return converted.ToString();
}

}  // namespace kw
