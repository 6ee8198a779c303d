/*
 * Wraps and unwraps String values through a parser under the string tag, and rewrites a text by
 * replacing each attribute's name with its value, one attribute after another.
 */
#include "serialization/StringSerialization.h"

#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"
#include "serialization/SerializationParser.h"

namespace kw {

String SerializeString(const String& text, SerializationParser* parser) {
  return ParserFactory::ParserOrDefault(parser).Wrap(text, String(StringTag));
}

String DeserializeString(const String& text, SerializationParser* parser) {
  // Unwrap consumes the String it is given, so it works on a copy and the caller's text stays as
  // it was; whatever follows the value is dropped.
  String rest = text;
  return ParserFactory::ParserOrDefault(parser).Unwrap(rest, String(StringTag));
}

String Replace(const String& text, const AttributeList& attributes, bool all) {
  String work = text;
  for (int i = 0; i < attributes.Count(); ++i) {
    const Attribute& attribute = attributes.Get(i);
    // Each step sees the output of the previous one, so a later name can match text that an
    // earlier value put in.
    work = work.Replace(attribute.GetName(), attribute.GetValue(), all);
  }
  return work;
}

}  // namespace kw
