#pragma once

// A list of Serializable objects with a cursor, itself Serializable.
//
// Ownership: a list owns its slots by default; Add then stores a Clone of
// the object given and the list deletes what it holds. A list told not to
// own (SetOwner(false)) stores the pointers as given and never deletes them.
//
// The cursor is -1 (before the first element) after construction and Clear;
// Next() past the last element puts it at Count(), Previous() before the
// first at -1; neither fails. Add inserts at InsertPosition (after the
// cursor for a plain list) and leaves the cursor on the new element; Remove
// takes the element at RemovePosition (the cursor for a plain list) and moves
// the cursor back one. Capacity grows 10, 20, 40, ... as needed.
//
// Serialized form: one member "SERIALIZED_OBJECT_LIST" whose value is a
// SerializedObject holding the list's name and then each element's own
// Serialize text, as items. Reading it back needs a prototype of the element
// class or a factory (SetPrototype / SetFactory, or the Deserialize overloads
// that take one); each item is read into a fresh clone of the prototype (or
// into an object the factory makes from the item), which the list adopts.
//
//   ObjectList neurons;
//   neurons.Add(&neuron);                          // stores a copy
//   String text = neurons.Serialize();
//   ObjectList copy;
//   copy.Deserialize(nullptr, text, Neuron());     // with a prototype
//
// Not synchronised: one thread uses a list at a time.

#include <memory>

#include "serialization/Serializable.h"

namespace kw {

class Factory;

class ObjectList : public Serializable {
 public:
  ObjectList() = default;
  // A list with room for capacity objects.
  explicit ObjectList(int capacity);
  // Copies the objects (clones when other owns them, the same pointers when
  // it does not) and the cursor, growth and ownership settings.
  ObjectList(const ObjectList& other);
  ObjectList(ObjectList&& other) noexcept;
  ObjectList& operator=(const ObjectList& other);
  ObjectList& operator=(ObjectList&& other) noexcept;
  ~ObjectList() override;
  ObjectList* Clone() const override { return new ObjectList(*this); }

  // Stores a copy of object (the object itself in a list that does not own
  // its slots) at InsertPosition(object) when atInsertPosition is true, at
  // the cursor otherwise; returns the stored object. Fails with
  // IndexOutOfBoundsException "List can't grow." when full and not growable.
  // The keyed lists read the flag as "replace an object of the same name".
  virtual Serializable* Add(const Serializable* object, bool atInsertPosition = true);
  // As Add, but the list takes object itself instead of a copy. Fails with
  // InvalidStateException on a list that does not own its slots.
  Serializable* Adopt(std::unique_ptr<Serializable> object, bool atInsertPosition = true);
  ObjectList& operator+=(const Serializable* object);
  // Adds copies of the objects of other, in other's order.
  ObjectList& operator+=(const ObjectList& other);

  // Takes out the object at RemovePosition(object). With destroy false the
  // caller receives it and owns it; with destroy true it is deleted (when the
  // list owns it) and null is returned. Fails with IndexOutOfBoundsException
  // "Position out of object list bounds." when there is no such element.
  Serializable* Remove(const Serializable* object = nullptr, bool destroy = true);
  // Removes every object and puts the cursor before the first.
  void Clear();

  // Element i; fails with "Position out of object list bounds." outside
  // [0, Count() - 1].
  Serializable* operator[](int i) const {
    CheckCount(i);
    return slots_[i].object;
  }
  // Slot i; fails with "Position out of array bounds." outside
  // [0, Capacity() - 1], and yields null for a free slot.
  Serializable* Get(int i) const;
  // The element at the cursor, or null when the cursor is before the first
  // or after the last element.
  Serializable* Current() const;

  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  bool IsEmpty() const { return count_ == 0; }
  bool IsFull() const { return count_ == capacity_; }
  int GetPosition() const { return cursor_; }
  bool IsFirst() const { return count_ > 0 && cursor_ == 0; }
  bool IsLast() const { return count_ > 0 && cursor_ == count_ - 1; }
  void BeforeFirst() { cursor_ = -1; }
  void AfterLast() { cursor_ = count_; }
  // Move the cursor one step and return the element there (null past an end).
  Serializable* Next();
  Serializable* Previous();
  // Accepts -1 to Count(); fails with "Position out of object list bounds."
  // otherwise.
  void SetPosition(int position);
  // Reverses the order of the elements.
  void Reverse();
  // Adds increment slots; an increment below 1 doubles the capacity (10 for
  // an empty one). Fails with "List can't grow." when not growable.
  void Resize(int increment);

