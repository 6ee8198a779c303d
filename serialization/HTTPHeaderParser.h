#pragma once

// The "HTTPHeaderParser" syntax of HTTP header blocks: the plain syntax with
// items separated by "\r\n" and ": " between name and value
// ("Host: example.org\r\nAccept: */*").

#include "serialization/SerializationParser.h"

namespace kw {

class HTTPHeaderParser : public SerializationParser {
 public:
  HTTPHeaderParser() : SerializationParser("HTTPHeaderParser") {}
  HTTPHeaderParser* Clone() const override { return new HTTPHeaderParser(*this); }

  // "ItemSeparator" = "\r\n", "NameValSeparator" = ": ".
  void Init() override;
};

}  // namespace kw
