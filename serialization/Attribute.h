#pragma once

// A name/value pair of texts: the atom of every serialization syntax. The
// name is the object name. An attribute serializes directly as the parser's
// attribute text (not through the object layout), with any parser:
//
//   Attribute bias("Bias", "0.5");
//   bias.ToString(serializeParser);                      // "4-Bias3-0.5"
//   Attribute::FromString("4-Bias3-0.5", serializeParser);  // Bias = 0.5
//
// A null parser means the "SERIALIZE" parser.

#include <utility>

#include "serialization/Serializable.h"

namespace kw {

class Attribute : public Serializable {
 public:
  Attribute() = default;
  Attribute(String name, String value);
  // Reads text with parser->ReadAttribute.
  Attribute(const String& text, const SerializationParser* parser);
  Attribute* Clone() const override { return new Attribute(*this); }

  static Attribute FromString(const String& text, const SerializationParser* parser);
  // parser->WriteAttribute(*this).
  String ToString(const SerializationParser* parser) const;

  const String& GetValue() const { return value_; }
  void SetValue(String value) { value_ = std::move(value); }

  // Equal names and equal values.
  bool operator==(const Attribute& other) const;
  bool operator!=(const Attribute& other) const { return !(*this == other); }

  using Serializable::Deserialize;
  using Serializable::Serialize;
  // The attribute text of parser.
  SerializedObject Serialize(const SerializationParser* parser) const override;
  // Reads the attribute text of parser; name and value are replaced.
  void Deserialize(const SerializationParser* parser, const SerializedObject& text) override;

 private:
  String value_;
};

}  // namespace kw
