/*
 * Implements Integer's text reading and writing and its 32-bit arithmetic. Arithmetic converts
 * operands to uint32_t, where overflow wraps by definition, and Wrap turns the bits back into a
 * signed value. Magnitude gives |value| the same way, so the most negative value needs no special
 * case. Parse clamps ParseLong's 64-bit saturating scan to 32 bits. Format checks a printf format
 * with SplitFormat before handing it to snprintf, prints the magnitude and puts the sign in front
 * itself. The file also defines Buffer's Integer-length constructor.
 */
#include "foundation/Integer.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/Exception.h"
#include "foundation/NewString.h"

namespace kw {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The conversion is modular, so 0x80000000 gives -2147483648.
int32_t Wrap(uint32_t bits) { return static_cast<int32_t>(bits); }

// |value| without overflow: the most negative value gives 2147483648.
uint32_t Magnitude(int32_t value) {
  // Example: -5 is 4294967291 as uint32_t, and 0u minus that is 5.
  return value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
}

// The double truncated towards zero; outside the 32-bit range (and NaN)
// gives the most negative value, as the processor's conversion does.
int32_t TruncateToInt(double value) {
  // The negated test also catches NaN, which fails both comparisons; 3e9 gives -2147483648.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// One conversion directive of a printf format, split so that a length
// modifier can be put in front of its conversion character.
struct IntegerConversion {
  // Everything from '%' up to the conversion character, for example "%08" for "%08x".
  std::string head;  // '%', flags, width, precision, length modifier
  // 0 while no conversion has been found.
  char conversion = 0;
  // Set when "h" or "hh" was given; Format then adds no "ll" of its own.
  bool hasLength = false;
};

[[noreturn]] void RejectFormat(const String& format) {
  throw InvalidArgumentException(String("The format \"") + format +
                                 String("\" passed to Integer::Format() is not an integer format."));
}

// Splits format into the text before the single integer conversion, the
// conversion and the text after it; fails for any other conversion and for
// more than one. A format without a conversion is all prefix.
void SplitFormat(const String& format, std::string& prefix, IntegerConversion& directive,
                 std::string& suffix) {
  // A null data pointer is read as empty text.
  const std::string text(format.Data() == nullptr ? "" : format.Data(),
                         static_cast<size_t>(format.Length()));
  std::string* out = &prefix;
  for (size_t i = 0; i < text.size(); ++i) {
    // An embedded NUL would end the format early for snprintf.
    if (text[i] == '\0') RejectFormat(format);
    if (text[i] != '%') {
      *out += text[i];
      continue;
    }
    // "%%" is copied as it stands for snprintf and does not count as the conversion.
    if (i + 1 < text.size() && text[i + 1] == '%') {
      *out += "%%";
      ++i;
      continue;
    }
    // Only one argument is ever passed, so a second conversion is rejected.
    if (directive.conversion != 0) RejectFormat(format);
    size_t j = i + 1;
    const auto skip = [&](const char* allowed) {
      while (j < text.size() && std::char_traits<char>::find(allowed, std::strlen(allowed), text[j]))
        ++j;
    };
    // '*' is not accepted, so a width or precision can never ask snprintf for an extra argument.
    skip("-+ #0");
    skip("0123456789");
    if (j < text.size() && text[j] == '.') {
      ++j;
      skip("0123456789");
    }
    const size_t lengthStart = j;
    if (j < text.size() && text[j] == 'h') ++j;
    if (j < text.size() && text[j] == 'h') ++j;
    // A lone '%' at the end also fails here; length modifiers other than h and hh are rejected
    // because Format writes its own "ll".
    if (j >= text.size() || std::strchr("diouxXc", text[j]) == nullptr) RejectFormat(format);
    directive.head = text.substr(i, j - i);
    directive.hasLength = j > lengthStart;
    directive.conversion = text[j];
    if (directive.conversion == 'c' && directive.hasLength) RejectFormat(format);
    // The loop's ++i then steps past the conversion character.
    i = j;
    out = &suffix;
  }
}

}  // namespace

Integer Integer::Parse(const String& text) {
  const long long value = ParseLong(text);
  // Example: "3000000000" gives 2147483647.
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

long long Integer::ParseLong(const String& text) {
  const char* p = text.Data();
  const char* end = p + text.Length();
  while (p < end && IsBlank(*p)) ++p;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  // Accumulate towards the sign so that the most negative value fits.
  long long value = 0;
  // Reading stops at the first non-digit, so "12abc" gives 12 and text without digits gives 0.
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    const int digit = *p - '0';
    if (negative) {
      // The bound is tested before the step so the multiplication cannot overflow; past it the
      // limit is returned at once.
      if (value < (LLONG_MIN + digit) / 10) return LLONG_MIN;
      value = value * 10 - digit;
    } else {
      if (value > (LLONG_MAX - digit) / 10) return LLONG_MAX;
      value = value * 10 + digit;
    }
  }
  return value;
}

String Integer::ToString() const {
  // "-2147483648", 11 characters, is the longest text; to_chars adds no terminator, hence the
  // explicit length.
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, value_);
  return String(text, static_cast<unsigned>(result.ptr - text));
}

Integer::operator NewString() const { return NewString(ToString()); }

