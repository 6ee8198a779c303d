#pragma once

// A DynamicArray with an element count, a cursor and list operations.
//
//   List<int> numbers{1, 2, 3};
//   numbers.Append(4);
//   numbers.SetPosition(0);
//   numbers.Insert(List<int>{7, 8}, LIST_INSERT_AFTER);   // 1 7 8 2 3 4, cursor 2
//   int total = numbers.Join(0);                         // 25
//
// Positions are element indexes in [0, Count() - 1]. A position check fails
// with IndexOutOfBoundsException "Position out of object list bounds." (or
// "Position out of object list bounds. List is Empty." on an empty list,
// where only position 0 passes).
//
// Searches (Find, FindAnyOf) scan from element 0 forward whatever start and
// direction are given; callers rely on that.
//
// Ordering: a longer list is less than a shorter one (as texts: "abc" <
// "ab"); lists of equal length compare element by element. Lists of plain
// numbers compare their raw bytes as one memory comparison.
//
// Element copies go through T's assignment, so any copyable T with a default
// constructor serves. Not synchronised: one thread uses a list at a time.

#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "foundation/ByteSearch.h"
#include "foundation/DynamicArray.h"
#include "foundation/Exception.h"

namespace kw {

// Used directly as the step of a move.
enum LIST_NAVIGATION_DIRECTION { LIST_BACKWARD = -1, LIST_FORWARD = 1 };
// Where Insert puts the new elements: before or after the cursor.
enum LIST_INSERT_POSITION { LIST_INSERT_BEFORE = 0, LIST_INSERT_AFTER = 1 };

// Asks a list (or NewString) for room for count elements without adding any.
struct Room {
  unsigned count;
};

class NewString;

template <class T>
class List : public DynamicArray<T> {
  using Base = DynamicArray<T>;

 public:
  List() = default;
  // Empty, with room for room.count elements.
  explicit List(Room room) : Base(room.count) {}
  // Over n elements of external storage, not owned; a later copy copies them.
  List(T* data, unsigned n) : Base(data, n), count_(n) {}
  // The one-element list: List<int>(5) is [5]; List<int>(Room{5}) is empty.
  explicit List(const T& element) { Append(element); }
  List(std::initializer_list<T> elements) {
    this->EnsureSize(static_cast<unsigned>(elements.size()));
    for (const T& element : elements) Append(element);
  }
  // A copy (the hand-over of other's storage when other is volatile), with
  // other's cursor and wrap setting.
  List(const List& other) : Base() { Assign(other); }
  List(List&& other) noexcept
      : Base(std::move(other)),
        count_(std::exchange(other.count_, 0)),
        cursor_(std::exchange(other.cursor_, 0)),
        wraps_(other.wraps_) {}
  ~List() override = default;

