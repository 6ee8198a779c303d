// Feeds arbitrary bytes to the Base64, hexadecimal and URL decoders (the
// first byte picks one). A text that decodes must encode to a text that
// decodes to the same bytes; any bytes must encode to a text that decodes
// back to them. What a decoder refuses it refuses with an exception of the
// library.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/Exception.h"
#include "fuzz/FuzzSupport.h"
#include "net/Base64Encoder.h"
#include "net/HexEncoder.h"
#include "net/URLEncoder.h"

namespace {

using kw::fuzz::BytesOf;
using kw::fuzz::Require;
using kw::fuzz::ViewOf;

void DecodeAndRoundTrip(const kw::Encoder& encoder, const kw::Buffer& text) {
  kw::Buffer decoded;
  try {
    decoded = encoder.Decode(text);
  } catch (const kw::Exception&) {
    return;
  }
  Require(ViewOf(encoder.Decode(encoder.Encode(decoded))) == ViewOf(decoded),
          "decoded bytes encoded do not decode to themselves");
}

void EncodeAndDecode(const kw::Encoder& encoder, const kw::Buffer& bytes) {
  Require(ViewOf(encoder.Decode(encoder.Encode(bytes))) == ViewOf(bytes),
          "encoded bytes do not decode to themselves");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const kw::Base64Encoder base64;
  static const kw::HexEncoder hex;
  static const kw::URLEncoder url;
  static const kw::Encoder* const encoders[] = {&base64, &hex, &url};
  if (size == 0) return 0;
  const kw::Encoder& encoder = *encoders[data[0] % 3];
  const kw::Buffer bytes = BytesOf(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  DecodeAndRoundTrip(encoder, bytes);
  EncodeAndDecode(encoder, bytes);
  return 0;
}
