#pragma once

// A readers/writer lock with bounded waits: any number of readers or one
// writer. Every wait is limited (reads and writes to 1000 ms by default;
// unlocking without limit by default), and a wait that runs out throws
// ThreadTimeoutException naming the wait time; callers catch it to retry or
// give up. This is the design's defence against deadlock.
//
//   manager.ReadLock();             // may throw ThreadTimeoutException
//   ... read the guarded value ...
//   manager.ReadUnlock();
//
// Rules: a writer blocks new readers and other writers; a waiting writer does
// not block new readers; the writer may also take the read lock, and may take
// the write lock again (one WriteUnlock each). A writer that ends still
// holding the lock abandons it, and the next waiter carries on.
//
// Copying makes a new lock and copies only the three wait times. The
// arithmetic, comparison and text operators exist for the container
// templates and throw NotImplementedException.
//
// All members may be called from any thread.

#include <atomic>
#include <cstdint>

#include "foundation/Object.h"
#include "platform/ReaderWriterLock.h"

namespace kw {

class NewString;

class ConcurrencyManager : public Object {
 public:
  ConcurrencyManager() = default;
  ConcurrencyManager(const ConcurrencyManager& other);
  // Copies the wait times only; the lock stays this object's own.
  ConcurrencyManager& operator=(const ConcurrencyManager& other);
  ~ConcurrencyManager() override = default;
  ConcurrencyManager* Clone() const override { return new ConcurrencyManager(*this); }

  // "A threading resource is not available for reading. Wait time was: " +
  // the read wait + " millis." on timeout; likewise "for unlocking" and
  // "for writing" with their wait times.
  void ReadLock();
  void ReadUnlock();
  void WriteLock();
  // Gives up one level of the caller's write lock.
  void WriteUnlock();
  // The threads now blocked in one of the calls above, for a test that must
  // know another thread waits before it acts.
  unsigned WaiterCount() const { return lock_.Waiters(); }

  void SetReadWaitTime(uint32_t milliseconds) { readWait_.store(milliseconds); }
  void SetWriteWaitTime(uint32_t milliseconds) { writeWait_.store(milliseconds); }
  void SetUnlockWaitTime(uint32_t milliseconds) { unlockWait_.store(milliseconds); }
  uint32_t GetReadWaitTime() const { return readWait_.load(); }
  uint32_t GetWriteWaitTime() const { return writeWait_.load(); }
  uint32_t GetUnlockWaitTime() const { return unlockWait_.load(); }

  // Each throws NotImplementedException.
  ConcurrencyManager& operator+=(const ConcurrencyManager& other);
  ConcurrencyManager operator+(const ConcurrencyManager& other) const;
  bool operator<(const ConcurrencyManager& other) const;
  bool operator==(const ConcurrencyManager& other) const;
  operator NewString() const;  // NOLINT: the containers' text conversion

 private:
  [[noreturn]] static void ThrowTimeout(const char* purpose, uint32_t milliseconds);

  std::atomic<uint32_t> readWait_{1000};
  std::atomic<uint32_t> writeWait_{1000};
  std::atomic<uint32_t> unlockWait_{0xFFFFFFFF};
  platform::ReaderWriterLock lock_;
};

}  // namespace kw
