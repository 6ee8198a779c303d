#pragma once

// The serialized form of Time: one member attribute with an empty name whose
// value is Time::ToString() (the low 32 bits of the seconds in decimal).
//
//   AttributeList members = TimeMembers(time);          // {"" = "86400"}
//   String text = SerializeTime(time, parser);          // "11-9-0-5-86400" in "SERIALIZE"
//   Time back = DeserializeTime(text, parser);

#include "foundation/String.h"
#include "foundation/Time.h"
#include "serialization/AttributeList.h"

namespace kw {

class SerializationParser;

AttributeList TimeMembers(const Time& time);
// Time::FromString of the member with the empty name; fails with
// ItemNotFoundException when it is missing.
Time TimeFromMembers(const AttributeList& members);

// WriteAttributeList of TimeMembers(time) (a null parser means "SERIALIZE").
String SerializeTime(const Time& time, const SerializationParser* parser);
// Reads what SerializeTime wrote.
Time DeserializeTime(const String& text, const SerializationParser* parser);

}  // namespace kw
