/*
 * The "SERIALIZE" parser: every value is length-prefixed, with NameValSeparator as the delimiter
 * after the count. WriteList, ReadList and WriteMembers here are the plain list operations, kept
 * virtual so that a stream-bound parser can redirect them.
 */
#include "serialization/SerializeParser.h"

#include "foundation/Exception.h"

namespace kw {

void SerializeParser::Init() { AddProperty(NameValSeparator, "-"); }

TaggedParser::ValueFraming SerializeParser::FramingFor(const String&) const {
  // Every tag gets the same framing, with the delimiter read from the properties.
  return ValueFraming::LengthPrefix(PropertyText(NameValSeparator));
}

String SerializeParser::Wrap(const String& value, const String& tagKey) const {
  try {
    return TaggedParser::Wrap(value, tagKey);
  } catch (const Exception& cause) {
    // The failure is rethrown as a general Exception with the cause appended, so callers see both
    // messages.
    Exception failure(String("Cannot encapsulate serialized object."));
    failure += cause;
    throw failure;
  }
}

String SerializeParser::WriteList(const AttributeList& attributes) const {
  return WriteAttributeList(attributes);
}

AttributeList SerializeParser::ReadList(const String& text) const {
  return ReadAttributeList(text);
}

String SerializeParser::WriteMembers(const std::function<AttributeList()>& gather) const {
  return WriteList(gather());
}

}  // namespace kw
