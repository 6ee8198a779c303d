#pragma once

// A readers/writer lock with bounded waits: any number of readers, or one
// writer. It behaves as the classic design of a lock mutex, a reader-count
// semaphore and a no-readers event:
//
// - ReadLock waits for the lock mutex (free, or owned by the caller), counts
//   one reader in and gives the mutex back: a writer blocks new readers, a
//   waiting writer does not, and the writer itself may also read.
// - ReadUnlock waits, all at once, for the lock mutex and for at least one
//   reader counted in, and counts one out.
// - WriteLock waits, all at once, for the lock mutex and for no readers, and
//   keeps the mutex: the write lock is recursive for its owner (one
//   WriteUnlock per WriteLock).
// - A writer that ends still holding the lock abandons it: the next waiter
//   takes it and carries on.
//
// The three parts live in one state record under one small lock, so an
// uncontended lock/unlock pair costs two short critical sections and no
// system call. Waits here are not suspension or termination points.
//
// All members may be called from any thread.

#include <cstdint>
#include <memory>

namespace kw::platform {

class ReaderWriterLock {
 public:
  ReaderWriterLock();
  ~ReaderWriterLock();
  ReaderWriterLock(const ReaderWriterLock&) = delete;
  ReaderWriterLock& operator=(const ReaderWriterLock&) = delete;

  // Each returns false when milliseconds (INFINITE of WaitableObject.h: no
  // limit) passed without the wait being satisfied; nothing changed then.
  bool ReadLock(uint32_t milliseconds);
  bool ReadUnlock(uint32_t milliseconds);
  bool WriteLock(uint32_t milliseconds);
  // Gives up one level of the caller's write lock; does nothing when the
  // caller does not hold it.
  void WriteUnlock();

  // The number of readers counted in (for tests and diagnostics).
  unsigned Readers() const;
  // The threads now blocked in one of the waits above (for tests that must
  // know another thread waits before they act).
  unsigned Waiters() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace kw::platform
