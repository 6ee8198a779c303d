#pragma once

// A raw growable array of T with explicit ownership of its storage. There is
// no separate element count: every allocated element belongs to the array.
//
// Access beyond the end grows the array (when growth is allowed) to
// n + min(n, 1024) elements for a request of n, so growth doubles up to 1024
// elements of headroom and then adds 1024 at a time. Access inside the
// allocation never reallocates. Blocks of plain (trivially copyable)
// elements come from the C allocator and grow with realloc, so the linear
// growth of large arrays is mostly done in place.
//
//   DynamicArray<int> numbers;
//   numbers[5] = 1;               // grows to 12 elements
//   DynamicArray<int> view(raw, 8);  // over storage it does not own
//
// Storage flags:
//   canGrow   - growth is allowed (default true).
//   ownsData  - the storage is freed by this array (default true).
//   volatile  - the array hands its storage over to whoever copies it
//               instead of being copied (default false).
//
// Not synchronised: one thread uses an array at a time.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "foundation/Exception.h"
#include "foundation/Object.h"
#include "foundation/TextBuilder.h"

namespace kw {

// The growth interface of the growable containers.
class Growable {
 public:
  virtual ~Growable() = default;
  // Reallocates to newSize elements, keeping the elements that fit.
  virtual void Grow(unsigned newSize) = 0;
};

template <class T>
class DynamicArray : public Object, public Growable {
 public:
  DynamicArray() = default;
  // n elements (value-initialised), owned and growable.
  explicit DynamicArray(unsigned n) : data_(Allocate(n)), size_(n), allocatedHere_(true) {}
  // Over n elements of external storage that this array never frees.
  DynamicArray(T* data, unsigned n) { SetRawList(data, n); }
  // A copy, or the hand-over of other's storage when other is volatile.
  DynamicArray(const DynamicArray& other) { SetEquals(other, false); }
  DynamicArray(DynamicArray&& other) noexcept { TakeOver(other); }
  ~DynamicArray() override { Release(); }

  DynamicArray& operator=(const DynamicArray& other) {
    SetEquals(other, false);
    return *this;
  }
  DynamicArray& operator=(DynamicArray&& other) noexcept {
    if (this != &other) {
      Release();
      TakeOver(other);
    }
    return *this;
  }

  // Always a real copy, whatever the volatile flag.
  DynamicArray* Clone() const override {
    auto* copy = new DynamicArray();
    copy->CopyOntoArray(data_, size_, 0);
    copy->canGrow_ = canGrow_;
    return copy;
  }

  // Takes other's storage and its ownership; other is left empty and not
  // owning. Fails when other has null storage with a non-zero size.
  virtual void CopyVolatile(DynamicArray& other) {
    if (other.data_ == nullptr && other.size_ != 0) {
      throw NotInitializedException(
          String("An array with an invalid length has been passed to DynamicArray::CopyVolatile"));
    }
    if (&other == this) return;
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    ownsData_ = std::exchange(other.ownsData_, false);
    allocatedHere_ = std::exchange(other.allocatedHere_, false);
  }
  // Copies other's elements onto the start of this array, growing it as needed.
  virtual void Copy(const DynamicArray& other) { CopyOntoArray(other.data_, other.size_, 0); }
  // Refers to other's storage without owning it.
  virtual void Share(const DynamicArray& other) {
    if (&other == this) return;
    Release();
    data_ = other.data_;
    size_ = other.size_;
    ownsData_ = false;
    allocatedHere_ = other.allocatedHere_;
  }
  // Copies count elements from source to positions offset .. offset + count - 1,
  // growing the array as needed. source may lie inside this array.
  virtual void CopyOntoArray(const T* source, unsigned count, unsigned offset) {
    if (source == nullptr && count != 0) {
      throw NotInitializedException(
          String("An array with an invalid length has been passed to DynamicArray::CopyOntoArray"));
    }
    if (count == 0) return;
    const unsigned long long end = static_cast<unsigned long long>(offset) + count;
    if (size_ < end && Aliases(source)) {
      // Growth would free the source: copy it out first.
      DynamicArray<T> saved(count);
      CopyElements(saved.data_, source, count);
      EnsureRoom(end);
      CopyElements(data_ + offset, saved.data_, count);
      return;
    }
    EnsureRoom(end);
    CopyElements(data_ + offset, source, count);
  }
  // A new heap array of size elements, owned by the caller.
  virtual DynamicArray* MakeNew(unsigned size) const { return new DynamicArray(size); }

