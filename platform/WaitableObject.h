#pragma once

// The waitable-object layer: events, mutexes, semaphores and folder change
// notifications that threads wait on, alone or several at once, with a time
// limit and Windows-style results.
//
//   auto stop = std::make_shared<WaitableEvent>(WaitableEvent::MANUAL_RESET, false);
//   auto ending = ...;
//   WaitableObject* objects[] = {stop.get(), ending.get()};
//   switch (WaitForObjects(objects, 2, false, 500)) {
//     case WAIT_OBJECT_0:     ...  // stop was signalled
//     case WAIT_OBJECT_0 + 1: ...  // ending was signalled
//     case WAIT_TIMEOUT:      ...
//   }
//
// Objects are shared: a "handle" is a std::shared_ptr to the object, so an
// object lives while any holder keeps it, as a kernel object lives while a
// handle to it is open. A waiting thread must keep the objects it waits on
// alive for the duration of the wait.
//
// Waits are also the points where a thread notices that it was suspended or
// asked to terminate (see NativeThread): a suspended thread parks in its next
// wait until resumed; a thread asked to terminate gets WAIT_FAILED with
// ECANCELED from every wait.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kw::platform {

class PendingWakes;
class ThreadControl;

inline constexpr uint32_t WAIT_OBJECT_0 = 0;
inline constexpr uint32_t WAIT_ABANDONED_0 = 0x80;
inline constexpr uint32_t WAIT_TIMEOUT = 0x102;
inline constexpr uint32_t WAIT_FAILED = 0xFFFFFFFF;
// A time limit that never expires.
inline constexpr uint32_t INFINITE = 0xFFFFFFFF;
inline constexpr unsigned MAXIMUM_WAIT_OBJECTS = 64;

class WaitableObject {
 public:
  WaitableObject() = default;
  virtual ~WaitableObject() = default;
  WaitableObject(const WaitableObject&) = delete;
  WaitableObject& operator=(const WaitableObject&) = delete;

  // The threads now blocked in a wait that includes this object (a waiter
  // parked while suspended counts too). Lets a test know that a thread is
  // waiting before it acts on the object; nothing else should rely on it.
  size_t WaiterCount() const;

 protected:
  friend class WaitDispatcher;

  // Whether a wait of thread could take this object now. Dispatcher lock held.
  virtual bool IsReadyFor(const ThreadControl& thread) = 0;
  // Takes the object for thread (resets an auto-reset event, takes one count,
  // takes a mutex). Returns true when the object was abandoned. Dispatcher
  // lock held; IsReadyFor(thread) was true.
  virtual bool TakeFor(ThreadControl& thread) = 0;
  // A descriptor whose readability changes the object's state without a call
  // into the layer (a change notification); -1 for in-process objects.
  virtual int PollDescriptor() const { return -1; }

  // Collects a wake for every thread waiting on this object. Dispatcher lock
  // held; the wakes go out when wakes is destroyed.
  void WakeWaiters(PendingWakes& wakes);

 private:
  std::vector<ThreadControl*> waiters_;
};

using WaitHandle = std::shared_ptr<WaitableObject>;

// Waits until one of the count objects can be taken (waitAll false: the lowest
// such index wins) or all of them can be taken at once (waitAll true: all are
// taken together or none), or until milliseconds have passed (INFINITE: no
// limit). Returns WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i (an abandoned mutex
// was taken; for waitAll, i is the first abandoned one), WAIT_TIMEOUT, or
// WAIT_FAILED with *error set: EINVAL for no objects, more than
// MAXIMUM_WAIT_OBJECTS, a null object or an object repeated in a waitAll;
// ECANCELED when the calling thread was asked to terminate.
uint32_t WaitForObjects(WaitableObject* const* objects, unsigned count, bool waitAll,
                        uint32_t milliseconds, int* error = nullptr);

inline uint32_t WaitForObject(WaitableObject& object, uint32_t milliseconds,
                              int* error = nullptr) {
  WaitableObject* objects[] = {&object};
  return WaitForObjects(objects, 1, false, milliseconds, error);
}

}  // namespace kw::platform
