/*
 * Writes and reads values in the length-prefixed form. Writers measure with DecimalDigits and
 * write into a block the caller provides. TakeLengthPrefixed checks the prefix and consumes text
 * from the front, changing it only after every check has passed.
 */
#include "serialization/LengthPrefix.h"

#include <algorithm>
#include <charconv>

#include "foundation/Exception.h"
#include "serialization/TextView.h"

namespace kw {
namespace {

// Longest part of a malformed length quoted in a message.
constexpr size_t kQuotedLengthLimit = 40;

String QuotedLength(std::string_view prefix) {
  // Prefixes longer than 40 characters are quoted as their first 40 followed by "...".
  const bool cut = prefix.size() > kQuotedLengthLimit;
  const std::string_view shown = cut ? prefix.substr(0, kQuotedLengthLimit) : prefix;
  String text("\"");
  text += TextOf(shown);
  if (cut) text += String("...");
  return text + String("\"");
}

}  // namespace

void ThrowSubStringNotFound(std::string_view sub) {
  throw ItemNotFoundException(String("SubString \"") + TextOf(sub) + String("\" not found."));
}

size_t DecimalDigits(size_t n) {
  size_t digits = 1;
  // Zero has one digit; 12345 gives 5.
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

char* WriteDecimal(char* out, size_t n) {
  // The range given to to_chars is exactly DecimalDigits(n) long, the room the caller measured.
  return std::to_chars(out, out + DecimalDigits(n), n).ptr;
}

char* WriteLengthPrefixed(char* out, std::string_view value, std::string_view separator) {
  out = WriteDecimal(out, value.size());
  out = std::copy(separator.begin(), separator.end(), out);
  return std::copy(value.begin(), value.end(), out);
}

std::string_view TakeLengthPrefixed(std::string_view& text, std::string_view separator) {
  if (text.empty()) throw ItemNotFoundException(String("String is empty."));
  // The first separator ends the length, so a value may itself contain the separator.
  const size_t end = text.find(separator);
  if (end == std::string_view::npos) ThrowSubStringNotFound(separator);
  const std::string_view prefix = text.substr(0, end);
  // Example: "5-helloX" with "-" finds the separator at 1 and leaves 6 characters; length 5 fits,
  // "hello" is returned and text becomes "X".
  const size_t available = text.size() - end - separator.size();
  // An empty prefix, as in "-abc", counts as not a number.
  bool isNumber = !prefix.empty();
  for (const char c : prefix) isNumber = isNumber && c >= '0' && c <= '9';
  if (!isNumber) {
    throw ParsingException(String("The length ") + QuotedLength(prefix) +
                           String(" of a serialized value is not a decimal number."));
  }
  size_t length = 0;
  for (const char c : prefix) {
    length = length * 10 + static_cast<size_t>(c - '0');
    if (length > available) break;  // also keeps the number from overflowing
  }
  if (length > available) {
    throw IndexOutOfBoundsException(
        String("The SubString specified exceeds the length of the original string."));
  }
  const std::string_view value = text.substr(end + separator.size(), length);
  text.remove_prefix(end + separator.size() + length);
  return value;
}

}  // namespace kw