  List& operator=(const List& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  List& operator=(List&& other) noexcept {
    if (this == &other) return *this;
    Base::operator=(std::move(other));
    count_ = std::exchange(other.count_, 0);
    cursor_ = std::exchange(other.cursor_, 0);
    wraps_ = other.wraps_;
    return *this;
  }

  // Always a real copy, whatever the volatile flag.
  List* Clone() const override {
    auto* copy = new List(Room{count_});
    copy->CopyOntoArray(this->data_, count_, 0);
    copy->cursor_ = cursor_;
    copy->wraps_ = wraps_;
    copy->canGrow_ = this->canGrow_;
    return copy;
  }

  // The DynamicArray operations, keeping the count: a copy takes other's
  // count (all its elements when other is a plain DynamicArray).
  void CopyVolatile(DynamicArray<T>& other) override {
    const unsigned otherCount = ElementsIn(other);
    Base::CopyVolatile(other);
    count_ = otherCount;
    cursor_ = 0;
    if (auto* list = dynamic_cast<List*>(&other)) list->count_ = list->cursor_ = 0;
  }
  void Copy(const DynamicArray<T>& other) override {
    const unsigned otherCount = ElementsIn(other);
    CopyOntoArray(other.Data(), otherCount, 0);
    TrimTo(otherCount);
  }
  void Share(const DynamicArray<T>& other) override {
    const unsigned otherCount = ElementsIn(other);
    Base::Share(other);
    count_ = otherCount;
    if (cursor_ >= count_) cursor_ = 0;
  }
  // As DynamicArray; the count grows to cover the copied elements.
  void CopyOntoArray(const T* source, unsigned count, unsigned offset) override {
    Base::CopyOntoArray(source, count, offset);
    if (count > 0 && offset + count > count_) count_ = offset + count;
  }
  List* MakeNew(unsigned size) const override { return new List(Room{size}); }

  unsigned Count() const { return count_; }
  unsigned ElementCount() const override { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  unsigned LastIndex() const { return count_ == 0 ? 0 : count_ - 1; }
  // Element i of the storage, not checked against the count; the storage
  // grows as for DynamicArray when i lies beyond it.
  T* Get(unsigned i) { return this->GetPointer(i); }
  using Base::operator[];

  // Iteration over the elements in use.
  T* begin() { return this->data_; }
  T* end() { return this->data_ + count_; }
  const T* begin() const { return this->data_; }
  const T* end() const { return this->data_ + count_; }

  // Cursor.
  void SetPosition(unsigned position) {
    CheckPosition(position);
    cursor_ = position;
  }
  unsigned GetPosition() const { return cursor_; }
  void First() { cursor_ = 0; }
  void Last() { cursor_ = LastIndex(); }
  bool IsFirst() const { return cursor_ == 0; }
  bool IsLast() const { return cursor_ == LastIndex(); }
  // A step past an end fails with "Step is beyond list boundaries." unless
  // the list wraps, in which case it lands on the other end.
  void Next() { Step(1); }
  void Previous() { Step(-1); }
  // The element at the cursor; fails on an empty list.
  T& Current() {
    CheckNotEmpty();
    return this->data_[cursor_];
  }
  const T& Current() const {
    CheckNotEmpty();
    return this->data_[cursor_];
  }
  void SetWrap(bool wraps) { wraps_ = wraps; }
  bool Wraps() const { return wraps_; }

  List& Append(const T& element) {
    if (count_ >= this->size_) {
      T saved(element);  // element may live in the storage that growth frees
      this->EnsureSize(count_ + 1);
      this->data_[count_++] = std::move(saved);
    } else {
      this->data_[count_] = element;
      ++count_;
    }
    return *this;
  }
  List& Append(T&& element) {
    if (count_ >= this->size_) {
      T saved(std::move(element));
      this->EnsureSize(count_ + 1);
      this->data_[count_++] = std::move(saved);
    } else {
      this->data_[count_] = std::move(element);
      ++count_;
    }
    return *this;
  }
  List& Append(const List& other) {
    CopyOntoArray(other.data_, other.count_, count_);
    return *this;
  }
  List& operator+=(const T& element) { return Append(element); }
  List& operator+=(const List& other) { return Append(other); }
  // This list followed by other.
  List operator+(const List& other) const {
    List result(Room{count_ + other.count_});
    result.CopyOntoArray(this->data_, count_, 0);
    result.CopyOntoArray(other.data_, other.count_, count_);
    return result;
  }
  // The elements of this list that other does not contain, in order.
  List operator-(const List& other) const {
    List result(Room{count_});
    if constexpr (kIsByte) {
      bool excluded[256] = {};
      for (T element : other) excluded[static_cast<unsigned char>(element)] = true;
      for (T element : *this) {
        if (!excluded[static_cast<unsigned char>(element)]) result.Append(element);
      }
    } else {
      for (const T& element : *this) {
        if (!other.Contains(element)) result.Append(element);
      }
    }
    return result;
  }

  // Cuts the list at cursor + where and puts items in between; the cursor
  // moves to cursor + items.Count() * where. On an empty list the result is
  // items with the cursor unchanged.
  void Insert(const List& items, LIST_INSERT_POSITION where) {
    if (items.count_ == 0) return;
    if (this->Aliases(items.data_) || items.Aliases(this->data_)) {
      List copy(Room{items.count_});
      copy.CopyOntoArray(items.data_, items.count_, 0);
      Insert(copy, where);
      return;
    }
    if (count_ == 0) {
      CopyOntoArray(items.data_, items.count_, 0);
      return;
    }
    const unsigned cut = std::min(cursor_ + static_cast<unsigned>(where), count_);
    const unsigned added = items.count_;
    this->EnsureSize(count_ + added);
    ShiftUp(cut, added);
    for (unsigned i = 0; i < added; ++i) this->data_[cut + i] = items.data_[i];
    count_ += added;
    cursor_ += added * static_cast<unsigned>(where);
  }

  // Removes the element at the cursor; the cursor moves back by one unless
  // it is 0. Fails on an empty list.
  void RemoveCurrent() {
    CheckNotEmpty();
    for (unsigned i = cursor_ + 1; i < count_; ++i) this->data_[i - 1] = std::move(this->data_[i]);
    --count_;
    if constexpr (!std::is_trivially_copyable_v<T>) this->data_[count_] = T();
    if (cursor_ > 0) --cursor_;
  }
  // Empties the list (the storage stays) and puts the cursor at 0.
  void Clear() {
    if constexpr (!std::is_trivially_copyable_v<T>) {
      for (unsigned i = 0; i < count_; ++i) this->data_[i] = T();
    }
    count_ = 0;
    cursor_ = 0;
  }

  // A copy of count elements from start; positions start and
  // start + count - 1 are checked. A count of 0 gives an empty list for any
  // start up to Count().
  List SubList(unsigned start, unsigned count) const {
    if (count == 0) {
      if (start > count_) CheckPosition(start);
      return List();
    }
    CheckPosition(start);
    if (count > count_ - start) CheckPosition(count_ == 0 ? 1 : count_);
    List result(Room{count});
    result.CopyOntoArray(this->data_ + start, count, 0);
    return result;
  }
  // Exchanges elements i and j; both positions are checked.
  void Swap(unsigned i, unsigned j) {
    CheckPosition(i);
    CheckPosition(j);
    CheckNotEmpty();
    std::swap(this->data_[i], this->data_[j]);
  }

  bool Contains(const T& element) const { return IndexOf(element) < count_; }
  // True when items occur as one contiguous run; false for an empty items.
  bool Contains(const List& items) const { return IndexOfRun(items) < count_; }
  unsigned CountOf(const T& element) const {
    unsigned found = 0;
    for (const T& candidate : *this) found += candidate == element ? 1 : 0;
    return found;
  }
  // Index of the first element equal to x, scanning from 0 forward whatever
  // start and direction are; fails with ItemNotFoundException "None of the
  // items requested could be found.".
  unsigned Find(const T& x, unsigned start = 0,
                LIST_NAVIGATION_DIRECTION direction = LIST_FORWARD) const {
    (void)start;
    (void)direction;
    const unsigned index = IndexOf(x);
    if (index >= count_) ThrowNotFound();
    return index;
  }
  // Index of the first element contained in xs, scanning as Find.
  unsigned FindAnyOf(const List& xs, unsigned start = 0,
                     LIST_NAVIGATION_DIRECTION direction = LIST_FORWARD) const {
    (void)start;
    (void)direction;
    const unsigned index = IndexOfAny(xs);
    if (index >= count_) ThrowNotFound();
    return index;
  }

  // The first element combined with each further one as separator + element
  // (the sum for numbers, the joined text for texts); separator alone for an
  // empty list.
  T Join(const T& separator) const {
    if (count_ == 0) return separator;
    T result = this->data_[0];
    for (unsigned i = 1; i < count_; ++i) {
      if constexpr (requires(T & a, const T& b) { a += b; }) {
        result += separator;
        result += this->data_[i];
      } else {
        result = result + separator + this->data_[i];
      }
    }
    return result;
  }

  // -1, 0 or 1 by the first differing element of the common length (a raw
  // memory comparison for plain numbers); 0 when one list is a prefix of the
  // other.
  virtual int Compare(const List& other) const {
    const unsigned common = std::min(count_, other.count_);
    if (common == 0) return 0;
    if constexpr (kRawComparable) {
      const int order = std::memcmp(this->data_, other.data_, sizeof(T) * common);
      return (order > 0) - (order < 0);
    } else if constexpr (requires(const T& a, const T& b) { a < b; }) {
      for (unsigned i = 0; i < common; ++i) {
        if (this->data_[i] == other.data_[i]) continue;
        return this->data_[i] < other.data_[i] ? -1 : 1;
      }
      return 0;
    } else {
      for (unsigned i = 0; i < common; ++i) {
        if (!(this->data_[i] == other.data_[i])) return 1;
      }
      return 0;
    }
  }
  bool operator==(const List& other) const {
    return count_ == other.count_ && (count_ == 0 || Compare(other) == 0);
  }
  bool operator!=(const List& other) const { return !(*this == other); }
  bool operator<(const List& other) const {
    if (other.count_ == 0) return false;
    if (count_ == 0) return true;
    if (other.count_ < count_) return true;
    return Compare(other) < 0;
  }
  bool operator>(const List& other) const {
    if (count_ == 0) return false;
    if (other.count_ == 0) return true;
    if (other.count_ > count_) return true;
    return Compare(other) > 0;
  }

  // Each element as its text: numbers in decimal, characters as one-character
  // texts, objects through their ToString().
  List<NewString> ToNewStringList() const;
  explicit operator List<NewString>() const requires(!std::is_same_v<T, NewString>) {
    return ToNewStringList();
  }

  // Not supported: fails with NotImplementedException.
  [[noreturn]] void Reverse() {
    throw NotImplementedException(String("List<LIST_ARRAY_OBJ_TYPE>::Reverse not implemented"));
  }

  // Fails unless position names an element (the position check, which on an
  // empty list also refuses position 0).
  void CheckElement(unsigned position) const {
    CheckNotEmpty();
    CheckPosition(position);
  }

 protected:
  static constexpr bool kIsByte = std::is_integral_v<T> && sizeof(T) == 1;
  static constexpr bool kRawComparable =
      std::is_trivially_copyable_v<T> &&
      (std::has_unique_object_representations_v<T> || std::is_floating_point_v<T>);

  void CheckPosition(unsigned position) const {
    if (count_ == 0) {
      if (position != 0) {
        throw IndexOutOfBoundsException(
            String("Position out of object list bounds. List is Empty."));
      }
      return;
    }
    if (position >= count_) {
      throw IndexOutOfBoundsException(String("Position out of object list bounds."));
    }
  }
  void CheckNotEmpty() const {
    if (count_ == 0) {
      throw IndexOutOfBoundsException(String("Position out of object list bounds. List is Empty."));
    }
  }
  [[noreturn]] static void ThrowNotFound() {
    throw ItemNotFoundException(String("None of the items requested could be found."));
  }

  // Index of the first element equal to x, or count_ when there is none.
  unsigned IndexOf(const T& x) const {
    if (count_ == 0) return 0;
    if constexpr (kIsByte) {
      const void* hit = std::memchr(this->data_, static_cast<unsigned char>(x), count_);
      return hit == nullptr ? count_
                            : static_cast<unsigned>(static_cast<const T*>(hit) - this->data_);
    } else {
      unsigned i = 0;
      while (i < count_ && !(this->data_[i] == x)) ++i;
      return i;
    }
  }
  unsigned IndexOfAny(const List& xs) const {
    if constexpr (kIsByte) {
      bool wanted[256] = {};
      for (T x : xs) wanted[static_cast<unsigned char>(x)] = true;
      unsigned i = 0;
      while (i < count_ && !wanted[static_cast<unsigned char>(this->data_[i])]) ++i;
      return i;
    } else {
      unsigned i = 0;
      while (i < count_ && !xs.Contains(this->data_[i])) ++i;
      return i;
    }
  }
  // Index of the first run equal to items at or after from, or count_ (also
  // for empty items).
  unsigned IndexOfRun(const List& items, unsigned from = 0) const {
    if (items.count_ == 0 || from >= count_ || items.count_ > count_ - from) return count_;
    if constexpr (kIsByte) {
      const auto* text = reinterpret_cast<const unsigned char*>(this->data_);
      const unsigned char* hit =
          FindBytes(text + from, count_ - from, reinterpret_cast<const unsigned char*>(items.data_),
                    items.count_);
      return hit == nullptr ? count_ : static_cast<unsigned>(hit - text);
    } else {
      const T* hit = std::search(begin() + from, end(), items.begin(), items.end());
      return static_cast<unsigned>(hit - begin());
    }
  }

  void Step(int step) { cursor_ = StepTarget(cursor_, step, count_, wraps_); }
  // Where a step from position lands in a run of count positions.
  static unsigned StepTarget(unsigned position, int step, unsigned count, bool wraps) {
    const long target = static_cast<long>(position) + step;
    if (target >= 0 && target < static_cast<long>(count)) return static_cast<unsigned>(target);
    if (!wraps) throw IndexOutOfBoundsException(String("Step is beyond list boundaries."));
    return step > 0 || count == 0 ? 0 : count - 1;
  }

  // Moves the elements from position on up by distance; the storage must
  // already hold count_ + distance elements.
  void ShiftUp(unsigned position, unsigned distance) {
    T* data = this->data_;
    if constexpr (std::is_trivially_copyable_v<T>) {
      std::memmove(data + position + distance, data + position, sizeof(T) * (count_ - position));
    } else {
      std::move_backward(data + position, data + count_, data + count_ + distance);
    }
  }
  // Drops the elements from count on (used after copying a shorter list).
  void TrimTo(unsigned count) {
    if constexpr (!std::is_trivially_copyable_v<T>) {
      for (unsigned i = count; i < count_; ++i) this->data_[i] = T();
    }
    count_ = count;
    if (cursor_ >= count_) cursor_ = 0;
  }
  static unsigned ElementsIn(const DynamicArray<T>& array) { return array.ElementCount(); }

  void Assign(const List& other) {
    this->SetEquals(other, false);
    cursor_ = other.cursor_ < count_ ? other.cursor_ : 0;
    wraps_ = other.wraps_;
  }

  unsigned count_ = 0;
  unsigned cursor_ = 0;
  bool wraps_ = false;
};

}  // namespace kw

// NewString and the conversion of lists to lists of NewString.
#include "foundation/NewString.h"
