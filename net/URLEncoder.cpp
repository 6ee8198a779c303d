/*
 * Adapts the shared URL escaping functions to the Encoder interface, both directions.
 */
#include "net/URLEncoder.h"

#include "serialization/UrlEncoding.h"

namespace kw {

Buffer URLEncoder::Encode(const Buffer& data) const { return UrlEncode(data); }

Buffer URLEncoder::Decode(const Buffer& data) const { return UrlDecode(data); }

}  // namespace kw
