/*
 * Keeps the event's signalled flag under the dispatcher lock. Set wakes the registered waiters,
 * and a wait consumes the signal through TakeFor.
 */
#include "platform/WaitableEvent.h"

#include "platform/WaitDispatcher.h"

namespace kw::platform {

void WaitableEvent::Set() {
  std::lock_guard<std::mutex> lock(DispatcherMutex());
  signalled_ = true;
  WakeWaiters();
}

void WaitableEvent::Reset() {
  std::lock_guard<std::mutex> lock(DispatcherMutex());
  signalled_ = false;
}

bool WaitableEvent::IsSet() const {
  std::lock_guard<std::mutex> lock(DispatcherMutex());
  return signalled_;
}

bool WaitableEvent::IsReadyFor(const ThreadControl&) { return signalled_; }

bool WaitableEvent::TakeFor(ThreadControl&) {
  // Clearing here means the first wait that takes an auto-reset event leaves it unready for the
  // rest. Events are never abandoned.
  if (mode_ == AUTO_RESET) signalled_ = false;
  return false;
}

}  // namespace kw::platform
