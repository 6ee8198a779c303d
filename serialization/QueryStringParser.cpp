/*
 * Query-string syntax: items joined by "&" as "name=value". Values tagged StringTag are
 * URL-encoded when written, and decoded after the base Unwrap has taken the text.
 */
#include "serialization/QueryStringParser.h"

#include "serialization/UrlEncoding.h"

namespace kw {

void QueryStringParser::Init() {
  AddProperty(ItemSeparator, "&");
  AddProperty(NameValSeparator, "=");
}

String QueryStringParser::Wrap(const String& value, const String& tagKey) const {
  const String wrapped = SerializationParser::Wrap(value, tagKey);
  // WriteAttribute passes StringTag for both name and value, so both are encoded.
  return tagKey == StringTag ? UrlEncode(wrapped) : wrapped;
}

String QueryStringParser::Unwrap(String& text, const String& tagKey) const {
  const String value = SerializationParser::Unwrap(text, tagKey);
  return tagKey == StringTag ? UrlDecode(value) : value;
}

}  // namespace kw
