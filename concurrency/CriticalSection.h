#pragma once

// A critical section: a recursive lock for its owning thread (one Leave per
// Enter), without time limit. Copying is refused: copy construction and
// assignment throw NotImplementedException "Copying of critical sections
// undefined.".
//
// Any thread may Enter; only the thread that entered may Leave.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

namespace kw {

class CriticalSection {
 public:
  CriticalSection();
  CriticalSection(const CriticalSection& other);
  CriticalSection& operator=(const CriticalSection& other);
  ~CriticalSection();

  void Enter();
  void Leave();
  // The threads now in Enter that found the section held (blocked, or about
  // to block), for a test that must know another thread waits before it
  // acts.
  size_t WaiterCount() const { return waiters_.load(); }

 private:
  void Native_Init();
  void Native_Enter();
  void Native_Leave();
  void Native_Release();

  std::unique_ptr<std::recursive_mutex> section_;
  std::atomic<size_t> waiters_{0};
};

}  // namespace kw
