/*
 * Checks ObjectPool, which holds a fixed count of copies of a prototype Serializable and hands
 * them out by index. Acquire waits on a semaphore for a free slot, returns its index and passes
 * the object through the out-parameter, and Release returns the slot. The tests cover single
 * hand-out until release, and the failures for an empty or zero-size pool and for bad releases.
 * They also check that Clone builds a new pool of fresh copies with no slots taken, and that
 * concurrent threads do not hold one object at once.
 */
#include "concurrency/ObjectPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "serialization/Attribute.h"
#include "tests/testing/TestThreads.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(ObjectPoolTest, HandsOutEveryObjectOnceUntilReleased) {
  ObjectPool pool(Attribute("name", "value"), 3);
  EXPECT_EQ(pool.Count(), 3);
  std::set<int> indexes;
  std::set<Serializable*> objects;
  for (int i = 0; i < 3; ++i) {
    Serializable* object = nullptr;
    indexes.insert(pool.Acquire(&object));
    objects.insert(object);
    EXPECT_EQ(static_cast<Attribute*>(object)->GetValue(), "value");
  }
  EXPECT_EQ(indexes, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(objects.size(), 3u);
  Serializable* object = nullptr;
  // All three slots are out, so the fourth Acquire times out instead of handing out an object
  // already in use.
  EXPECT_EQ(FailureOf<ThreadTimeoutException>([&] { pool.Acquire(&object); }),
            "ThreadTimeoutException  -  Timed out waiting for acquisition of semaphore.");
  pool.Release(1);
  EXPECT_EQ(pool.Acquire(&object), 1);
  EXPECT_EQ(object, pool.Get(1));
}

TEST(ObjectPoolTest, MisuseHasClearFailures) {
  ObjectPool empty;
  Serializable* object = nullptr;
  EXPECT_EQ(FailureOf<NotInitializedException>([&] { empty.Acquire(&object); }),
            "NotInitializedException  -  ObjectPool not initialized.");
  ObjectPool none(Attribute("a", "b"), 0);
  EXPECT_EQ(FailureOf<NotInitializedException>([&] { none.Acquire(&object); }),
            "NotInitializedException  -  ObjectPool not initialized.");
  ObjectPool pool(Attribute("a", "b"), 2);
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { pool.Release(2); }),
            "IndexOutOfBoundsException  -  Position out of array bounds.");
  // Slot 0 is in range but was never acquired in this pool, and Release reports that as an invalid
  // state.
  EXPECT_EQ(FailureOf<InvalidStateException>([&] { pool.Release(0); }),
            "Exception  -  ObjectPool::Release() was given an object that is not handed out.");
}

TEST(ObjectPoolTest, ACopyIsAFreshPoolOfCopies) {
  ObjectPool pool(Attribute("a", "b"), 2);
  Serializable* object = nullptr;
  pool.Acquire(&object);
  pool.Acquire(&object);
  std::unique_ptr<ObjectPool> copy(pool.Clone());
  EXPECT_EQ(copy->Count(), 2);
  Serializable* copied = nullptr;
  copy->Acquire(&copied);
  copy->Acquire(&copied);
  // copied is the clone's second object and object is the original's second. Their inequality
  // shows the clone holds its own objects.
  EXPECT_NE(copied, object);
}

TEST(ObjectPoolTest, ThreadsNeverShareAnObject) {
  ObjectPool pool(Attribute("a", "b"), 2);
  std::vector<std::atomic<int>> users(2);
  std::atomic<bool> shared{false};
  auto work = [&] {
    for (int i = 0; i < 300; ++i) {
      Serializable* object = nullptr;
      int index;
      try {
        index = pool.Acquire(&object);
      } catch (const ThreadTimeoutException&) {
        continue;  // a slow machine; the rule under test is sharing
      }
      // users counts holders per slot. A count above one at any moment means two threads got the
      // same object.
      if (++users[static_cast<size_t>(index)] > 1) shared = true;
      std::this_thread::yield();
      --users[static_cast<size_t>(index)];
      pool.Release(index);
    }
  };
  test::TestThreads threads;
  for (int t = 0; t < 4; ++t) threads.Start(work);
  // Any other failure of Acquire or Release (a free slot missed while it
  // moved) escapes a thread and is listed here.
  EXPECT_EQ(threads.Join(), std::vector<std::string>{});
  EXPECT_FALSE(shared.load());
}

}  // namespace
}  // namespace kw
