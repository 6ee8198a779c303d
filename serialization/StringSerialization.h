#pragma once

// The serialized form of a String (a value wrapped by the parser with the tag
// "StringTag") and the replacement of names by attribute values.
//
//   String text = SerializeString("a b", parser);   // "3-a b" in "SERIALIZE"
//   String back = DeserializeString(text, parser);  // "a b"
//   Replace("%DAY%", days, true);                   // each attribute in list order

#include "foundation/String.h"

namespace kw {

class AttributeList;
class SerializationParser;

// The parser's wrapping of text as a string value (a null parser means
// "SERIALIZE").
String SerializeString(const String& text, SerializationParser* parser);
// The plain text that SerializeString wrapped.
String DeserializeString(const String& text, SerializationParser* parser);

// text.Replace(name, value, all) for each attribute in list order, each step
// working on the result of the one before.
String Replace(const String& text, const AttributeList& attributes, bool all);

}  // namespace kw
