#pragma once

// A first-in, first-out ObjectList: Push inserts at the front, Pop takes the
// last element, so Pop returns the object pushed first.

#include "serialization/ObjectList.h"

namespace kw {

class ObjectQueue : public ObjectList {
 public:
  ObjectQueue() = default;
  ObjectQueue* Clone() const override { return new ObjectQueue(*this); }

  // Add(object, true); returns the stored object.
  Serializable* Push(const Serializable* object) { return Add(object, true); }
  // Remove(nullptr, false): the caller receives (and, when the queue owns its
  // objects, owns) the object. Fails with IndexOutOfBoundsException when empty.
  Serializable* Pop() { return Remove(nullptr, false); }
  // Moves the cursor to the next object Pop would take and returns it (null
  // when empty).
  Serializable* Peek() { return CursorToRemovePosition(); }

 protected:
  int InsertPosition(const Serializable*) const override { return 0; }
  int RemovePosition(const Serializable*) const override { return Count() - 1; }
};

}  // namespace kw
