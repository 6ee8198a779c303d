#pragma once

// A critical section: a recursive lock for its owning thread (one Leave per
// Enter), without time limit. Copying is refused: copy construction and
// assignment throw NotImplementedException "Copying of critical sections
// undefined.".
//
// Any thread may Enter; only the thread that entered may Leave.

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

 private:
  void Native_Init();
  void Native_Enter();
  void Native_Leave();
  void Native_Release();

  std::unique_ptr<std::recursive_mutex> section_;
};

}  // namespace kw