  // Grows to newSize elements (see the header comment). Fails with
  // "Array is not allowed to grow." when growth is not allowed; a failed
  // growth leaves the old storage in place.
  void Grow(unsigned newSize) override {
    CheckGrowable();
    if constexpr (kPlain) {
      // Our own blocks of plain elements are resized in place where the
      // allocator can, so the linear growth beyond 1024 stays cheap.
      if (ownsData_ && allocatedHere_ && data_ != nullptr) return Resize(newSize);
    }
    T* fresh = Allocate(newSize);
    const unsigned kept = std::min(size_, newSize);
    try {
      if (ownsData_) {
        MoveElements(fresh, data_, kept);
      } else {
        CopyElements(fresh, data_, kept);
      }
    } catch (...) {
      FreeBlock(fresh, true);
      throw;
    }
    Release();
    data_ = fresh;
    size_ = newSize;
    ownsData_ = true;
    allocatedHere_ = true;
  }

  // Grows to n + min(n, 1024) elements (at most 2^32 - 1) when the array
  // holds fewer than n.
  void EnsureSize(unsigned n) {
    if (size_ >= n) return;
    const unsigned headroom = std::min(n, 1024u);
    Grow(n > UINT32_MAX - headroom ? UINT32_MAX : n + headroom);
  }

  // Element i, growing the array first when i lies beyond it.
  T& operator[](unsigned i) {
    if (i >= size_) EnsureRoom(i + 1ull);
    return data_[i];
  }
  T* GetPointer(unsigned i) { return &(*this)[i]; }
  // Read-only access cannot grow: fails with IndexOutOfBoundsException
  // beyond the array.
  const T& operator[](unsigned i) const {
    if (i >= size_) {
      throw IndexOutOfBoundsException(String("Cannot read an element beyond the array size."));
    }
    return data_[i];
  }

  // A view of count elements from start that shares this storage (not owned).
  // Fails when the range exceeds the array.
  DynamicArray SubArray(unsigned start, unsigned count) {
    if (start > size_ || count > size_ - start) {
      throw IndexOutOfBoundsException(String("The SubArray specified exceeds the array size."));
    }
    return DynamicArray(data_ == nullptr ? nullptr : data_ + start, count);
  }

  // Makes this array equal to other: takes other's canGrow and volatile
  // flags, then shares its storage (share true), takes it over (other
  // volatile) or copies it. The copy grows this array as far as other's
  // elements need whatever either growth flag says, so that a value copy
  // never fails for want of room. On failure the array keeps its storage and
  // flags and a NotInitializedException "An error has been detected in
  // DynamicArray::SetEquals." is thrown.
  void SetEquals(const DynamicArray& other, bool share) {
    if (&other == this) return;
    const bool couldGrow = canGrow_;
    try {
      if (!Overlaps(other) && share) {
        Share(other);
      } else if (!Overlaps(other) && other.volatile_) {
        // A volatile array is a declared hand-over source.
        CopyVolatile(const_cast<DynamicArray&>(other));
      } else {
        canGrow_ = true;
        Copy(other);
      }
    } catch (NotInitializedException& cause) {
      canGrow_ = couldGrow;
      NotInitializedException failure(
          String("An error has been detected in DynamicArray::SetEquals."));
      failure += cause;
      throw failure;
    } catch (...) {
      canGrow_ = couldGrow;
      throw NotInitializedException(
          String("An error has been detected in DynamicArray::SetEquals."));
    }
    canGrow_ = other.canGrow_;
    volatile_ = other.volatile_;
  }
  // Over a temporary array of the external data (growable, not volatile):
  // copied when copy is true, shared (not owned) otherwise.
  void SetEquals(T* data, unsigned n, bool copy) {
    DynamicArray external(data, n);
    SetEquals(external, !copy);
  }

  bool CanGrow() const { return canGrow_; }
  void SetGrowable(bool canGrow) { canGrow_ = canGrow; }
  bool OwnsData() const { return ownsData_; }
  // Storage adopted from outside and then owned is released with delete[].
  void SetOwner(bool owner) { ownsData_ = owner; }
  bool IsVolatile() const { return volatile_; }
  void SetVolatile(bool isVolatile) { volatile_ = isVolatile; }
  // Number of allocated elements.
  unsigned Capacity() const { return size_; }
  // Number of elements a copy takes over: all of them here; a list counts
  // only those in use.
  virtual unsigned ElementCount() const { return size_; }
  // The storage itself (null when nothing is allocated).
  T* Data() { return data_; }
  const T* Data() const { return data_; }

 protected:
  // Releases the present storage and adopts data as not owned. Fails when
  // data is null and n is not 0.
  void SetRawList(T* data, unsigned n) {
    if (data == nullptr && n != 0) {
      throw NotInitializedException(
          String("An array with an invalid length has been passed to DynamicArray::SetRawList"));
    }
    Release();
    data_ = data;
    size_ = n;
    ownsData_ = false;
  }

