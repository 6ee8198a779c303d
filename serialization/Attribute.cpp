/*
 * Stores the value text next to the object name inherited from Serializable. Every text conversion
 * goes through the parser chosen by ParserFactory::ParserOrDefault: construction from text,
 * FromString, ToString, Serialize and Deserialize all use its ReadAttribute or WriteAttribute.
 */
#include "serialization/Attribute.h"

#include <utility>

#include "serialization/ParserFactory.h"
#include "serialization/SerializationParser.h"

namespace kw {

Attribute::Attribute(String name, String value) : value_(std::move(value)) {
  SetName(std::move(name));
}

// Delegates to the copy or move constructor with the attribute the parser read.
Attribute::Attribute(const String& text, const SerializationParser* parser)
    : Attribute(ParserFactory::ParserOrDefault(parser).ReadAttribute(text)) {}

Attribute Attribute::FromString(const String& text, const SerializationParser* parser) {
  return ParserFactory::ParserOrDefault(parser).ReadAttribute(text);
}

String Attribute::ToString(const SerializationParser* parser) const {
  return ParserFactory::ParserOrDefault(parser).WriteAttribute(*this);
}

bool Attribute::operator==(const Attribute& other) const {
  return GetName() == other.GetName() && value_ == other.value_;
}

SerializedObject Attribute::Serialize(const SerializationParser* parser) const {
  return SerializedObject(ToString(parser));
}

void Attribute::Deserialize(const SerializationParser* parser, const SerializedObject& text) {
  // Only the name and value are taken from the parsed attribute; the rest of this object's state
  // stays as it was.
  Attribute read = FromString(text.ToString(), parser);
  SetName(read.GetName());
  value_ = std::move(read.value_);
}

}  // namespace kw
