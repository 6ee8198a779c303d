#pragma once

// An ObjectList kept sorted by object name (the String ordering, in which a
// proper prefix sorts after the longer text: "abc" < "ab"), with lookup by
// binary search. Add reads its flag as "replace": an object whose name is
// already present replaces the old one when replace is true and is dropped
// (the old one kept and returned) when it is false. Objects of a new name go
// to their sorted place. Remove(object) takes out the element of object's
// name (the element at the cursor when object is null).

#include "serialization/ObjectList.h"

namespace kw {

class KeyedObjectList : public ObjectList {
 public:
  KeyedObjectList() = default;
  KeyedObjectList* Clone() const override { return new KeyedObjectList(*this); }

  Serializable* Add(const Serializable* object, bool replace = true) override;
  // The element named name; fails with ItemNotFoundException (empty message).
  Serializable* Find(const String& name) const;
  // The position of the element named name, or -1.
  int IndexOf(const String& name) const;
  bool Contains(const String& name) const { return IndexOf(name) >= 0; }

 protected:
  int InsertPosition(const Serializable* object) const override;
  int RemovePosition(const Serializable* object) const override;
  Serializable* Place(Serializable* stored, bool replace) override;
  void AddRead(std::unique_ptr<Serializable> element) override;
  // The first position whose name is not less than name; found tells
  // whether that element is named name.
  int LowerBound(const String& name, bool& found) const;
  // Puts stored, whose name is absent, at the position LowerBound found for
  // it, as Place would; the cursor ends on it.
  Serializable* InsertFound(int position, Serializable* stored);
};

}  // namespace kw
