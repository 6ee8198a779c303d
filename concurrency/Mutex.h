#pragma once

// A mutex of the waitable-object layer: recursive for its owning thread (one
// Leave per Enter). When its owner ends while still owning it, the next Enter
// takes it over. Copying is refused: copy construction and assignment throw
// NotImplementedException "Copying of Mutex undefined.".
//
// Enter and Leave may be called from any thread; Leave only by the owner
// (a Leave by another thread does nothing).

#include <cstddef>
#include <memory>

namespace kw {

namespace platform {
class WaitableMutex;
}

class Mutex {
 public:
  Mutex();
  Mutex(const Mutex& other);
  Mutex& operator=(const Mutex& other);
  ~Mutex();

  // Waits without limit. Fails with ThreadException when the calling thread
  // was stopped (its waits end; see platform/NativeThread.h).
  void Enter();
  void Leave();
  // The threads now blocked in Enter, for a test that must know another
  // thread waits before it acts.
  size_t WaiterCount() const;

 private:
  void Native_Init();
  void Native_Enter();
  void Native_Leave();
  void Native_Release();

  std::shared_ptr<platform::WaitableMutex> handle_;
};

}  // namespace kw
