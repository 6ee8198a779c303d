#pragma once

// A mutex of the waitable-object layer: recursive for its owning thread
// (each take needs one Release), taken by waits like any other object. When
// its owner ends still owning it, the mutex is abandoned: the next wait that
// takes it reports WAIT_ABANDONED_0 + i and owns it from then on.
//
// Make it with std::make_shared: ownership is recorded with the owner thread
// through the shared pointer (so the mutex outlives its last other holder
// while a thread owns it).

#include <memory>

#include "platform/ThreadControl.h"
#include "platform/WaitableObject.h"

namespace kw::platform {

class WaitableMutex : public WaitableObject,
                      public Ownable,
                      public std::enable_shared_from_this<WaitableMutex> {
 public:
  WaitableMutex() = default;

  // Gives up one level of ownership. Returns 0, or EPERM when the calling
  // thread does not own the mutex.
  int Release();

  void Abandon(ThreadControl& owner) override;

 protected:
  bool IsReadyFor(const ThreadControl& thread) override;
  bool TakeFor(ThreadControl& thread) override;

 private:
  ThreadControl* owner_ = nullptr;
  unsigned depth_ = 0;
  bool abandoned_ = false;
};

}  // namespace kw::platform
