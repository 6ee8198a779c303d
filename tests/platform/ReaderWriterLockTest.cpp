/*
 * Tests ReaderWriterLock. Readers share it, a writer excludes every other thread, and the writer
 * may take read and write again with one unlock needed per lock. A writer thread that ends while
 * holding the lock abandons it, and the lock can be taken again. The number passed to ReadLock,
 * WriteLock and ReadUnlock is how long to wait, with 0 meaning no wait.
 */
#include "platform/ReaderWriterLock.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/WaitableObject.h"

namespace kw::platform {
namespace {

// Runs the action on a new thread and joins it, so the lock is tried by a different owner. A lock
// taken there stays held after the thread ends.
template <typename Action>
bool OnOtherThread(Action action) {
  bool result = false;
  std::thread other([&] { result = action(); });
  other.join();
  return result;
}

TEST(ReaderWriterLockTest, ReadersShareAndKeepWritersOut) {
  ReaderWriterLock lock;
  ASSERT_TRUE(lock.ReadLock(0));
  EXPECT_TRUE(OnOtherThread([&] { return lock.ReadLock(0); }));
  EXPECT_EQ(lock.Readers(), 2u);
  // With two readers holding the lock, a write attempt from another thread gives up after waiting
  // 10.
  EXPECT_FALSE(OnOtherThread([&] { return lock.WriteLock(10); }));
  EXPECT_TRUE(lock.ReadUnlock(0));
  EXPECT_TRUE(lock.ReadUnlock(0));
  EXPECT_TRUE(OnOtherThread([&] {
    const bool taken = lock.WriteLock(0);
    lock.WriteUnlock();
    return taken;
  }));
}

TEST(ReaderWriterLockTest, TheWriterMayReadAndWriteAgain) {
  ReaderWriterLock lock;
  ASSERT_TRUE(lock.WriteLock(0));
  EXPECT_TRUE(lock.WriteLock(0));
  EXPECT_TRUE(lock.ReadLock(0));
  EXPECT_TRUE(lock.ReadUnlock(0));
  EXPECT_FALSE(OnOtherThread([&] { return lock.ReadLock(10); }));
  lock.WriteUnlock();
  EXPECT_FALSE(OnOtherThread([&] { return lock.ReadLock(10); })) << "one unlock per lock";
  lock.WriteUnlock();
  EXPECT_TRUE(OnOtherThread([&] { return lock.ReadLock(0) && lock.ReadUnlock(0); }));
}

TEST(ReaderWriterLockTest, UnlockWithoutReaderWaitsAndFails) {
  ReaderWriterLock lock;
  // With no reader to unlock, ReadUnlock waits up to its limit and then returns false.
  EXPECT_FALSE(lock.ReadUnlock(10));
  lock.WriteUnlock();  // not held: nothing happens
  EXPECT_TRUE(lock.WriteLock(0));
  lock.WriteUnlock();
}

TEST(ReaderWriterLockTest, AWriterThatEndsHoldingTheLockAbandonsIt) {
  ReaderWriterLock lock;
  // The thread ends while still holding the write lock. The next ReadLock with INFINITE must still
  // succeed.
  std::thread writer([&] { ASSERT_TRUE(lock.WriteLock(0)); });
  writer.join();
  EXPECT_TRUE(lock.ReadLock(INFINITE));
  EXPECT_TRUE(lock.ReadUnlock(0));
  EXPECT_TRUE(lock.WriteLock(0));
  lock.WriteUnlock();
}

}  // namespace
}  // namespace kw::platform
