#pragma once

// One value guarded by a readers/writer lock (ConcurrencyManager): Get copies
// it out under the read lock, Set assigns under the write lock. The lock is
// released also when the copy or the assignment throws. Both may throw
// ThreadTimeoutException when the lock cannot be had within its wait.
//
//   SynchronizedValue<bool> stopping(false);
//   stopping.Set(true);               // on one thread
//   if (stopping.Get()) ...           // on another
//
// Used with bool, object lists, object pointers and NewString. All members
// may be called from any thread.

#include <optional>
#include <utility>

#include "concurrency/ConcurrencyManager.h"

namespace kw {

template <typename T>
class SynchronizedValue {
 public:
  SynchronizedValue() : value_() {}
  explicit SynchronizedValue(const T& value) : value_(value) {}
  SynchronizedValue(const SynchronizedValue& other) : manager_(other.manager_), value_(other.Get()) {}
  SynchronizedValue& operator=(const SynchronizedValue& other) {
    if (this != &other) Set(other.Get());
    return *this;
  }

  T Get() const {
    manager_.ReadLock();
    std::optional<T> copy;
    try {
      copy.emplace(value_);
    } catch (...) {
      manager_.ReadUnlock();
      throw;
    }
    manager_.ReadUnlock();
    return std::move(*copy);
  }

  void Set(const T& value) {
    manager_.WriteLock();
    try {
      value_ = value;
    } catch (...) {
      manager_.WriteUnlock();
      throw;
    }
    manager_.WriteUnlock();
  }

  // Set, then a copy of the value set.
  T operator=(const T& value) {
    Set(value);
    return value;
  }

  ConcurrencyManager& GetManager() const { return manager_; }

 private:
  mutable ConcurrencyManager manager_;
  T value_;
};

}  // namespace kw
