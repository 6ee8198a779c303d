#pragma once

// A last-in, first-out ObjectList: Push inserts after the last element, Pop
// takes the last, so Pop returns the object pushed last.

#include "serialization/ObjectList.h"

namespace kw {

class ObjectStack : public ObjectList {
 public:
  ObjectStack() = default;
  ObjectStack* Clone() const override { return new ObjectStack(*this); }

  // Add(object, true); returns the stored object.
  Serializable* Push(const Serializable* object) { return Add(object, true); }
  // Remove(nullptr, false): the caller receives (and, when the stack owns its
  // objects, owns) the object. Fails with IndexOutOfBoundsException when empty.
  Serializable* Pop() { return Remove(nullptr, false); }
  // Moves the cursor to the next object Pop would take and returns it (null
  // when empty).
  Serializable* Peek() { return CursorToRemovePosition(); }

 protected:
  int InsertPosition(const Serializable*) const override { return Count(); }
  int RemovePosition(const Serializable*) const override { return Count() - 1; }
};

}  // namespace kw
