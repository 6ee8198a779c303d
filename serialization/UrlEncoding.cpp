/*
 * Percent-encodes and decodes byte buffers and Strings. Both directions work through std::string
 * and then copy the result into a new Buffer.
 */
#include "serialization/UrlEncoding.h"

#include <string>

namespace kw {
namespace {

bool KeptAsIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The value of a hexadecimal digit, or -1.
int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Encode(const unsigned char* data, unsigned length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  // The buffer reserves one and a half times the input; text with many escapes makes the string
  // grow past this.
  out.reserve(length + length / 2);
  for (unsigned i = 0; i < length; ++i) {
    const unsigned char c = data[i];
    if (KeptAsIs(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // The high nibble comes first and then the low one: '/' (0x2f) becomes "%2f".
      out.push_back(kDigits[c >> 4]);
      out.push_back(kDigits[c & 0x0F]);
    }
  }
  return out;
}

std::string Decode(const unsigned char* data, unsigned length) {
  std::string out;
  out.reserve(length);
  for (unsigned i = 0; i < length; ++i) {
    // A '+' becomes a blank here, while the digits after a '%' are read from the raw data.
    const unsigned char c = data[i] == '+' ? ' ' : data[i];
    // A '%' needs two more bytes: in "%41" at i = 0, 0 + 2 < 3 holds. A shorter or non-hex tail
    // leaves the '%' as it is.
    if (c == '%' && i + 2 < length) {
      const int high = HexValue(data[i + 1]);
      const int low = HexValue(data[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        // The two digits are skipped, so with "%2541" the scan goes on at "41" and yields "%41".
        i += 2;
        continue;
      }
    }
    out.push_back(static_cast<char>(c));
  }
  return out;
}

}  // namespace

Buffer UrlEncode(const Buffer& bytes) {
  const std::string out = Encode(bytes.Data(), bytes.Length());
  return Buffer(out.data(), static_cast<unsigned>(out.size()));
}

Buffer UrlDecode(const Buffer& bytes) {
  const std::string out = Decode(bytes.Data(), bytes.Length());
  return Buffer(out.data(), static_cast<unsigned>(out.size()));
}

String UrlEncode(const String& text) { return String(UrlEncode(text.GetBuffer())); }

String UrlDecode(const String& text) { return String(UrlDecode(text.GetBuffer())); }

}  // namespace kw
