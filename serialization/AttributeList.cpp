/*
 * Narrows the Serializable elements of the keyed list to Attribute on every access. Each accessor
 * calls the KeyedObjectList member and passes the result through AsAttribute, which throws
 * IncompatibleTypeException for anything that is not an Attribute. Reading builds plain Attribute
 * elements unless a prototype or factory is set.
 */
#include "serialization/AttributeList.h"

#include <typeinfo>
#include <utility>

#include "foundation/Exception.h"

namespace kw {
namespace {

// An exact type match skips dynamic_cast. A subclass of Attribute still passes through the cast; a
// null element fails the cast and throws.
Attribute& AsAttribute(Serializable* element, const char* message) {
  if (element != nullptr && typeid(*element) == typeid(Attribute)) {
    return static_cast<Attribute&>(*element);  // the common case, without a cast search
  }
  auto* attribute = dynamic_cast<Attribute*>(element);
  if (attribute == nullptr) throw IncompatibleTypeException(String(message));
  return *attribute;
}

constexpr const char* kNotAttribute = "Cannot handle non-attributes in attribute list.";
constexpr const char* kNotAttributeAtCursor = "Cannot handle non-Attribute items in attributelist.";

}  // namespace

Attribute& AttributeList::Add(const Attribute& attribute, bool replace) {
  // The element returned may be an existing one kept because replace is false, so it can be a
  // non-attribute and throw.
  return AsAttribute(KeyedObjectList::Add(&attribute, replace), kNotAttribute);
}

Attribute& AttributeList::Add(String name, String value, bool replace) {
  // Builds the new Attribute in place and adopts it, avoiding the copy that Add of an Attribute
  // makes.
  return Adopt(std::make_unique<Attribute>(std::move(name), std::move(value)), replace);
}

Attribute& AttributeList::Adopt(std::unique_ptr<Attribute> attribute, bool replace) {
  return AsAttribute(KeyedObjectList::Adopt(std::move(attribute), replace), kNotAttribute);
}

const Attribute& AttributeList::Find(const String& name) const {
  return AsAttribute(KeyedObjectList::Find(name), kNotAttribute);
}

Attribute& AttributeList::Find(const String& name) {
  return AsAttribute(KeyedObjectList::Find(name), kNotAttribute);
}

const Attribute& AttributeList::Get(int index) const {
  return AsAttribute((*this)[index], kNotAttribute);
}

Attribute& AttributeList::Get(int index) { return AsAttribute((*this)[index], kNotAttribute); }

const Attribute& AttributeList::Current() const {
  return const_cast<AttributeList*>(this)->Current();
}

Attribute& AttributeList::Current() {
  Serializable* element = KeyedObjectList::Current();
  // An empty cursor is reported as out of bounds before any type check.
  if (element == nullptr) {
    throw IndexOutOfBoundsException(String("Position out of object list bounds."));
  }
  return AsAttribute(element, kNotAttributeAtCursor);
}

bool AttributeList::operator==(const AttributeList& other) const {
  if (Count() != other.Count()) return false;
  // Uses Get on both sides, so a non-attribute element in either list throws rather than comparing
  // unequal.
  for (int i = 0; i < Count(); ++i) {
    if (Get(i) != other.Get(i)) return false;
  }
  return true;
}

std::unique_ptr<Serializable> AttributeList::ReadElement(const SerializationParser* parser,
                                                         const SerializedObject& item) const {
  if (HasReader()) return KeyedObjectList::ReadElement(parser, item);
  auto attribute = std::make_unique<Attribute>();
  attribute->Deserialize(parser, item);
  return attribute;
}

}  // namespace kw
