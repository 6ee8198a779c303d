#pragma once

// A ReferenceCountingPointer whose non-constant access first makes the
// object unique: while others share it, the object is copied (with its
// Clone when it has one, else its copy constructor) and this pointer moves
// to the copy. Constant access never copies.
//
//   CopyOnWritePointer<NewString> a(new NewString("x"));
//   CopyOnWritePointer<NewString> b = a;   // one object
//   b->Append('y');                        // b now holds its own "xy"
//
// Not synchronised, like ReferenceCountingPointer.

#include <memory>
#include <type_traits>

#include "foundation/ReferenceCountingPointer.h"

namespace kw {

template <class T>
class CopyOnWritePointer : public ReferenceCountingPointer<T> {
  using Base = ReferenceCountingPointer<T>;

 public:
  using Base::Base;

  // The object, made unique first; fails when the pointer is null.
  T* Get() {
    MakeUnique();
    return Base::Get();
  }
  const T* Get() const { return Base::Get(); }
  T* operator->() { return Get(); }
  const T* operator->() const { return Get(); }
  T& operator*() { return *Get(); }
  const T& operator*() const { return *Get(); }

 private:
  void MakeUnique() {
    if (this->record_ == nullptr || this->record_->count <= 1) return;
    std::unique_ptr<T> copy(CopyOf(*this->record_->object));
    auto* fresh = new typename Base::Record{1, copy.get()};
    copy.release();
    --this->record_->count;
    this->record_ = fresh;
  }

  static T* CopyOf(const T& object) {
    if constexpr (requires { object.Clone(); }) {
      std::unique_ptr<std::remove_pointer_t<decltype(object.Clone())>> clone(object.Clone());
      if constexpr (std::is_convertible_v<decltype(clone.get()), T*>) {
        return clone.release();
      } else if (auto* typed = dynamic_cast<T*>(clone.get())) {
        clone.release();
        return typed;
      }
    }
    if constexpr (std::is_copy_constructible_v<T>) {
      return new T(object);
    } else {
      return new T();
    }
  }
};

}  // namespace kw
