#pragma once

// Shared ownership of one heap object: every copy refers to one record
// {count, object}; the last one released deletes the object.
//
//   ReferenceCountingPointer<Vector> shared(new Vector(3));
//   ReferenceCountingPointer<Vector> other = shared;   // count 2, one Vector
//   other.Release();                                   // count 1
//
// The count is a plain counter: pointers to one record must not be copied or
// released on two threads at once.

#include <utility>

#include "foundation/Exception.h"

namespace kw {

template <class T>
class ReferenceCountingPointer {
 public:
  ReferenceCountingPointer() = default;
  // Takes ownership of object; null makes a null pointer.
  explicit ReferenceCountingPointer(T* object) {
    if (object == nullptr) return;
    try {
      record_ = new Record{1, object};
    } catch (...) {
      delete object;
      throw;
    }
  }
  ReferenceCountingPointer(const ReferenceCountingPointer& other) : record_(other.record_) {
    if (record_ != nullptr) ++record_->count;
  }
  ReferenceCountingPointer(ReferenceCountingPointer&& other) noexcept
      : record_(std::exchange(other.record_, nullptr)) {}
  ~ReferenceCountingPointer() { Release(); }

  ReferenceCountingPointer& operator=(const ReferenceCountingPointer& other) {
    if (record_ == other.record_) return *this;
    Release();
    record_ = other.record_;
    if (record_ != nullptr) ++record_->count;
    return *this;
  }
  ReferenceCountingPointer& operator=(ReferenceCountingPointer&& other) noexcept {
    if (this != &other) {
      Release();
      record_ = std::exchange(other.record_, nullptr);
    }
    return *this;
  }

  // Drops this pointer's share (deleting the object with the last one) and
  // makes this pointer null.
  void Release() {
    Record* record = std::exchange(record_, nullptr);
    if (record == nullptr || --record->count > 0) return;
    delete record->object;
    delete record;
  }

  // The shared object; fails when the pointer is null.
  T* Get() const {
    if (record_ == nullptr) {
      throw NotInitializedException(
          String("A pointer has not been initialized prior to a call to "
                 "ReferenceCountingPointer::Get()."));
    }
    return record_->object;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }

  // True when this is the only pointer to the object; fails when null.
  bool IsUnique() const {
    if (record_ == nullptr) {
      throw NotInitializedException(
          String("A pointer has not been initialized prior to a call to "
                 "ReferenceCountingPointer::IsUnique()."));
    }
    return record_->count == 1;
  }
  bool IsNull() const { return record_ == nullptr; }
  // Number of pointers sharing the object (0 when null).
  unsigned ReferenceCount() const { return record_ == nullptr ? 0 : record_->count; }

 protected:
  struct Record {
    unsigned count;
    T* object;
  };

  Record* record_ = nullptr;
};

}  // namespace kw
