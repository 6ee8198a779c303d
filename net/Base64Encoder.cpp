/*
 * Converts between bytes and standard Base64 text with "=" padding. Encoding indexes one alphabet
 * string, and decoding uses a 256-entry table derived from it. Encoding handles whole three-byte
 * groups in a loop and pads the final one or two bytes. Decoding takes a fast path for groups of
 * four known characters and hands any group with padding or an unknown character, as well as the
 * last group, to DecodeSpecialGroup, which decodes it or throws through
 * Encoder::ThrowNotInAlphabet.
 */
#include "net/Base64Encoder.h"

#include <array>
#include <cstdint>
#include <memory>

#include "foundation/Exception.h"

namespace kw {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kInvalid = -1;
constexpr int8_t kPad = -2;

// Each character maps to 0–63 if it is in the alphabet, kPad for "=", and kInvalid otherwise. Both
// markers are negative, so Decode needs a single sign test per group.
constexpr std::array<int8_t, 256> MakeValues() {
  std::array<int8_t, 256> values{};
  for (int8_t& value : values) value = kInvalid;
  for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  values['='] = kPad;
  return values;
}

constexpr std::array<int8_t, 256> kValues = MakeValues();

// The value of a character that a byte needs; "=" is not in the alphabet.
unsigned Needed(unsigned char c) {
  const int value = kValues[c];
  // "=" reaches here, and throws, when it stands in position 0 or 1, or in position 2 followed by
  // a character that is not "=".
  if (value < 0) Encoder::ThrowNotInAlphabet(c);
  return static_cast<unsigned>(value);
}

// Decodes one group that may hold padding or a bad character; returns the
// number of bytes written.
unsigned DecodeSpecialGroup(const unsigned char* in, unsigned char* out) {
  const unsigned a = Needed(in[0]);
  const unsigned b = Needed(in[1]);
  // For example, a=16 and b=16 give 64|1, which is byte 65.
  out[0] = static_cast<unsigned char>(a << 2 | b >> 4);
  unsigned written = 1;
  if (in[2] != '=') out[written++] = static_cast<unsigned char>((b & 0xF) << 4 | Needed(in[2]) >> 2);
  if (in[3] != '=') {
    out[written++] = static_cast<unsigned char>((Needed(in[2]) & 0x3) << 6 | Needed(in[3]));
  }
  return written;
}

}  // namespace

Buffer Base64Encoder::Encode(const Buffer& data) const {
  const uint64_t length = data.Length();
  if (length == 0) return Buffer();
  // Every started three-byte group becomes four characters. For example, 4 bytes become (6/3)*4 =
  // 8 characters. The limit exists because Buffer::Adopt takes an unsigned length.
  const uint64_t encodedLength = (length + 2) / 3 * 4;
  if (encodedLength > UINT32_MAX) {
    throw EncodingException(String("The data is too large to be Base64 encoded in one block."));
  }
  const unsigned char* in = data.Data();
  std::unique_ptr<unsigned char[]> out(new unsigned char[encodedLength]);
  unsigned char* next = out.get();
  // For example, with 5 bytes, whole is 3 and two bytes remain, which encode as three characters
  // and one "=". A single remaining byte gives two characters and "==".
  const uint64_t whole = length - length % 3;
  for (uint64_t i = 0; i < whole; i += 3, next += 4) {
    const uint32_t group = uint32_t{in[i]} << 16 | uint32_t{in[i + 1]} << 8 | in[i + 2];
    next[0] = kAlphabet[group >> 18];
    next[1] = kAlphabet[group >> 12 & 0x3F];
    next[2] = kAlphabet[group >> 6 & 0x3F];
    next[3] = kAlphabet[group & 0x3F];
  }
  if (length > whole) {
    const uint32_t first = in[whole];
    const uint32_t second = length - whole == 2 ? in[whole + 1] : 0;
    next[0] = kAlphabet[first >> 2];
    next[1] = kAlphabet[(first & 0x3) << 4 | second >> 4];
    next[2] = length - whole == 2 ? kAlphabet[(second & 0xF) << 2] : '=';
    next[3] = '=';
  }
  return Buffer::Adopt(out.release(), static_cast<unsigned>(encodedLength));
}

Buffer Base64Encoder::Decode(const Buffer& data) const {
  const unsigned length = data.Length();
  // An empty input passes this check and returns an empty buffer below.
  if (length % 4 != 0) {
    throw EncodingException(
        String("Cannot Base64 Decode due to unexpected data size.  Encoded Data length should be a "
               "multiple of 4"));
  }
  if (length == 0) return Buffer();
  const unsigned char* in = data.Data();
  const unsigned char* last = in + length - 4;
  // Exact when only the last group is padded, as encoded text usually is.
  const unsigned expected = (length / 4 - 1) * 3 + 1 + (last[2] != '=') + (last[3] != '=');
  // For example, 8 characters ending in "==" give 3 + 1 = 4 bytes.
  std::unique_ptr<unsigned char[]> out(new unsigned char[expected]);
  unsigned written = 0;
  // The loop stops before the last group, which always goes through DecodeSpecialGroup.
  for (const unsigned char* group = in; group < last; group += 4) {
    const int a = kValues[group[0]], b = kValues[group[1]], c = kValues[group[2]],
              d = kValues[group[3]];
    if ((a | b | c | d) < 0) {
      written += DecodeSpecialGroup(group, out.get() + written);
      continue;
    }
    const uint32_t value = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | uint32_t(d);
    out[written] = static_cast<unsigned char>(value >> 16);
    out[written + 1] = static_cast<unsigned char>(value >> 8);
    out[written + 2] = static_cast<unsigned char>(value);
    written += 3;
  }
  written += DecodeSpecialGroup(last, out.get() + written);
  Buffer decoded = Buffer::Adopt(out.release(), expected);
  // written falls short of expected only when a group before the last is padded.
  if (written == expected) return decoded;
  // Padding inside the text made the result shorter than expected.
  return decoded.SubBuffer(0, written);
}

}  // namespace kw
