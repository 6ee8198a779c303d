#include "net/EncodingStream.h"

#include "foundation/Exception.h"

namespace kw {

Buffer EncodingStream::Decode(const Buffer& data) const {
  return HeldEncoder() == nullptr ? Buffer() : HeldEncoder()->Decode(data);
}

Buffer EncodingStream::Encode(const Buffer&) const {
  // The message names the output stream, which is the one that encodes.
  throw NotImplementedException(String("Encode not implemented in EncodingOutputStream."));
}

}  // namespace kw
