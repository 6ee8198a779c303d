/*
 * Tracks the owning thread and recursion depth under the dispatcher lock. A wait takes the mutex
 * through TakeFor and Release gives back one level. Abandon frees the mutex when its owner ends,
 * so the next taker is told.
 */
#include "platform/WaitableMutex.h"

#include <cerrno>

#include "platform/WaitDispatcher.h"

namespace kw::platform {

bool WaitableMutex::IsReadyFor(const ThreadControl& thread) {
  return owner_ == nullptr || owner_ == &thread;
}

bool WaitableMutex::TakeFor(ThreadControl& thread) {
  if (owner_ == nullptr) {
    owner_ = &thread;
    depth_ = 1;
    // TakeFor runs on the taking thread itself, which keeps its own list.
    if (auto self = weak_from_this().lock()) thread.AddOwned(std::move(self));
  } else {
    ++depth_;
  }
  // The abandoned mark is reported to one taker only and then cleared, so later takes return
  // WAIT_OBJECT_0.
  const bool wasAbandoned = abandoned_;
  abandoned_ = false;
  return wasAbandoned;
}

int WaitableMutex::Release() {
  ThreadControl& self = ThreadControl::Current();
  std::shared_ptr<Ownable> released;  // destroyed after the lock is given back
  {
    std::lock_guard<std::mutex> lock(DispatcherMutex());
    if (owner_ != &self) return EPERM;
    if (--depth_ > 0) return 0;
    owner_ = nullptr;
    WakeWaiters();
    released = self.RemoveOwned(this);
  }
  return 0;
}

void WaitableMutex::Abandon(ThreadControl& owner) {
  std::lock_guard<std::mutex> lock(DispatcherMutex());
  if (owner_ != &owner) return;
  owner_ = nullptr;
  depth_ = 0;
  abandoned_ = true;
  WakeWaiters();
}

}  // namespace kw::platform
