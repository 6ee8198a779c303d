#pragma once

// Base64 with the standard alphabet ("A-Za-z0-9+/"), on one line: 3 bytes
// become 4 characters, a short last group is padded with "=". Decoding
// takes text whose length is a multiple of 4; a group whose third or fourth
// character is "=" gives fewer bytes, wherever it stands, so texts of
// several encoded blocks decode whole.

#include "net/Encoder.h"

namespace kw {

class Base64Encoder : public Encoder {
 public:
  Base64Encoder() : Encoder("B64", "Single Line (non-uuencode) Base64 Encoding") {}
  Base64Encoder* Clone() const override { return new Base64Encoder(*this); }

  Buffer Encode(const Buffer& data) const override;
  // A length that is not a multiple of 4: EncodingException "Cannot Base64
  // Decode due to unexpected data size.  Encoded Data length should be a
  // multiple of 4". A character outside the alphabet (or a misplaced "="):
  // ItemNotFoundException.
  Buffer Decode(const Buffer& data) const override;
};

}  // namespace kw
