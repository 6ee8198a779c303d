/*
 * Checks the recursive locks Mutex and CriticalSection. A typed suite runs the same re-entry check
 * on both: the owner enters twice, and another thread blocks until the owner's second Leave.
 * WaiterCount shows when that thread is really waiting. Further tests check that copying either
 * lock throws NotImplementedException, and that a Mutex whose owner thread ended without leaving
 * is taken over by the next Enter.
 */
#include "concurrency/Mutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "concurrency/CriticalSection.h"
#include "tests/testing/Await.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// The lock kinds share their rules: recursive for the owner, exclusive
// against other threads.
template <typename Lock>
class RecursiveLockTest : public ::testing::Test {};

using LockKinds = ::testing::Types<Mutex, CriticalSection>;
TYPED_TEST_SUITE(RecursiveLockTest, LockKinds);

TYPED_TEST(RecursiveLockTest, TheOwnerEntersAgainAndOthersWaitForTheLastLeave) {
  TypeParam lock;
  std::atomic<int> stage{0};
  lock.Enter();
  lock.Enter();
  std::thread other([&] {
    lock.Enter();
    stage = 2;
    lock.Leave();
  });
  lock.Leave();
  // After one of the two Leaves the lock is still held. So once the other thread is counted as
  // waiting, it must not have reached stage 2.
  AwaitCondition([&] { return lock.WaiterCount() == 1; });
  EXPECT_EQ(stage.load(), 0) << "still held once";
  stage = 1;
  lock.Leave();
  other.join();
  EXPECT_EQ(stage.load(), 2);
}

TEST(MutexTest, CopyingIsRefused) {
  Mutex first;
  Mutex second;
  EXPECT_EQ(FailureOf<NotImplementedException>([&] { second = first; }),
            "NotImplementedException  -  Copying of Mutex undefined.");
  EXPECT_EQ(FailureOf<NotImplementedException>([&] { Mutex copy(first); }),
            "NotImplementedException  -  Copying of Mutex undefined.");
}

TEST(MutexTest, AMutexLeftByAnEndedOwnerIsTakenOver) {
  Mutex mutex;
  std::thread owner([&] { mutex.Enter(); });
  owner.join();
  mutex.Enter();  // would wait for ever if the ended owner still held it
  // The taker owns it now: another thread blocks until the taker leaves.
  std::atomic<bool> entered{false};
  std::thread other([&] {
    mutex.Enter();
    entered = true;
    mutex.Leave();
  });
  // Waiting until the other thread is blocked shows that the taken-over mutex is really owned, not
  // just entered.
  AwaitCondition([&] { return mutex.WaiterCount() == 1; });
  EXPECT_FALSE(entered.load());
  mutex.Leave();
  other.join();
  EXPECT_TRUE(entered.load());
}

TEST(CriticalSectionTest, CopyingIsRefused) {
  CriticalSection first;
  CriticalSection second;
  EXPECT_EQ(FailureOf<NotImplementedException>([&] { second = first; }),
            "NotImplementedException  -  Copying of critical sections undefined.");
  EXPECT_EQ(FailureOf<NotImplementedException>([&] { CriticalSection copy(first); }),
            "NotImplementedException  -  Copying of critical sections undefined.");
}

}  // namespace
}  // namespace kw
