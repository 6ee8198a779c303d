#pragma once

// URL escaping ("URLEnc"): letters and digits stay, every other byte becomes
// "%" and two lower-case hexadecimal digits. Decoding turns "+" into a blank
// and each "%" with two hexadecimal digits into its byte; any other "%"
// stays. Neither direction fails. See serialization/UrlEncoding.h.

#include "net/Encoder.h"

namespace kw {

class URLEncoder : public Encoder {
 public:
  URLEncoder() : Encoder("URLEnc", "") {}
  URLEncoder* Clone() const override { return new URLEncoder(*this); }

  Buffer Encode(const Buffer& data) const override;
  Buffer Decode(const Buffer& data) const override;
};

}  // namespace kw
