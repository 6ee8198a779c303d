#pragma once

// The URL escaping used by the query-string syntax and the "URLEnc" encoder.
//
// Encoding keeps A-Z, a-z and 0-9 and writes every other byte as "%" and two
// lower-case hexadecimal digits ("a b/c" -> "a%20b%2fc"); it never writes "+".
// Decoding turns every "+" into a blank first, then replaces each "%" that is
// followed by two hexadecimal digits (either case) by the byte they give; any
// other "%" stays as it is. Scanning continues after a decoded byte, so "%2541"
// decodes to "%41". Neither direction fails.

#include "foundation/Buffer.h"
#include "foundation/String.h"

namespace kw {

Buffer UrlEncode(const Buffer& bytes);
Buffer UrlDecode(const Buffer& bytes);
String UrlEncode(const String& text);
String UrlDecode(const String& text);

}  // namespace kw
