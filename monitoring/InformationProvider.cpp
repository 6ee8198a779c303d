/*
 * The one-argument Get forwards to the virtual two-argument Get with an empty AttributeList. A
 * provider serializes as an empty attribute list and deserializes nothing.
 */
#include "monitoring/InformationProvider.h"

#include "serialization/ParserFactory.h"

namespace kw {

List<NewString> InformationProvider::Get(const NewString& item) { return Get(item, AttributeList()); }

SerializedObject InformationProvider::Serialize(const SerializationParser* parser) const {
  return SerializedObject(ParserFactory::ParserOrDefault(parser).WriteAttributeList(AttributeList()));
}

void InformationProvider::Deserialize(const SerializationParser*, const SerializedObject&) {}

}  // namespace kw