String Integer::Format(const String& format) const {
  std::string prefix, suffix;
  IntegerConversion directive;
  SplitFormat(format, prefix, directive, suffix);
  const uint32_t magnitude = Magnitude(value_);
  char text[256];
  int length;
  if (directive.conversion == 0) {
    length = std::snprintf(text, sizeof text, "%s", prefix.c_str());
  } else if (directive.hasLength || directive.conversion == 'c') {
    const std::string shape = prefix + directive.head + directive.conversion + suffix;
    // With h, hh or c the magnitude is passed as int, which those conversions read and narrow;
    // "%hhx" of 256 gives "0".
    length = std::snprintf(text, sizeof text, shape.c_str(), static_cast<int>(magnitude));
  } else {
    // Printed as a long long so that |-2147483648| keeps its digits.
    const std::string shape = prefix + directive.head + "ll" + directive.conversion + suffix;
    length = std::snprintf(text, sizeof text, shape.c_str(), static_cast<long long>(magnitude));
  }
  // snprintf returns a negative count on an output error.
  if (length < 0) RejectFormat(format);
  // The count is the untruncated length, while text holds at most 255 characters and a terminator.
  const unsigned written = static_cast<unsigned>(std::min<int>(length, sizeof text - 1));
  String result(text, written);
  // The sign goes outside any padding: "%05d" of -42 gives "-00042".
  return value_ < 0 ? String("-") + result : result;
}

String Integer::ToHexString() const { return Format("%x"); }

Integer Integer::FromHexidecimalString(const String& text) {
  const int length = text.Length();
  uint32_t result = 0;
  for (int i = 0; i < length; ++i) {
    const auto code = static_cast<unsigned char>(text.Data()[i]);
    uint32_t digit;
    // Example: '0' (48) gives 0 and '9' (57) gives 9.
    if (code >= 42 && code <= 63) {
      digit = code % 16;
    } else if ((code >= 'a' && code <= 'f') || (code >= 'A' && code <= 'F')) {
      // Example: 'a' (97) and 'A' (65) give 1 + 9 = 10, and 'f' (102) gives 15.
      digit = code % 16 + 9;
    } else {
      throw IncompatibleTypeException(
          String("An invalid character has been passed to Integer::FromHexidecimalString()."));
    }
    // Each digit is weighted by 16 to the power of its distance from the end: "1f" is 1 * 16 + 15
    // = 31.
    const Integer weight = Power(16, length - 1 - i);
    result += digit * static_cast<uint32_t>(weight.value_);
  }
  return Wrap(result);
}

Buffer Integer::ToBuffer() const { return Buffer(static_cast<char>(value_ & 0xFF)); }

// The most negative value has magnitude 2147483648, which wraps back to itself.
Integer Integer::Abs() const { return Wrap(Magnitude(value_)); }

Integer& Integer::operator*=(const Integer& other) { return *this = Multiply(*this, other); }

Integer& Integer::operator+=(const Integer& other) {
  // Example: 2147483647 + 1 gives -2147483648.
  value_ = Wrap(static_cast<uint32_t>(value_) + static_cast<uint32_t>(other.value_));
  return *this;
}

Integer& Integer::operator++() { return *this += 1; }

Integer Integer::operator++(int) {
  const Integer before = *this;
  ++*this;
  return before;
}

Integer Integer::Multiply(const Integer& a, const Integer& b) {
  // Example: 65536 * 65536 gives 0.
  return Wrap(static_cast<uint32_t>(a.value_) * static_cast<uint32_t>(b.value_));
}

Integer Integer::Divide(const Integer& a, const Integer& b) {
  if (b.value_ == 0) throw DivisionByZeroException();
  // -2147483648 / -1 does not fit: it wraps instead of trapping.
  if (b.value_ == -1) return Wrap(0u - static_cast<uint32_t>(a.value_));
  // Division truncates towards zero: -7 / 2 is -3.
  return a.value_ / b.value_;
}

Integer Integer::Remainder(const Integer& a, const Integer& b) {
  if (b.value_ == 0) throw DivisionByZeroException();
  // Any value % -1 is 0, and answering directly avoids computing -2147483648 % -1, whose quotient
  // does not fit.
  if (b.value_ == -1) return 0;
  // The sign follows the dividend: -7 % 2 is -1, which is why IsOdd is false for negative numbers.
  return a.value_ % b.value_;
}

Integer Integer::Power(const Integer& a, const Integer& b) {
  double base = a.value_;
  double result = 1.0;
  // Example 3 ^ 5: bits 101 give result 3, then base 81, then result 3 * 81 = 243.
  for (uint32_t exponent = Magnitude(b.value_); exponent != 0; exponent >>= 1) {
    if (exponent & 1u) result *= base;
    base *= base;
  }
  // 2 ^ -1 gives 0.5, truncated to 0; 0 ^ -1 gives infinity, which becomes -2147483648.
  if (b.value_ < 0) result = 1.0 / result;
  return TruncateToInt(result);
}

// Declared with Buffer: a buffer of that many uninitialised bytes.
static unsigned CheckedBufferLength(const Integer& n) {
  // A negative length is rejected before the conversion to unsigned would turn it into a huge one.
  if (n < 0) throw MemoryException(String("Cannot allocate a buffer of negative length."));
  return static_cast<unsigned>(static_cast<int>(n));
}

Buffer::Buffer(const Integer& n) : Buffer(CheckedBufferLength(n)) {}

}  // namespace kw
