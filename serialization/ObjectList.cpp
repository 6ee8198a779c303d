/*
 * Stores Serializable pointers in a growable array of slots with a cursor, and turns the list into
 * one serialized member and back. Every insertion goes through Place, which makes room, asks the
 * virtual InsertPosition where to go and calls InsertAt. Removal asks RemovePosition, so derived
 * lists change the order by overriding these two. Whether the slots own their objects decides
 * whether Add clones, whether copies clone, and whether removal and clearing delete. Reading
 * builds all elements through ReadElement first, then clears the list and hands each element to
 * the virtual AddRead.
 */
#include "serialization/ObjectList.h"

#include <cstring>
#include <utility>
#include <vector>

#include "foundation/Exception.h"
#include "serialization/Attribute.h"
#include "serialization/AttributeList.h"
#include "serialization/Factory.h"

namespace kw {
namespace {

constexpr const char* kListMember = "SERIALIZED_OBJECT_LIST";
constexpr int kFirstCapacity = 10;

}  // namespace

ObjectList::ObjectList(int capacity) {
  if (capacity > 0) Resize(capacity);
}

ObjectList::ObjectList(const ObjectList& other) : Serializable(other) { CopyFrom(other); }

ObjectList::ObjectList(ObjectList&& other) noexcept : Serializable(std::move(other)) {
  MoveFrom(other);
}

// Copies first and then moves, so a failing copy leaves this list unchanged.
ObjectList& ObjectList::operator=(const ObjectList& other) {
  if (this == &other) return *this;
  ObjectList copy(other);
  *this = std::move(copy);
  return *this;
}

ObjectList& ObjectList::operator=(ObjectList&& other) noexcept {
  if (this == &other) return *this;
  // The objects held are released before other's slots are taken over; other is left empty with
  // its cursor at -1.
  DeleteAll();
  delete[] slots_;
  Serializable::operator=(std::move(other));
  MoveFrom(other);
  return *this;
}

ObjectList::~ObjectList() {
  DeleteAll();
  delete[] slots_;
}

void ObjectList::CopyFrom(const ObjectList& other) {
  canGrow_ = other.canGrow_;
  ownsSlots_ = other.ownsSlots_;
  factory_ = other.factory_;
  if (other.prototype_) prototype_.reset(other.prototype_->Clone());
  if (other.capacity_ > 0) {
    slots_ = new Slot[other.capacity_]();
    capacity_ = other.capacity_;
  }
  try {
    // count_ grows with each slot filled, so when a Clone fails, DeleteAll deletes just the clones
    // already made.
    for (; count_ < other.count_; ++count_) {
      const Slot& slot = other.slots_[count_];
      slots_[count_] = Slot{ownsSlots_ ? slot.object->Clone() : slot.object, slot.inUse};
    }
  } catch (...) {
    DeleteAll();
    delete[] slots_;
    // CopyFrom runs in the copy constructor, and a constructor that throws runs no destructor, so
    // the array is freed here.
    throw;
  }
  cursor_ = other.cursor_;
}

void ObjectList::MoveFrom(ObjectList& other) {
  slots_ = std::exchange(other.slots_, nullptr);
  capacity_ = std::exchange(other.capacity_, 0);
  count_ = std::exchange(other.count_, 0);
  cursor_ = std::exchange(other.cursor_, -1);
  canGrow_ = other.canGrow_;
  ownsSlots_ = other.ownsSlots_;
  prototype_ = std::move(other.prototype_);
  factory_ = other.factory_;
}

void ObjectList::DeleteAll() {
  if (ownsSlots_) {
    for (int i = 0; i < count_; ++i) delete slots_[i].object;
  }
  // Slots are cleared so that no freed pointer stays readable through Get; the cursor is left for
  // callers to set.
  for (int i = 0; i < count_; ++i) slots_[i] = Slot{nullptr, false};
  count_ = 0;
}

Serializable* ObjectList::Stored(const Serializable* object) const {
  if (object == nullptr) {
    throw NullPointerException(String("A null object cannot be added to an ObjectList."));
  }
  // A list that does not own its slots stores the caller's pointer, dropping const.
  return ownsSlots_ ? object->Clone() : const_cast<Serializable*>(object);
}

Serializable* ObjectList::Add(const Serializable* object, bool atInsertPosition) {
  return Place(Stored(object), atInsertPosition);
}

Serializable* ObjectList::Adopt(std::unique_ptr<Serializable> object, bool atInsertPosition) {
  // Only an owning list would ever delete an adopted object.
  if (!ownsSlots_) {
    throw InvalidStateException(
        String("ObjectList::Adopt() needs a list that owns its objects."));
  }
  if (!object) {
    throw NullPointerException(String("A null object cannot be added to an ObjectList."));
  }
  return Place(object.release(), atInsertPosition);
}

Serializable* ObjectList::Place(Serializable* stored, bool atInsertPosition) {
  try {
    EnsureRoom();
  } catch (...) {
    // stored is already the list's copy or an adopted object, so it is deleted rather than leaked.
    if (ownsSlots_) delete stored;
    throw;
  }
  int position = atInsertPosition ? InsertPosition(stored) : cursor_;
  // Clamping example: a plain list with the cursor at -1 and atInsertPosition false inserts at 0.
  if (position < 0) position = 0;
  if (position > count_) position = count_;
  return InsertAt(position, stored);
}

ObjectList& ObjectList::operator+=(const Serializable* object) {
  Add(object, true);
  return *this;
}

ObjectList& ObjectList::operator+=(const ObjectList& other) {
  if (&other == this) {
    // Adding a list to itself goes through a copy, since Add grows the list being read.
    const ObjectList copy(other);
    return *this += copy;
  }
  for (int i = 0; i < other.count_; ++i) {
    // In a plain list, the cursor at Count() makes Add with false append, keeping other's order.
    AfterLast();
    Add(other.slots_[i].object, false);
  }
  return *this;
}

Serializable* ObjectList::InsertAt(int position, Serializable* object) {
  Shift(position, SHIFT_UP);
  // A new element always starts with its in-use mark cleared.
  slots_[position] = Slot{object, false};
  ++count_;
  cursor_ = position;
  return object;
}

Serializable* ObjectList::ReplaceAt(int position, Serializable* object) {
  CheckCount(position);
  if (ownsSlots_ && slots_[position].object != object) delete slots_[position].object;
  slots_[position].object = object;
  cursor_ = position;
  return object;
}

Serializable* ObjectList::Remove(const Serializable* object, bool destroy) {
  const int position = RemovePosition(object);
  CheckCount(position);
  Serializable* removed = slots_[position].object;
  // Shifting from position + 1 down covers the removed slot; the last slot, now free, is then
  // cleared.
  Shift(position + 1, SHIFT_DOWN);
  --count_;
  slots_[count_] = Slot{nullptr, false};
  // The cursor lands just before the next element, so Next() returns the element that followed the
  // removed one, if any; removing at 0 leaves it at -1.
  cursor_ = position - 1;
  if (!destroy) return removed;
  if (ownsSlots_) delete removed;
  return nullptr;
}

void ObjectList::Clear() {
  DeleteAll();
  cursor_ = -1;
}

Serializable* ObjectList::Get(int i) const {
  // Bounds are the capacity, not the count, so free slots can be read and yield null.
  if (i < 0 || i >= capacity_) {
    throw IndexOutOfBoundsException(String("Position out of array bounds."));
  }
  return slots_[i].object;
}

Serializable* ObjectList::Current() const {
  return cursor_ >= 0 && cursor_ < count_ ? slots_[cursor_].object : nullptr;
}

Serializable* ObjectList::Next() {
  // The cursor stops at Count() and at -1, so stepping past an end again and again returns null
  // without failing.
  if (cursor_ < count_) ++cursor_;
  return Current();
}

Serializable* ObjectList::Previous() {
  if (cursor_ > -1) --cursor_;
  return Current();
}

void ObjectList::SetPosition(int position) {
  if (position < -1 || position > count_) ThrowOutOfList();
  cursor_ = position;
}

void ObjectList::Reverse() {
  // The cursor keeps its number and so ends on a different element.
  for (int front = 0, back = count_ - 1; front < back; ++front, --back) {
    std::swap(slots_[front], slots_[back]);
  }
}

void ObjectList::Resize(int increment) {
  if (!canGrow_) throw IndexOutOfBoundsException(String("List can't grow."));
  // Example: with increment below 1, capacity 0 grows to 10, then 10 to 20 and 20 to 40.
  if (increment < 1) increment = capacity_ > 0 ? capacity_ : kFirstCapacity;
  Slot* grown = new Slot[capacity_ + increment]();
  // A Slot is a pointer and a flag, so memcpy copies the occupied slots whole; the added slots are
  // zeroed by the value-initialised new.
  if (count_ > 0) std::memcpy(static_cast<void*>(grown), slots_, sizeof(Slot) * count_);
  delete[] slots_;
  slots_ = grown;
  capacity_ += increment;
}

Serializable* ObjectList::CursorToRemovePosition() {
  // Checking for emptiness first keeps the cursor unchanged and returns null.
  if (IsEmpty()) return nullptr;
  SetPosition(RemovePosition(nullptr));
  return Current();
}

bool ObjectList::SlotInUse(int i) const {
  Get(i);
  return slots_[i].inUse;
}

void ObjectList::SetSlotInUse(int i, bool inUse) {
  Get(i);
  slots_[i].inUse = inUse;
}

// A plain list inserts right after the cursor: at 0 when the cursor is at -1.
int ObjectList::InsertPosition(const Serializable*) const { return cursor_ + 1; }

int ObjectList::RemovePosition(const Serializable*) const { return cursor_; }

void ObjectList::ThrowOutOfList() {
  throw IndexOutOfBoundsException(String("Position out of object list bounds."));
}

void ObjectList::EnsureRoom() {
  if (count_ == capacity_) Resize(0);
}

void ObjectList::Shift(int position, SHIFT_DIRECTION direction) {
  // SHIFT_UP moves the slots [position, Count()) one up and needs a free slot at Count();
  // SHIFT_DOWN moves them one down, onto position - 1.
  const int moved = count_ - position;
  if (moved <= 0) return;
  std::memmove(static_cast<void*>(slots_ + position + direction), slots_ + position,
               sizeof(Slot) * moved);
}

void ObjectList::SetPrototype(const Serializable& prototype) {
  prototype_.reset(prototype.Clone());
}

void ObjectList::SetFactory(Factory* factory) { factory_ = factory; }

void ObjectList::Deserialize(const SerializationParser* parser, const SerializedObject& text,
                             const Serializable& prototype) {
  SetPrototype(prototype);
  Serializable::Deserialize(parser, text);
}

void ObjectList::Deserialize(const SerializationParser* parser, const SerializedObject& text,
                             Factory& factory) {
  SetFactory(&factory);
  Serializable::Deserialize(parser, text);
}

AttributeList ObjectList::GetAllMembers(const SerializationParser* parser) const {
  // Elements are serialized into a vector first, so the views joined below point into texts that
  // outlive Join; the list's name is the first item.
  std::vector<SerializedObject> elements;
  elements.reserve(count_);
  for (int i = 0; i < count_; ++i) elements.push_back(slots_[i].object->Serialize(parser));
  std::vector<std::string_view> items{ViewOf(GetName())};
  for (const SerializedObject& element : elements) items.push_back(element.View());
  AttributeList members;
  members.Add(String(kListMember), SerializedObject::Join(items));
  return members;
}

// Reads every element before changing the list, so that a failure leaves
// the list as it was.
void ObjectList::SetAllMembers(const AttributeList& members, const SerializationParser* parser) {
  if (!ownsSlots_) {
    // Nobody would own the elements read.
    throw InvalidStateException(
        String("ObjectList::SetAllMembers() needs a list that owns its objects."));
  }
  std::string_view list = ViewOf(members.Find(String(kListMember)).GetValue());
  String name;
  // An empty list value leaves the name empty and reads no elements.
  if (!list.empty()) {
    const std::string_view item = SerializedObject::TakeItem(list);
    name = TextOf(item);
  }
  std::vector<std::unique_ptr<Serializable>> elements;
  while (!list.empty()) {
    elements.push_back(ReadElement(parser, SerializedObject(SerializedObject::TakeItem(list))));
  }
  // Running out of room half-way would leave the list cut short.
  if (!canGrow_ && elements.size() > static_cast<size_t>(capacity_)) {
    throw IndexOutOfBoundsException(String("List can't grow."));
  }
  Clear();
  SetName(name);
  // AddRead lets derived lists choose where each element goes; a plain list appends.
  for (auto& element : elements) AddRead(std::move(element));
}

std::unique_ptr<Serializable> ObjectList::ReadElement(const SerializationParser* parser,
                                                      const SerializedObject& item) const {
  // A factory, when set, is used in preference to the prototype.
  if (factory_ != nullptr) return factory_->CreateFromSerialized(item, parser);
  if (!prototype_) {
    throw NotInitializedException(String(
        "Neither a prototype nor a factory has been given for reading an ObjectList."));
  }
  std::unique_ptr<Serializable> element(prototype_->Clone());
  element->Deserialize(parser, item);
  return element;
}

void ObjectList::AddRead(std::unique_ptr<Serializable> element) {
  // EnsureRoom grows the array as elements arrive; a list that may not grow was checked for room
  // before Clear.
  EnsureRoom();
  InsertAt(count_, element.release());
}

}  // namespace kw
