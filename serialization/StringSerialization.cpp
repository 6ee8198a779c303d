// The String operations that need a serialization parser or an attribute
// list (declared in foundation/String.h).

#include "foundation/String.h"

#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"
#include "serialization/SerializationParser.h"

namespace kw {

String::String(const String& text, SerializationParser* parser)
    : String(Deserialize(text, parser)) {}

String String::Serialize(SerializationParser* parser) const {
  return ParserFactory::ParserOrDefault(parser).Wrap(*this, String(StringTag));
}

String String::Deserialize(const String& text, SerializationParser* parser) {
  String rest = text;
  return ParserFactory::ParserOrDefault(parser).Unwrap(rest, String(StringTag));
}

String String::Replace(const AttributeList& attributes, bool all) const {
  String work = *this;
  for (int i = 0; i < attributes.Count(); ++i) {
    const Attribute& attribute = attributes.Get(i);
    work = work.Replace(attribute.GetName(), attribute.GetValue(), all);
  }
  return work;
}

}  // namespace kw
