/*
 * Keeps an ObjectList sorted by name. LowerBound's binary search serves lookup, insertion and
 * removal. Place chooses between inserting, replacing or dropping a newcomer, and hands insertion
 * to ObjectList at the cursor.
 */
#include "serialization/KeyedObjectList.h"

#include "foundation/Exception.h"

namespace kw {

Serializable* KeyedObjectList::Add(const Serializable* object, bool replace) {
  // With replace false and the name already present, the existing element is returned and the
  // cursor put on it, without cloning object; a null object goes on to ObjectList::Add, which
  // throws.
  if (object != nullptr && !replace) {
    const int position = IndexOf(object->GetName());
    if (position >= 0) {
      SetPosition(position);
      return (*this)[position];
    }
  }
  return ObjectList::Add(object, replace);
}

Serializable* KeyedObjectList::Find(const String& name) const {
  const int position = IndexOf(name);
  if (position < 0) throw ItemNotFoundException(String());
  return (*this)[position];
}

int KeyedObjectList::IndexOf(const String& name) const {
  bool found = false;
  const int position = LowerBound(name, found);
  return found ? position : -1;
}

// Halves the span [low, high) until it is empty.
int KeyedObjectList::LowerBound(const String& name, bool& found) const {
  int low = 0;
  int high = Count();
  // Example: with names a, c, d and name b, middle 1 (c) moves high to 1 and middle 0 (a) moves
  // low to 1, so 1 is returned with found false.
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if ((*this)[middle]->GetName() < name) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  found = low < Count() && (*this)[low]->GetName() == name;
  return low;
}

int KeyedObjectList::InsertPosition(const Serializable* object) const {
  bool found = false;
  return LowerBound(object->GetName(), found);
}

int KeyedObjectList::RemovePosition(const Serializable* object) const {
  if (object == nullptr) return GetPosition();
  const int position = IndexOf(object->GetName());
  if (position < 0) throw ItemNotFoundException(String());
  return position;
}

Serializable* KeyedObjectList::Place(Serializable* stored, bool replace) {
  bool found = false;
  const int position = LowerBound(stored->GetName(), found);
  if (!found) return InsertFound(position, stored);
  if (replace) return ReplaceAt(position, stored);
  // A dropped duplicate is the list's own copy, so it is deleted here.
  if (OwnsSlots()) delete stored;
  SetPosition(position);
  return (*this)[position];
}

Serializable* KeyedObjectList::InsertFound(int position, Serializable* stored) {
  // At the cursor, set to the place found: no second search.
  const int cursor = GetPosition();
  SetPosition(position);
  try {
    return ObjectList::Place(stored, false);
  } catch (...) {
    // Restores the cursor when ObjectList::Place fails, for instance on a full list that may not
    // grow.
    SetPosition(cursor);
    throw;
  }
}

void KeyedObjectList::AddRead(std::unique_ptr<Serializable> element) {
  // With replace false, a name read twice keeps the first element read.
  Place(element.release(), false);
}

}  // namespace kw
