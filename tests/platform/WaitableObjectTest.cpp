/*
 * Tests the wait functions on events, mutexes and semaphores. They return WAIT_OBJECT_0 or
 * WAIT_ABANDONED_0 plus an index, WAIT_TIMEOUT, or WAIT_FAILED with an errno. Objects are held by
 * shared_ptr and passed to WaitForObject, or as arrays of raw pointers to WaitForObjects with a
 * wait-all flag. A successful wait takes the object: it clears an auto-reset event, takes one
 * semaphore count or gains a mutex. A failed or refused wait takes nothing.
 */
#include "platform/WaitableObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>
#include <vector>

#include "platform/NativeThread.h"
#include "platform/WaitableEvent.h"
#include "platform/WaitableMutex.h"
#include "platform/WaitableSemaphore.h"
#include "tests/testing/Await.h"

namespace kw::platform {
namespace {

using namespace kw::test;

// An auto-reset event is cleared by the wait that takes it; a manual-reset event stays set until
// Reset.
std::shared_ptr<WaitableEvent> AutoEvent(bool signalled = false) {
  return std::make_shared<WaitableEvent>(WaitableEvent::AUTO_RESET, signalled);
}

std::shared_ptr<WaitableEvent> ManualEvent(bool signalled = false) {
  return std::make_shared<WaitableEvent>(WaitableEvent::MANUAL_RESET, signalled);
}

TEST(WaitableObjectTest, AutoResetEventIsTakenByOneWait) {
  auto event = AutoEvent(true);
  EXPECT_EQ(WaitForObject(*event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForObject(*event, 0), WAIT_TIMEOUT);
  EXPECT_FALSE(event->IsSet());
}

TEST(WaitableObjectTest, ManualResetEventStaysSignalledUntilReset) {
  auto event = ManualEvent(true);
  EXPECT_EQ(WaitForObject(*event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForObject(*event, 0), WAIT_OBJECT_0);
  event->Reset();
  EXPECT_EQ(WaitForObject(*event, 10), WAIT_TIMEOUT);
}

TEST(WaitableObjectTest, WaitAnyReportsTheLowestSignalledIndex) {
  auto first = AutoEvent();
  auto second = AutoEvent(true);
  auto third = AutoEvent(true);
  WaitableObject* objects[] = {first.get(), second.get(), third.get()};
  // Second and third are both set. The lowest index, 1, is taken and cleared first, then 2, then
  // nothing is left.
  EXPECT_EQ(WaitForObjects(objects, 3, false, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForObjects(objects, 3, false, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForObjects(objects, 3, false, 0), WAIT_TIMEOUT);
}

TEST(WaitableObjectTest, WaitAllTakesEverythingOrNothing) {
  int error = 0;
  auto semaphore = WaitableSemaphore::Create(1, 1, &error);
  auto event = AutoEvent();
  WaitableObject* objects[] = {semaphore.get(), event.get()};
  // The semaphore has a count but the event is not set, so the wait-all times out and leaves the
  // count at 1.
  EXPECT_EQ(WaitForObjects(objects, 2, true, 10), WAIT_TIMEOUT);
  EXPECT_EQ(semaphore->Count(), 1) << "a failed wait-all must not take a part";
  event->Set();
  // Wait-all success is reported as WAIT_OBJECT_0 and takes from every object.
  EXPECT_EQ(WaitForObjects(objects, 2, true, 0), WAIT_OBJECT_0);
  EXPECT_EQ(semaphore->Count(), 0);
  EXPECT_FALSE(event->IsSet());
}

TEST(WaitableObjectTest, BadArgumentsFailWithEinval) {
  auto event = AutoEvent(true);
  // One pointer more than MAXIMUM_WAIT_OBJECTS allows.
  std::vector<WaitableObject*> many(MAXIMUM_WAIT_OBJECTS + 1, event.get());
  WaitableObject* twice[] = {event.get(), event.get()};
  WaitableObject* withNull[] = {event.get(), nullptr};
  // The first case passes a count of zero. The same object given twice is refused only in a
  // wait-all.
  struct Case {
    const char* name;
    WaitableObject* const* objects;
    unsigned count;
    bool waitAll;
  } cases[] = {
      {"no objects", twice, 0, false},
      {"too many objects", many.data(), MAXIMUM_WAIT_OBJECTS + 1, false},
      {"a null object", withNull, 2, false},
      {"an object twice in a wait-all", twice, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int error = 0;
    EXPECT_EQ(WaitForObjects(c.objects, c.count, c.waitAll, 0, &error), WAIT_FAILED);
    EXPECT_EQ(error, EINVAL);
  }
  EXPECT_TRUE(event->IsSet()) << "a refused wait takes nothing";
}

TEST(WaitableObjectTest, SignalWakesAWaitingThread) {
  auto event = AutoEvent();
  std::atomic<uint32_t> result{WAIT_FAILED};
  std::thread waiter([&] { result = WaitForObject(*event, test::kGenerousWait); });
  event->Set();
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_OBJECT_0);
}

TEST(WaitableObjectTest, OneAutoResetSignalReleasesOneOfTwoWaiters) {
  auto event = AutoEvent();
  std::atomic<int> released{0};
  auto wait = [&] {
    if (WaitForObject(*event, test::kGenerousWait) == WAIT_OBJECT_0) ++released;
  };
  std::thread first(wait);
  std::thread second(wait);
  // Waits until both threads are blocked, so that a single Set meets two waiters.
  AwaitCondition([&] { return event->WaiterCount() == 2; });
  event->Set();
  // The released thread leaves the wait; the other one waits again.
  AwaitCondition([&] { return released.load() == 1 && event->WaiterCount() == 1; });
  EXPECT_EQ(released.load(), 1);
  // The second Set releases the waiter that went back to waiting.
  event->Set();
  first.join();
  second.join();
  EXPECT_EQ(released.load(), 2);
}

TEST(WaitableObjectTest, MutexIsRecursiveForItsOwnerOnly) {
  auto mutex = std::make_shared<WaitableMutex>();
  ASSERT_EQ(WaitForObject(*mutex, 0), WAIT_OBJECT_0);
  ASSERT_EQ(WaitForObject(*mutex, 0), WAIT_OBJECT_0);
  // Tries a zero-wait take from a fresh thread, releasing the mutex if it is taken so the main
  // thread's ownership stays as it was.
  auto tryFromOtherThread = [&] {
    uint32_t result = WAIT_FAILED;
    std::thread other([&] {
      result = WaitForObject(*mutex, 0);
      if (result == WAIT_OBJECT_0) mutex->Release();
    });
    other.join();
    return result;
  };
  EXPECT_EQ(tryFromOtherThread(), WAIT_TIMEOUT);
  EXPECT_EQ(mutex->Release(), 0);
  EXPECT_EQ(tryFromOtherThread(), WAIT_TIMEOUT) << "one Release per take";
  EXPECT_EQ(mutex->Release(), 0);
  EXPECT_EQ(tryFromOtherThread(), WAIT_OBJECT_0);
  // After the last Release the main thread no longer owns the mutex, so a further Release gives
  // EPERM.
  EXPECT_EQ(mutex->Release(), EPERM);
}

TEST(WaitableObjectTest, MutexOfAnEndedOwnerIsAbandonedOnce) {
  auto mutex = std::make_shared<WaitableMutex>();
  // The owner thread ends without calling Release.
  std::thread owner([&] { ASSERT_EQ(WaitForObject(*mutex, 0), WAIT_OBJECT_0); });
  owner.join();
  // The next waiter gets WAIT_ABANDONED_0 and now owns the mutex, so it must Release it.
  EXPECT_EQ(WaitForObject(*mutex, test::kGenerousWait), WAIT_ABANDONED_0);
  EXPECT_EQ(mutex->Release(), 0);
  EXPECT_EQ(WaitForObject(*mutex, 0), WAIT_OBJECT_0) << "the abandonment is reported once";
  EXPECT_EQ(mutex->Release(), 0);
}

TEST(WaitableObjectTest, WaiterTakesOverAMutexWhoseOwnerEnds) {
  auto mutex = std::make_shared<WaitableMutex>();
  auto taken = ManualEvent();
  auto finish = AutoEvent();
  // The owner holds the mutex until finish is set and then ends without releasing it.
  std::thread owner([&] {
    WaitForObject(*mutex, 0);
    taken->Set();
    WaitForObject(*finish, test::kGenerousWait);
  });
  ASSERT_EQ(WaitForObject(*taken, test::kGenerousWait), WAIT_OBJECT_0);
  auto event = AutoEvent();
  WaitableObject* objects[] = {event.get(), mutex.get()};
  std::atomic<uint32_t> result{WAIT_FAILED};
  std::thread waiter([&] {
    // Waits for the event and the mutex together. WAIT_ABANDONED_0 + 1 names the mutex, at index
    // 1, as abandoned.
    result = WaitForObjects(objects, 2, true, test::kGenerousWait);
    mutex->Release();
  });
  event->Set();
  finish->Set();
  owner.join();
  waiter.join();
  EXPECT_EQ(result.load(), WAIT_ABANDONED_0 + 1);
}

TEST(WaitableObjectTest, SemaphoreKeepsWithinItsMaximum) {
  int error = 0;
  // Create refuses an initial count above the maximum, a zero maximum and a negative initial
  // count.
  EXPECT_EQ(WaitableSemaphore::Create(2, 1, &error), nullptr);
  EXPECT_EQ(error, EINVAL);
  EXPECT_EQ(WaitableSemaphore::Create(0, 0, &error), nullptr);
  EXPECT_EQ(WaitableSemaphore::Create(-1, 3, &error), nullptr);
  auto semaphore = WaitableSemaphore::Create(0, 2, &error);
  ASSERT_NE(semaphore, nullptr);
  int32_t before = -1;
  // Releasing 2 reaches the maximum and reports the count before it, 0. One more goes past the
  // maximum and gives EOVERFLOW, and a release of 0 gives EINVAL.
  EXPECT_EQ(semaphore->Release(2, &before), 0);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(semaphore->Release(1), EOVERFLOW);
  EXPECT_EQ(semaphore->Release(0), EINVAL);
  EXPECT_EQ(WaitForObject(*semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForObject(*semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForObject(*semaphore, 0), WAIT_TIMEOUT);
}

}  // namespace
}  // namespace kw::platform
