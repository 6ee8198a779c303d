#pragma once

// The attributes of an object or of a syntax: Attribute objects kept sorted
// by name (String ordering: "abc" < "ab") with unique names, found by binary
// search. The list owns copies of what is added.
//
//   AttributeList members;
//   members.Add("Bias", "0.5");                 // replaces an existing "Bias"
//   members.Add(Attribute("Bias", "1"), false); // keeps the existing one
//   members.Find("Bias").GetValue();            // "0.5"
//
// Readers and property tables add with replace false, so the first
// occurrence of a name wins. Objects other than attributes can be put in
// through the ObjectList interface; reaching one through this interface fails
// with IncompatibleTypeException.

#include <memory>

#include "serialization/Attribute.h"
#include "serialization/KeyedObjectList.h"

namespace kw {

class AttributeList : public KeyedObjectList {
 public:
  AttributeList() = default;
  AttributeList* Clone() const override { return new AttributeList(*this); }

  using KeyedObjectList::Add;
  // A copy of attribute at its sorted place. When the name exists, replace
  // true overwrites it and replace false keeps it; returns the attribute of
  // that name now in the list.
  Attribute& Add(const Attribute& attribute, bool replace = true);
  Attribute& Add(String name, String value, bool replace = true);
  // As Add, taking attribute itself instead of a copy.
  Attribute& Adopt(std::unique_ptr<Attribute> attribute, bool replace = true);

  // The attribute named name. Fails with ItemNotFoundException (empty
  // message), or IncompatibleTypeException "Cannot handle non-attributes in
  // attribute list." for an element that is not an attribute.
  const Attribute& Find(const String& name) const;
  Attribute& Find(const String& name);
  // The attribute at index; fails with IndexOutOfBoundsException
  // "Position out of object list bounds." outside [0, Count() - 1], or as Find.
  const Attribute& Get(int index) const;
  Attribute& Get(int index);
  // The attribute at the cursor; fails with IndexOutOfBoundsException when the
  // cursor is on no element, or IncompatibleTypeException "Cannot handle
  // non-Attribute items in attributelist." for an element that is not an
  // attribute.
  const Attribute& Current() const;
  Attribute& Current();

  // Same count and pairwise equal attributes in list order.
  bool operator==(const AttributeList& other) const;
  bool operator!=(const AttributeList& other) const { return !(*this == other); }

 protected:
  // Reads an Attribute when neither a prototype nor a factory is set.
  std::unique_ptr<Serializable> ReadElement(const SerializationParser* parser,
                                            const SerializedObject& item) const override;
};

}  // namespace kw
