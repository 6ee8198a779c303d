#pragma once

// An IPv4 address: four octets in a Buffer, the first octet of the dotted
// form first.
//
//   IPAddress host(String("10.0.0.1"));
//   Integer number = host.ToInteger();          // 167772161
//   IPAddress next = host + 1;                  // 10.0.0.2

#include "foundation/Buffer.h"
#include "foundation/Integer.h"
#include "foundation/Object.h"
#include "foundation/String.h"

namespace kw {

class IPAddress : public Object {
 public:
  // The four octets of bytes; any other length fails with
  // InvalidArgumentException.
  explicit IPAddress(const Buffer& bytes);
  // Dotted text: exactly four "."-separated pieces, each read as an Integer
  // whose low 8 bits become the octet (no range check: 300 gives 44). Other
  // than four pieces fail with InvalidArgumentException.
  explicit IPAddress(const String& text);
  // The address of number (first octet in its most significant byte); with
  // networkOrder set, number holds the octets in memory order, as the
  // network delivers them.
  IPAddress(const Integer& number, bool networkOrder);
  IPAddress(const IPAddress& other) = default;
  IPAddress& operator=(const IPAddress& other) = default;
  ~IPAddress() override = default;
  IPAddress* Clone() const override { return new IPAddress(*this); }

  // The octets in decimal joined by ".".
  String ToString() const;
  // The address as a number, first octet most significant (32 bits, so
  // addresses from 128.0.0.0 on are negative).
  Integer ToInteger() const;
  const Buffer& GetOctets() const { return octets_; }

  // The address count addresses further on, wrapping after 255.255.255.255.
  IPAddress& operator+=(const Integer& count);
  IPAddress operator+(const Integer& count) const;

  friend bool operator==(const IPAddress& a, const IPAddress& b) { return a.octets_ == b.octets_; }

 private:
  static constexpr unsigned kOctets = 4;
  void SetNumber(uint32_t number);

  Buffer octets_;
};

}  // namespace kw
