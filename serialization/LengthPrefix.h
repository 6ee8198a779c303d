#pragma once

// The length-prefixed value form shared by the "SERIALIZE" parser and
// SerializedObject: the decimal length of the value (no sign, no padding),
// a separator ("-"), then the value itself: "5-hello".
//
// Writing goes straight into a block measured beforehand; reading works on
// views of the text, so walking a text of many values never copies what
// remains.

#include <cstddef>
#include <string_view>

namespace kw {

// Number of decimal digits of n.
size_t DecimalDigits(size_t n);
// Writes the decimal digits of n at out and returns the end.
char* WriteDecimal(char* out, size_t n);

// Length of the prefixed form of a value of valueLength characters.
inline size_t LengthPrefixedSize(size_t valueLength, size_t separatorLength) {
  return DecimalDigits(valueLength) + separatorLength + valueLength;
}
// Writes the prefixed form of value at out (room for LengthPrefixedSize
// characters) and returns the end.
char* WriteLengthPrefixed(char* out, std::string_view value, std::string_view separator);

// Takes the first prefixed value off the front of text and returns it; text
// becomes what follows it. Failures (text unchanged):
// - empty text: ItemNotFoundException "String is empty.";
// - no separator: ItemNotFoundException "SubString \"-\" not found.";
// - a length that is not a decimal number: ParsingException;
// - a length beyond the text: IndexOutOfBoundsException
//   "The SubString specified exceeds the length of the original string.".
std::string_view TakeLengthPrefixed(std::string_view& text, std::string_view separator);

// Throws ItemNotFoundException "SubString \"sub\" not found.", the failure
// of a text search without a match.
[[noreturn]] void ThrowSubStringNotFound(std::string_view sub);

}  // namespace kw
