/*
 * Converts an IPv4 address between its four octets, its dotted text and a 32-bit number. Every
 * constructor either leaves octets_ at exactly four bytes or throws, and the index loops rely on
 * that. Numbers and arithmetic go through SetNumber, which spreads 32 bits most significant byte
 * first, and ToInteger reverses it.
 */
#include "foundation/IPAddress.h"

#include <cstdint>
#include <cstring>

#include "foundation/Exception.h"
#include "foundation/List.h"
#include "foundation/NewString.h"
#include "foundation/TextBuilder.h"

namespace kw {
namespace {

// The number whose bytes in memory are, in order, the most to the least
// significant byte of the result (ntohl on any host).
uint32_t FromNetworkOrder(uint32_t number) {
  unsigned char bytes[4];
  std::memcpy(bytes, &number, sizeof bytes);
  // Example: bytes 0A 00 00 01 in memory give 0x0A000001 on either byte order.
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

}  // namespace

IPAddress::IPAddress(const Buffer& bytes) : octets_(bytes) {
  if (octets_.Length() != kOctets) {
    TextBuilder message;
    message.Add("A buffer of ").AddNumber(octets_.Length()).Add(" bytes is not a valid ip address.");
    throw InvalidArgumentException(message.ToString());
  }
}

IPAddress::IPAddress(const String& text) : octets_(kOctets) {
  const List<NewString> pieces = NewString(text).Split(NewString("."));
  if (pieces.Count() != kOctets) {
    throw InvalidArgumentException(String("The string passed \"") + text +
                                   String("\" is not a valid ip address."));
  }
  for (unsigned i = 0; i < kOctets; ++i) {
    // Only the low 8 bits are kept, so "300" gives 44 and "-1" gives 255.
    octets_[i] = static_cast<unsigned char>(static_cast<int>(Integer::Parse(pieces[i])) & 0xFF);
  }
}

IPAddress::IPAddress(const Integer& number, bool networkOrder) : octets_(kOctets) {
  // The cast through int keeps the bit pattern, so -1 gives 255.255.255.255.
  const auto bits = static_cast<uint32_t>(static_cast<int>(number));
  SetNumber(networkOrder ? FromNetworkOrder(bits) : bits);
}

void IPAddress::SetNumber(uint32_t number) {
  // Unsigned, so that addresses from 128.0.0.0 on keep their octets.
  for (unsigned i = 0; i < kOctets; ++i) octets_[i] = (number >> (8 * (kOctets - 1 - i))) & 0xFF;
}

String IPAddress::ToString() const {
  TextBuilder text(15);
  for (unsigned i = 0; i < kOctets; ++i) {
    if (i > 0) text.Add('.');
    text.AddNumber(octets_[i]);
  }
  return text.ToString();
}

Integer IPAddress::ToInteger() const {
  uint32_t number = 0;
  for (unsigned i = 0; i < kOctets; ++i) number = number << 8 | octets_[i];
  return static_cast<int>(number);
}

IPAddress& IPAddress::operator+=(const Integer& count) {
  SetNumber(static_cast<uint32_t>(static_cast<int>(ToInteger())) +
            static_cast<uint32_t>(static_cast<int>(count)));
  return *this;
}

IPAddress IPAddress::operator+(const Integer& count) const {
  IPAddress result(*this);
  result += count;
  return result;
}

}  // namespace kw