  // Plain elements live in blocks of the C allocator (zero-filled, resized
  // with realloc); all others in new[] blocks.
  static constexpr bool kPlain =
      std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>;

  // n value-initialised elements, or null for 0.
  static T* Allocate(unsigned n) {
    if (n == 0) return nullptr;
    if constexpr (kPlain) {
      // malloc and a fill rather than calloc: the allocator's per-thread
      // cache serves malloc only, and these blocks are small and many.
      void* block = n > SIZE_MAX / sizeof(T) ? nullptr : std::malloc(sizeof(T) * n);
      if (block == nullptr) ThrowAllocationFailure(n);
      std::memset(block, 0, sizeof(T) * n);
      return static_cast<T*>(block);
    } else {
      try {
        return new T[n]();
      } catch (const std::bad_alloc&) {
        ThrowAllocationFailure(n);
      }
    }
  }
  // Frees a block; allocatedHere tells a block of Allocate from a new[]
  // block adopted from outside.
  static void FreeBlock(T* block, bool allocatedHere) {
    if (kPlain && allocatedHere) {
      std::free(block);
    } else {
      DeleteArray(block);
    }
  }
  // Kept out of line: the compiler cannot tell the two kinds of block apart.
  [[gnu::noinline]] static void DeleteArray(T* block) { delete[] block; }
  [[noreturn]] static void ThrowAllocationFailure(unsigned long long n) {
    TextBuilder message;
    message.Add("Unable to allocate ").AddNumber(n).Add(" bytes in DynamicArray::MakeNew()");
    throw MemoryException(message.ToString());
  }
  void CheckGrowable() const {
    if (!canGrow_) throw IndexOutOfBoundsException(String("Array is not allowed to grow."));
  }
  // EnsureSize for a count of elements that may lie beyond the 32-bit sizes:
  // such a count (element 2^32 - 1 and beyond) cannot be allocated.
  void EnsureRoom(unsigned long long n) {
    if (n <= size_) return;
    if (n > UINT32_MAX) {
      CheckGrowable();
      ThrowAllocationFailure(n);
    }
    EnsureSize(static_cast<unsigned>(n));
  }
  // Resizes an owned block of Allocate; new elements are zero. On failure
  // the old block stays.
  void Resize(unsigned newSize) {
    void* block =
        newSize > SIZE_MAX / sizeof(T) ? nullptr : std::realloc(data_, sizeof(T) * newSize);
    if (block == nullptr) ThrowAllocationFailure(newSize);
    data_ = static_cast<T*>(block);
    if (newSize > size_)
      std::memset(static_cast<void*>(data_ + size_), 0, sizeof(T) * (newSize - size_));
    size_ = newSize;
  }

  // Copies n elements; the ranges may overlap.
  static void CopyElements(T* destination, const T* source, unsigned n) {
    if (n == 0 || destination == source) return;
    if constexpr (std::is_trivially_copyable_v<T>) {
      std::memmove(destination, source, sizeof(T) * n);
    } else if (destination < source || destination >= source + n) {
      std::copy(source, source + n, destination);
    } else {
      std::copy_backward(source, source + n, destination + n);
    }
  }
  // Moves n elements between distinct blocks.
  static void MoveElements(T* destination, T* source, unsigned n) {
    if (n == 0) return;
    if constexpr (std::is_trivially_copyable_v<T>) {
      std::memcpy(destination, source, sizeof(T) * n);
    } else {
      std::move(source, source + n, destination);
    }
  }

  bool Aliases(const T* pointer) const {
    return data_ != nullptr && pointer >= data_ && pointer < data_ + size_;
  }
  bool Overlaps(const DynamicArray& other) const {
    if (data_ == nullptr || other.data_ == nullptr) return false;
    return data_ < other.data_ + other.size_ && other.data_ < data_ + size_;
  }

  void Release() {
    if (ownsData_) FreeBlock(data_, allocatedHere_);
    data_ = nullptr;
    size_ = 0;
    ownsData_ = true;
    allocatedHere_ = false;
  }
  // Takes everything from other, which is left empty and owning nothing.
  void TakeOver(DynamicArray& other) noexcept {
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    ownsData_ = std::exchange(other.ownsData_, true);
    allocatedHere_ = std::exchange(other.allocatedHere_, false);
    canGrow_ = other.canGrow_;
    volatile_ = std::exchange(other.volatile_, false);
  }

  T* data_ = nullptr;
  unsigned size_ = 0;
  bool canGrow_ = true;
  bool ownsData_ = true;
  bool volatile_ = false;
  // data_ came from Allocate (else from outside, or nothing).
  bool allocatedHere_ = false;
};

}  // namespace kw
