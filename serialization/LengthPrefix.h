#pragma once

// The length-prefixed value form shared by the "SERIALIZE" parser and
// SerializedObject: the decimal length of the value (no sign, no padding),
// a separator ("-"), then the value itself: "5-hello".
//
// Reading works on views of the text, so walking a text of many values never
// copies what remains.

#include <cstddef>
#include <string_view>

namespace kw {

// Writes the decimal digits of n to digits (room for 20) and returns their count.
size_t FormatDecimal(size_t n, char* digits);

// Length of the prefixed form of a value of valueLength characters.
size_t LengthPrefixedSize(size_t valueLength, size_t separatorLength);

// Takes the first prefixed value off the front of text and returns it; text
// becomes what follows it. Failures (text unchanged):
// - empty text: ItemNotFoundException "String is empty.";
// - no separator: ItemNotFoundException "SubString \"-\" not found.";
// - a length that is not a decimal number: ParsingException;
// - a length beyond the text: IndexOutOfBoundsException
//   "The SubString specified exceeds the length of the original string.".
std::string_view TakeLengthPrefixed(std::string_view& text, std::string_view separator);

}  // namespace kw
