/*
 * Turns a Time into a member list with one attribute under the empty name, and writes or reads
 * that list through a parser.
 */
#include "serialization/TimeSerialization.h"

#include "serialization/ParserFactory.h"
#include "serialization/SerializationParser.h"

namespace kw {

AttributeList TimeMembers(const Time& time) {
  AttributeList members;
  // The empty name is the key that TimeFromMembers looks up, so the two must stay the same.
  members.Add(String(), time.ToString());
  return members;
}

Time TimeFromMembers(const AttributeList& members) {
  return Time::FromString(members.Find(String()).GetValue());
}

String SerializeTime(const Time& time, const SerializationParser* parser) {
  return ParserFactory::ParserOrDefault(parser).WriteAttributeList(TimeMembers(time));
}

Time DeserializeTime(const String& text, const SerializationParser* parser) {
  return TimeFromMembers(ParserFactory::ParserOrDefault(parser).ReadAttributeList(text));
}

}  // namespace kw
