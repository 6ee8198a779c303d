/*
 * Looks prototypes up by key after Populate has run once, and clones them to make new objects. It
 * rebuilds serialized objects by reading the "TYPE" property from the text's properties section,
 * then creating and filling the object.
 */
#include "serialization/Factory.h"

#include "foundation/Exception.h"
#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"

namespace kw {

void Factory::EnsurePopulated() {
  // call_once makes racing first callers wait until Populate finishes, so none sees a partly
  // filled list.
  std::call_once(populated_, [this] { Populate(); });
}

Serializable* Factory::Get(const String& key) {
  EnsurePopulated();
  const int position = prototypes_.IndexOf(key);
  if (position >= 0) return prototypes_[position];
  try {
    return DefaultPrototype();
  } catch (const Exception& cause) {
    ItemNotFoundException failure(String("Item \"") + key +
                                  String("\" not found in factory class \"") +
                                  GetFactoryName() + String("\". "));
    // The cause is appended, so the message names the key and also tells why the default prototype
    // failed.
    failure += cause;
    throw failure;
  }
}

std::unique_ptr<Serializable> Factory::Create(const String& key) {
  // Get throws when neither a prototype nor a default exists, so Clone is only called on a real
  // prototype.
  return std::unique_ptr<Serializable>(Get(key)->Clone());
}

std::unique_ptr<Serializable> Factory::CreateFromSerialized(const SerializedObject& text) {
  SerializationParser* parser = ParserFactory::Instance().GetParser(String("SERIALIZE"));
  AttributeList properties;
  AttributeList members;
  // Splits the text only to learn its type; Deserialize then reads the whole text again with the
  // same parser.
  Serializable::Split(parser, text, properties, members);
  std::unique_ptr<Serializable> object = Create(Serializable::TypeOf(properties));
  object->Deserialize(parser, text);
  return object;
}

std::unique_ptr<Serializable> Factory::CreateFromSerialized(const SerializedObject& text,
                                                            const SerializationParser* parser) {
  AttributeList properties;
  AttributeList members;
  Serializable::Split(parser, text, properties, members);
  std::unique_ptr<Serializable> object = Create(Serializable::TypeOf(properties));
  // Fills the object from the sections already split, so the text passes through the parser once.
  object->DeserializeSections(parser, properties, members);
  return object;
}

const KeyedObjectList& Factory::GetPrototypes() {
  EnsurePopulated();
  return prototypes_;
}

Serializable* Factory::DefaultPrototype() {
  throw ItemNotFoundException(String("No default prototype specified."));
}

Serializable* Factory::AddPrototype(const Serializable& prototype, bool replace) {
  return prototypes_.Add(&prototype, replace);
}

}  // namespace kw
