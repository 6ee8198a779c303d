#pragma once

// An event of the waitable-object layer. An auto-reset event releases one
// waiting thread per signal and is reset by the wait that takes it; a
// manual-reset event stays signalled, releasing every waiter, until Reset.
// All operations may be called from any thread.

#include "platform/WaitableObject.h"

namespace kw::platform {

class WaitableEvent : public WaitableObject {
 public:
  enum ResetMode { AUTO_RESET, MANUAL_RESET };

  WaitableEvent(ResetMode mode, bool signalled) : mode_(mode), signalled_(signalled) {}

  void Set();
  void Reset();
  // The state, read without taking the event.
  bool IsSet() const;

 protected:
  bool IsReadyFor(const ThreadControl& thread) override;
  bool TakeFor(ThreadControl& thread) override;

 private:
  const ResetMode mode_;
  bool signalled_;
};

}  // namespace kw::platform
