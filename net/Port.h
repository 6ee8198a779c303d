#pragma once

// A TCP port number: 16 bits, kept in host order.
//
//   Port http(80);
//   Port fromWire(0x5000, true);   // network order as it sits in memory: 80
//   http.ToString();               // "80"

#include <bit>
#include <cstdint>

#include "foundation/String.h"

namespace kw {

class Port {
 public:
  constexpr Port() = default;
  // value in host order; with networkOrder, value holds the bytes in network
  // order as they sit in memory.
  constexpr Port(uint16_t value, bool networkOrder = false)  // NOLINT: a number stands for a port
      : value_(networkOrder ? Swapped(value) : value) {}

  constexpr uint16_t Get() const { return value_; }
  constexpr operator uint16_t() const { return value_; }  // NOLINT
  // The value as the network carries it, in memory order.
  constexpr uint16_t ToNetworkOrder() const { return Swapped(value_); }
  // Decimal.
  String ToString() const;

 private:
  static constexpr uint16_t Swapped(uint16_t value) {
    if constexpr (std::endian::native == std::endian::big) return value;
    return static_cast<uint16_t>((value << 8) | (value >> 8));
  }

  uint16_t value_ = 0;
};

}  // namespace kw
