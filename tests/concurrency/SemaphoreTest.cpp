/*
 * Checks Semaphore, a counting semaphore made with an initial and a maximum count. Acquire takes
 * one count, or throws ThreadTimeoutException when the wait runs out. Release adds one but fails
 * past the maximum. A default-constructed semaphore has no count to take, and a failed Create
 * leaves the object uninitialized until a later Create succeeds.
 */
#include "concurrency/Semaphore.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/testing/Await.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(SemaphoreTest, ADefaultSemaphoreTimesOut) {
  Semaphore semaphore;
  EXPECT_EQ(FailureOf<ThreadTimeoutException>([&] { semaphore.Acquire(10); }),
            "ThreadTimeoutException  -  Timed out waiting for acquisition of semaphore.");
}

TEST(SemaphoreTest, CountsStayWithinTheMaximum) {
  Semaphore semaphore(1, 2);
  // Starting at 1 of 2, one Release reaches the maximum. So the next Release fails and exactly two
  // Acquires succeed.
  semaphore.Release();
  EXPECT_EQ(FailureOf([&] { semaphore.Release(); }), "Exception  -  Unable to release semaphore.");
  semaphore.Acquire(0);
  semaphore.Acquire(0);
  EXPECT_THROW(semaphore.Acquire(0), ThreadTimeoutException);
}

TEST(SemaphoreTest, AReleaseOnAnotherThreadEndsTheWait) {
  Semaphore semaphore(0, 1);
  std::string outcome;
  std::thread waiter([&] { outcome = FailureOf([&] { semaphore.Acquire(kGenerousWait); }); });
  // Releasing only once the waiter is counted means the Release ends a wait already in progress.
  AwaitCondition([&] { return semaphore.WaiterCount() == 1; });
  semaphore.Release();
  waiter.join();
  EXPECT_EQ(outcome, "(nothing thrown)");
  EXPECT_THROW(semaphore.Acquire(0), ThreadTimeoutException) << "the waiter took the count";
}

TEST(SemaphoreTest, BadCountsFailAndLeaveNoSemaphore) {
  Semaphore semaphore(1, 1);
  EXPECT_EQ(FailureOf([&] { semaphore.Create(3, 2); }),
            "Exception  -  Unable to create semaphore. Windows reports error condition: 22");
  EXPECT_EQ(FailureOf<NotInitializedException>([&] { semaphore.Acquire(0); }),
            "NotInitializedException  -  Native semaphore not initialized.");
  EXPECT_EQ(FailureOf<NotInitializedException>([&] { semaphore.Release(); }),
            "NotInitializedException  -  Native semaphore not initialized.");
  semaphore.Create(0, 1);
  EXPECT_THROW(semaphore.Acquire(0), ThreadTimeoutException) << "made afresh with no count";
  semaphore.Release();
  EXPECT_NO_THROW(semaphore.Acquire(0));
}

}  // namespace
}  // namespace kw
