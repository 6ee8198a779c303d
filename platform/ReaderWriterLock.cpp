/*
 * Implements the readers/writer lock as one State record holding a mutex, a condition variable and
 * counters. Every call takes the mutex, waits through WaitUntil until its own test holds, then
 * updates the counters. The state is held in a shared_ptr so the writing thread can register it
 * with its ThreadControl through AddOwned and give it up through RemoveOwned. Abandon clears write
 * ownership for a thread that still holds it and wakes the waiters, each of which rechecks its own
 * condition.
 */
#include "platform/ReaderWriterLock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/ThreadControl.h"
#include "platform/WaitableObject.h"

namespace kw::platform {

struct ReaderWriterLock::State : Ownable {
  std::mutex mutex;
  std::condition_variable changed;
  // The thread holding the write lock and how many WriteLock calls it has not yet undone; nullptr
  // and 0 when no thread writes.
  ThreadControl* writer = nullptr;
  unsigned depth = 0;
  unsigned readers = 0;
  // Threads now inside WaitUntil. It lets NotifyIfWaiting skip notify_all when nobody waits, and
  // it is what Waiters reports.
  unsigned waiting = 0;

  bool MutexFreeFor(const ThreadControl& self) const {
    return writer == nullptr || writer == &self;
  }

  // Waits until ready() holds or milliseconds pass; lock held throughout.
  template <typename Ready>
  bool WaitUntil(std::unique_lock<std::mutex>& lock, uint32_t milliseconds, Ready ready) {
    if (ready()) return true;
    if (milliseconds == 0) return false;
    ++waiting;
    bool satisfied;
    // With a predicate, wait_for returns the predicate's value when time runs out, so a condition
    // that became true just then still counts as satisfied.
    if (milliseconds == INFINITE) {
      changed.wait(lock, ready);
      satisfied = true;
    } else {
      satisfied = changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
    }
    --waiting;
    return satisfied;
  }

  void NotifyIfWaiting() {
    if (waiting > 0) changed.notify_all();
  }

  void Abandon(ThreadControl& owner) override {
    std::lock_guard<std::mutex> lock(mutex);
    // A call for a thread that no longer holds the write lock leaves the state untouched.
    if (writer != &owner) return;
    writer = nullptr;
    depth = 0;
    NotifyIfWaiting();
  }
};

ReaderWriterLock::ReaderWriterLock() : state_(std::make_shared<State>()) {}

ReaderWriterLock::~ReaderWriterLock() = default;

bool ReaderWriterLock::ReadLock(uint32_t milliseconds) {
  const ThreadControl& self = ThreadControl::Current();
  State& state = *state_;
  std::unique_lock<std::mutex> lock(state.mutex);
  if (!state.WaitUntil(lock, milliseconds, [&] { return state.MutexFreeFor(self); })) {
    return false;
  }
  ++state.readers;
  return true;
}

bool ReaderWriterLock::ReadUnlock(uint32_t milliseconds) {
  const ThreadControl& self = ThreadControl::Current();
  State& state = *state_;
  std::unique_lock<std::mutex> lock(state.mutex);
  auto ready = [&] { return state.MutexFreeFor(self) && state.readers > 0; };
  if (!state.WaitUntil(lock, milliseconds, ready)) return false;
  if (--state.readers == 0) state.NotifyIfWaiting();
  return true;
}

bool ReaderWriterLock::WriteLock(uint32_t milliseconds) {
  ThreadControl& self = ThreadControl::Current();
  State& state = *state_;
  std::unique_lock<std::mutex> lock(state.mutex);
  auto ready = [&] { return state.MutexFreeFor(self) && state.readers == 0; };
  if (!state.WaitUntil(lock, milliseconds, ready)) return false;
  // Only the first level records the owner and registers ownership; nested levels just raise
  // depth.
  if (state.depth++ == 0) {
    state.writer = &self;
    self.AddOwned(state_);
  }
  return true;
}

void ReaderWriterLock::WriteUnlock() {
  ThreadControl& self = ThreadControl::Current();
  std::shared_ptr<Ownable> released;  // dropped after the lock is given back
  State& state = *state_;
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.writer != &self) return;
  if (--state.depth > 0) return;
  state.writer = nullptr;
  state.NotifyIfWaiting();
  released = self.RemoveOwned(&state);
}

unsigned ReaderWriterLock::Readers() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->readers;
}

unsigned ReaderWriterLock::Waiters() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->waiting;
}

}  // namespace kw::platform