  bool CanGrow() const { return canGrow_; }
  void SetGrowable(bool canGrow) { canGrow_ = canGrow; }
  bool OwnsSlots() const { return ownsSlots_; }
  void SetOwner(bool ownsSlots) { ownsSlots_ = ownsSlots; }

  // The prototype or factory used to read elements back. The list keeps a
  // copy of the prototype; the factory is not owned and must outlive its use.
  void SetPrototype(const Serializable& prototype);
  void SetFactory(Factory* factory);
  using Serializable::Deserialize;
  void Deserialize(const SerializationParser* parser, const SerializedObject& text,
                   const Serializable& prototype);
  void Deserialize(const SerializationParser* parser, const SerializedObject& text,
                   Factory& factory);

  AttributeList GetAllMembers(const SerializationParser* parser) const override;
  // Fails with NotInitializedException when neither a prototype nor a
  // factory has been given, and with IndexOutOfBoundsException "List can't
  // grow." when a list that may not grow has fewer slots than the text has
  // elements. A failure leaves the elements as they were.
  void SetAllMembers(const AttributeList& members, const SerializationParser* parser) override;

 protected:
  // Where Add and Remove act: after the cursor and at the cursor.
  virtual int InsertPosition(const Serializable* object) const;
  virtual int RemovePosition(const Serializable* object) const;
  // Stores object (already a copy, or shared) at position, shifting the
  // later elements up; the cursor ends on it.
  Serializable* InsertAt(int position, Serializable* object);
  // Replaces the element at position, deleting the old one when owned.
  Serializable* ReplaceAt(int position, Serializable* object);
  // A copy of object when the list owns its slots, else object itself.
  Serializable* Stored(const Serializable* object) const;
  // Whether a prototype or a factory has been given.
  bool HasReader() const { return prototype_ != nullptr || factory_ != nullptr; }
  // Puts stored (the list's copy, the caller's object in a list that does
  // not own its slots, or an adopted object) into the list as Add does and
  // returns the element that is in the list afterwards. Deletes stored when
  // it is owned and not kept, also on failure.
  virtual Serializable* Place(Serializable* stored, bool atInsertPosition);
  // Makes one element from an item of the serialized list: a clone of the
  // prototype read from item, or the factory's object. Fails with
  // NotInitializedException when neither is set.
  virtual std::unique_ptr<Serializable> ReadElement(const SerializationParser* parser,
                                                    const SerializedObject& item) const;
  // Adds an element read by SetAllMembers: at the end of a plain list.
  virtual void AddRead(std::unique_ptr<Serializable> element);
  // Moves the cursor to RemovePosition(nullptr) and returns the element
  // there; null (cursor unchanged) when the list is empty.
  Serializable* CursorToRemovePosition();
  // The in-use marks of the slots, for pools handing elements out.
  bool SlotInUse(int i) const;
  void SetSlotInUse(int i, bool inUse);

 private:
  enum SHIFT_DIRECTION { SHIFT_DOWN = -1, SHIFT_UP = 1 };
  struct Slot {
    Serializable* object;
    bool inUse;
  };

  void CheckCount(int position) const {
    if (position < 0 || position >= count_) ThrowOutOfList();
  }
  [[noreturn]] static void ThrowOutOfList();
  void EnsureRoom();
  // Moves the occupied slots from position on one slot in direction.
  void Shift(int position, SHIFT_DIRECTION direction);
  void DeleteAll();
  void CopyFrom(const ObjectList& other);
  void MoveFrom(ObjectList& other);

  Slot* slots_ = nullptr;
  int capacity_ = 0;
  int count_ = 0;
  int cursor_ = -1;
  bool canGrow_ = true;
  bool ownsSlots_ = true;
  std::unique_ptr<Serializable> prototype_;
  Factory* factory_ = nullptr;
};

}  // namespace kw
