#pragma once

// The "SERIALIZE" syntax, the default of the whole system: every value is
// its decimal length, "-" and the value itself, and values nest.
//
//   Wrap("hello")                   "5-hello"
//   WriteAttribute(Bias = 0.5)      "4-Bias3-0.5"
//   WriteAttributeList({Bias=0.5})  "14-11-4-Bias3-0.5"
//
// Each count is the exact number of characters of the text it introduces,
// so values may hold any bytes, "-" and digits included. Only this parser
// (and parsers derived from it) can write and read the object layout of
// Serializable. Malformed text fails without reading outside it: an empty
// text or one without "-" with ItemNotFoundException ("String is empty.",
// "SubString \"-\" not found."), a length that is not a decimal number with
// ParsingException, a length beyond the text with IndexOutOfBoundsException
// "The SubString specified exceeds the length of the original string.".

#include <functional>

#include "serialization/TaggedParser.h"

namespace kw {

class SerializeParser : public TaggedParser {
 public:
  SerializeParser() : TaggedParser("SERIALIZE") {}
  SerializeParser* Clone() const override { return new SerializeParser(*this); }

  // "NameValSeparator" = "-".
  void Init() override;
  // The length-prefixed form; tagKey is not used. A failure is rethrown as
  // Exception "Cannot encapsulate serialized object." with the cause attached.
  String Wrap(const String& value, const String& tagKey) const override;
  String Wrap(const String& value) const { return Wrap(value, String(StringTag)); }
  String Unwrap(String& text) const { return Unwrap(text, String(StringTag)); }
  using TaggedParser::Unwrap;

  // The tagged list writer and reader; a parser bound to streams writes and
  // reads the lists there instead (the object layout calls these for its
  // two sections, the properties first).
  virtual String WriteList(const AttributeList& attributes) const;
  virtual AttributeList ReadList(const String& text) const;
  // WriteList of the members that gather returns. Nested objects write
  // their own lists while gather runs; a parser bound to a stream holds
  // those back until the owner's member list is out, the order in which
  // Deserialize takes them (an object's properties, its members, then the
  // nested objects).
  virtual String WriteMembers(const std::function<AttributeList()>& gather) const;

 protected:
  explicit SerializeParser(const char* key) : TaggedParser(key) {}
  ValueFraming FramingFor(const String& tagKey) const override;
};

}  // namespace kw
