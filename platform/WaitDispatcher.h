#pragma once

// Internal to platform/: the one lock that guards the state of every waitable
// object and the wait bookkeeping of every thread record. Waits on several
// objects (any or all at once) stay simple and atomic under it. The hot
// readers/writer lock has a lock of its own (see ReaderWriterLock).

#include <cstdint>
#include <mutex>

namespace kw::platform {

class ThreadControl;
class WaitableObject;

std::mutex& DispatcherMutex();

class WaitDispatcher {
 public:
  static uint32_t Wait(WaitableObject* const* objects, unsigned count, bool waitAll,
                       uint32_t milliseconds, int* error);
  // Parks the calling thread while it is suspended and not asked to
  // terminate. Dispatcher lock held through lock.
  static void ParkWhileSuspended(ThreadControl& self, std::unique_lock<std::mutex>& lock);

 private:
  static bool TrySatisfy(WaitableObject* const* objects, unsigned count, bool waitAll,
                         ThreadControl& self, uint32_t* result);
  static void Register(WaitableObject* const* objects, unsigned count, ThreadControl& self);
  static void Unregister(WaitableObject* const* objects, unsigned count, ThreadControl& self);
};

}  // namespace kw::platform
