/*
 * Converts bytes to uppercase hexadecimal and back using tables built at compile time. kPairs
 * holds the two output digits for each byte value, and kValues maps a character back to its digit
 * value, or -1.
 */
#include "net/HexEncoder.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "foundation/Exception.h"

namespace kw {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

constexpr std::array<int8_t, 256> MakeValues() {
  std::array<int8_t, 256> values{};
  for (int8_t& value : values) value = -1;
  // Only uppercase digits get values; lowercase "a" to "f" stay -1, so Decode rejects them.
  for (int i = 0; i < 16; ++i) values[static_cast<unsigned char>(kDigits[i])] = static_cast<int8_t>(i);
  return values;
}

constexpr std::array<int8_t, 256> kValues = MakeValues();

// The two digits of every byte value, high digit first.
constexpr std::array<char, 512> MakePairs() {
  std::array<char, 512> pairs{};
  for (int i = 0; i < 256; ++i) {
    // Byte 165 gives 165>>4 = 10 for 'A' and 165&0xF = 5 for '5'.
    pairs[2 * i] = kDigits[i >> 4];
    pairs[2 * i + 1] = kDigits[i & 0xF];
  }
  return pairs;
}

constexpr std::array<char, 512> kPairs = MakePairs();

}  // namespace

Buffer HexEncoder::Encode(const Buffer& data) const {
  const uint64_t length = data.Length();
  if (length == 0) return Buffer();
  // The length is held as 64 bits so the doubling cannot wrap, and the result must fit the
  // unsigned length that Adopt takes.
  if (length * 2 > UINT32_MAX) {
    throw EncodingException(String("The data is too large to be hex encoded in one block."));
  }
  const unsigned char* in = data.Data();
  std::unique_ptr<unsigned char[]> out(new unsigned char[length * 2]);
  for (uint64_t i = 0; i < length; ++i) std::memcpy(out.get() + 2 * i, &kPairs[2 * in[i]], 2);
  return Buffer::Adopt(out.release(), static_cast<unsigned>(length * 2));
}

Buffer HexEncoder::Decode(const Buffer& data) const {
  const unsigned length = data.Length();
  // Odd length is checked before the empty case, but zero passes it.
  if (length % 2 != 0) {
    throw EncodingException(String("Encoded data is of invalid length for hex conversion."));
  }
  if (length == 0) return Buffer();
  const unsigned char* in = data.Data();
  std::unique_ptr<unsigned char[]> out(new unsigned char[length / 2]);
  for (unsigned i = 0; i < length; i += 2) {
    const int high = kValues[in[i]];
    const int low = kValues[in[i + 1]];
    // -1 sets the sign bit, so one test covers both digits; the byte reported is the first bad one
    // of the pair.
    if ((high | low) < 0) ThrowNotInAlphabet(high < 0 ? in[i] : in[i + 1]);
    out[i / 2] = static_cast<unsigned char>(high << 4 | low);
  }
  // release() hands the array to the returned Buffer, so the unique_ptr does not free it.
  return Buffer::Adopt(out.release(), length / 2);
}

}  // namespace kw
