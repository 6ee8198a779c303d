#pragma once

// Owns at most one object and copies it by Clone: the owner of a polymorphic
// part (a stream's reader, a handler's data source) gets value semantics
// without writing the copy, assignment and release steps by hand.
//
//   ClonedPointer<Reader> reader_;
//   reader_.CloneFrom(&someReader);   // a clone of someReader; the old one goes
//   InputStream copy(*this);          // copies get clones of their own
//
// The object is given back with its Release() when T has one (a class may
// free itself its own way), else deleted. T::Clone() returns a new T (or a
// class derived from it) owned by the caller.

#include <utility>

namespace kw {

template <typename T>
class ClonedPointer {
 public:
  ClonedPointer() = default;
  // Takes ownership of owned (which may be null).
  explicit ClonedPointer(T* owned) noexcept : pointer_(owned) {}
  ClonedPointer(const ClonedPointer& other) : pointer_(CloneOf(other.pointer_)) {}
  ClonedPointer(ClonedPointer&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ClonedPointer& operator=(const ClonedPointer& other) {
    CloneFrom(other.pointer_);
    return *this;
  }
  ClonedPointer& operator=(ClonedPointer&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.pointer_, nullptr));
    return *this;
  }
  ~ClonedPointer() { Dispose(pointer_); }

  // Holds a clone of source (nothing when source is null), giving back the
  // object held before. source may be the held object itself.
  void CloneFrom(const T* source) { Reset(CloneOf(source)); }
  // Takes ownership of owned, giving back the object held before.
  void Reset(T* owned = nullptr) noexcept { Dispose(std::exchange(pointer_, owned)); }

  T* Get() const noexcept { return pointer_; }
  T& operator*() const noexcept { return *pointer_; }
  T* operator->() const noexcept { return pointer_; }
  explicit operator bool() const noexcept { return pointer_ != nullptr; }

 private:
  static T* CloneOf(const T* source) { return source == nullptr ? nullptr : source->Clone(); }

  static void Dispose(T* owned) noexcept {
    if (owned == nullptr) return;
    if constexpr (requires { owned->Release(); }) {
      owned->Release();
    } else {
      delete owned;
    }
  }

  T* pointer_ = nullptr;
};

}  // namespace kw
