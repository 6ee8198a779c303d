/*
 * Runs every wait under one process-wide dispatcher lock. Wait validates the arguments, then
 * loops: it stops on termination, parks while suspended, and tries to satisfy the wait through
 * each object's IsReadyFor and TakeFor. Otherwise it registers on the objects and blocks, on a
 * condition variable or in poll when any object has a descriptor. Each wake restarts the loop.
 */
#include "platform/WaitableObject.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include "platform/ThreadControl.h"
#include "platform/WaitDispatcher.h"

namespace kw::platform {

namespace {

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;

bool HasDuplicate(WaitableObject* const* objects, unsigned count) {
  for (unsigned i = 1; i < count; ++i) {
    if (std::find(objects, objects + i, objects[i]) != objects + i) return true;
  }
  return false;
}

int CheckArguments(WaitableObject* const* objects, unsigned count, bool waitAll) {
  if (objects == nullptr || count == 0 || count > MAXIMUM_WAIT_OBJECTS) return EINVAL;
  if (std::find(objects, objects + count, nullptr) != objects + count) return EINVAL;
  // Only a wait-all rejects a repeated object; a wait-any may list one twice and takes it at its
  // lowest index.
  if (waitAll && HasDuplicate(objects, count)) return EINVAL;
  return 0;
}

// Milliseconds left until deadline, rounded up; -1 for no deadline.
int PollTimeout(const Deadline& deadline) {
  if (!deadline) return -1;
  // Rounded up so poll never returns before the deadline: 1.2 ms left gives 2, and a passed
  // deadline gives 0, an immediate poll.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
  return static_cast<int>(std::max<long long>(left.count(), 0));
}

// Reads until read stops returning data, so wakes consumed by this sleep do not end the next poll
// at once.
void DrainWakeDescriptor(int descriptor) {
  uint64_t value;
  while (read(descriptor, &value, sizeof value) > 0) {
  }
}

// Sleeps until woken, a descriptor of objects becomes readable, or deadline.
// The dispatcher lock is released while sleeping and held again on return.
// Returns an errno when a poll-mode sleep cannot be set up, else 0.
int Block(ThreadControl& self, std::unique_lock<std::mutex>& lock, const int* descriptors,
          unsigned count, const Deadline& deadline) {
  if (descriptors == nullptr) {
    if (deadline) {
      self.wakeCondition.wait_until(lock, *deadline);
    } else {
      self.wakeCondition.wait(lock);
    }
    return 0;
  }
  const int wake = self.WakeDescriptor();
  if (wake < 0) return errno;
  pollfd polled[MAXIMUM_WAIT_OBJECTS + 1];
  nfds_t used = 0;
  polled[used++] = pollfd{wake, POLLIN, 0};
  for (unsigned i = 0; i < count; ++i) {
    if (descriptors[i] >= 0) polled[used++] = pollfd{descriptors[i], POLLIN, 0};
  }
  // Set before the lock is dropped, so any thread that takes the lock afterwards sees it while
  // this thread is in poll.
  self.pollWaiting = true;
  lock.unlock();
  poll(polled, used, PollTimeout(deadline));  // EINTR simply re-evaluates
  DrainWakeDescriptor(wake);
  lock.lock();
  self.pollWaiting = false;
  return 0;
}

}  // namespace

// One lock for every object keeps a multi-object check-and-take atomic against Set, Release and
// other waits.
std::mutex& DispatcherMutex() {
  // Never destroyed: threads may still wait while static objects go away.
  static std::mutex* const mutex = new std::mutex;
  return *mutex;
}

size_t WaitableObject::WaiterCount() const {
  std::lock_guard<std::mutex> lock(DispatcherMutex());
  return waiters_.size();
}

void WaitableObject::WakeWaiters(PendingWakes& wakes) {
  for (ThreadControl* waiter : waiters_) wakes.Add(*waiter);
}

bool WaitDispatcher::TrySatisfy(WaitableObject* const* objects, unsigned count, bool waitAll,
                                ThreadControl& self, uint32_t* result) {
  // Wait-any takes the lowest ready index: if object 0 is not ready and object 1 is an abandoned
  // mutex, the result is 0x80 + 1.
  if (!waitAll) {
    for (unsigned i = 0; i < count; ++i) {
      if (!objects[i]->IsReadyFor(self)) continue;
      *result = (objects[i]->TakeFor(self) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
      return true;
    }
    return false;
  }
  for (unsigned i = 0; i < count; ++i) {
    if (!objects[i]->IsReadyFor(self)) return false;
  }
  *result = WAIT_OBJECT_0;
  for (unsigned i = 0; i < count; ++i) {
    // Every object is taken, and the result keeps only the first abandoned index: abandoned
    // mutexes at 2 and 3 give 0x82.
    if (objects[i]->TakeFor(self) && *result == WAIT_OBJECT_0) *result = WAIT_ABANDONED_0 + i;
  }
  return true;
}

void WaitDispatcher::Register(WaitableObject* const* objects, unsigned count,
                              ThreadControl& self) {
  // A repeated object in a wait-any registers this thread twice; Unregister erases one entry per
  // listed object, so both go.
  for (unsigned i = 0; i < count; ++i) objects[i]->waiters_.push_back(&self);
}

void WaitDispatcher::Unregister(WaitableObject* const* objects, unsigned count,
                                ThreadControl& self) {
  for (unsigned i = 0; i < count; ++i) {
    auto& waiters = objects[i]->waiters_;
    auto found = std::find(waiters.begin(), waiters.end(), &self);
    if (found != waiters.end()) waiters.erase(found);
  }
}

void WaitDispatcher::ParkWhileSuspended(ThreadControl& self,
                                        std::unique_lock<std::mutex>& lock) {
  self.parked = true;
  while (self.suspendCount > 0 && !self.TerminationRequested()) self.wakeCondition.wait(lock);
  self.parked = false;
}

uint32_t WaitDispatcher::Wait(WaitableObject* const* objects, unsigned count, bool waitAll,
                              uint32_t milliseconds, int* error) {
  int ignored;
  int& failure = error != nullptr ? *error : ignored;
  failure = CheckArguments(objects, count, waitAll);
  if (failure != 0) return WAIT_FAILED;

  int descriptorStore[MAXIMUM_WAIT_OBJECTS];
  const int* descriptors = nullptr;
  for (unsigned i = 0; i < count; ++i) {
    descriptorStore[i] = objects[i]->PollDescriptor();
    // A single object with a descriptor puts the whole wait in poll mode.
    if (descriptorStore[i] >= 0) descriptors = descriptorStore;
  }
  Deadline deadline;
  if (milliseconds != INFINITE) deadline = Clock::now() + std::chrono::milliseconds(milliseconds);

  ThreadControl& self = ThreadControl::Current();
  std::unique_lock<std::mutex> lock(DispatcherMutex());
  bool registered = false;
  uint32_t result = WAIT_FAILED;
  for (;;) {
    if (self.TerminationRequested()) {
      failure = ECANCELED;
      break;
    }
    if (self.suspendCount > 0) {
      ParkWhileSuspended(self, lock);
      continue;
    }
    if (TrySatisfy(objects, count, waitAll, self, &result)) break;
    // Checked after TrySatisfy, so a 0 ms wait still takes a ready object once before returning
    // WAIT_TIMEOUT.
    if (deadline && Clock::now() >= *deadline) {
      result = WAIT_TIMEOUT;
      break;
    }
    // Registered only after the first failed attempt, so a wait satisfied at once never touches
    // the waiter lists.
    if (!registered) {
      Register(objects, count, self);
      registered = true;
    }
    failure = Block(self, lock, descriptors, count, deadline);
    if (failure != 0) break;
  }
  if (registered) Unregister(objects, count, self);
  if (failure != 0) result = WAIT_FAILED;
  return result;
}

uint32_t WaitForObjects(WaitableObject* const* objects, unsigned count, bool waitAll,
                        uint32_t milliseconds, int* error) {
  return WaitDispatcher::Wait(objects, count, waitAll, milliseconds, error);
}

}  // namespace kw::platform
