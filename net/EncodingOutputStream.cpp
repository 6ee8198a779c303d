/*
 * Encode returns an empty Buffer without an encoder, unlike Operate, which throws; Decode always
 * throws.
 */
#include "net/EncodingOutputStream.h"

#include "foundation/Exception.h"

namespace kw {

Buffer EncodingOutputStream::Encode(const Buffer& data) const {
  return HeldEncoder() == nullptr ? Buffer() : HeldEncoder()->Encode(data);
}

Buffer EncodingOutputStream::Decode(const Buffer&) const {
  throw NotImplementedException(String("Decode not implemented in EncodingOutputStream."));
}

}  // namespace kw
