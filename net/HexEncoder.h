#pragma once

// Hexadecimal text ("PHEX"): each byte becomes two upper-case digits of
// "0123456789ABCDEF", high nibble first. Decoding accepts only those digits.

#include "net/Encoder.h"

namespace kw {

class HexEncoder : public Encoder {
 public:
  HexEncoder() : Encoder("PHEX", "") {}
  HexEncoder* Clone() const override { return new HexEncoder(*this); }

  Buffer Encode(const Buffer& data) const override;
  // An odd length: EncodingException "Encoded data is of invalid length for
  // hex conversion."; any character but the upper-case digits:
  // ItemNotFoundException.
  Buffer Decode(const Buffer& data) const override;
};

}  // namespace kw
