#pragma once

// The "QueryStringParser" syntax of form bodies and query strings:
// "name=value" items joined by "&", names and values URL-encoded
// ("a b" -> "a%20b"), so any text reads back unchanged.

#include "serialization/SerializationParser.h"

namespace kw {

class QueryStringParser : public SerializationParser {
 public:
  QueryStringParser() : SerializationParser("QueryStringParser") {}
  QueryStringParser* Clone() const override { return new QueryStringParser(*this); }

  // "ItemSeparator" = "&", "NameValSeparator" = "=".
  void Init() override;
  // URL-encodes (and Unwrap decodes) values of "StringTag"; other values
  // are left as they are.
  String Wrap(const String& value, const String& tagKey) const override;
  String Unwrap(String& text, const String& tagKey) const override;
};

}  // namespace kw
