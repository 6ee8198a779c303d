/*
 * Tests NativeThread, a handle to an operating system thread. Start runs a body once on a new
 * thread, and Id, Join and HasFinished report on it; Current wraps the calling thread. Terminate
 * makes the thread's waits fail with ECANCELED, and Suspend parks the thread at its next wait
 * until Resume. SetNice changes only the target thread. A handle with no thread returns -1 or
 * ESRCH and ignores the other calls. The bodies capture events as shared pointers, so the events
 * stay valid even if the test returns before the thread ends.
 */
#include "platform/NativeThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/WaitableEvent.h"
#include "tests/testing/Await.h"

namespace kw::platform {
namespace {

using namespace kw::test;

TEST(NativeThreadTest, StartRunsTheBodyOnAThreadOfItsOwn) {
  std::atomic<uint32_t> seenId{0};
  NativeThread thread;
  // The id is written on the new thread and read here, so it is atomic.
  ASSERT_EQ(thread.Start([&] { seenId = ThisThread::Id(); }), 0);
  const uint32_t id = thread.Id();
  thread.Join();
  EXPECT_NE(id, 0u);
  EXPECT_EQ(seenId.load(), id);
  EXPECT_NE(id, ThisThread::Id());
  EXPECT_TRUE(thread.HasFinished());
  // A handle whose thread has already run refuses a second Start with EBUSY.
  EXPECT_EQ(thread.Start([] {}), EBUSY);
}

TEST(NativeThreadTest, CurrentWrapsTheCallingThread) {
  NativeThread current = NativeThread::Current();
  EXPECT_TRUE(current.IsCurrent());
  EXPECT_EQ(current.Id(), ThisThread::Id());
}

TEST(NativeThreadTest, ABodyThatThrowsIsSwallowed) {
  NativeThread thread;
  // The thrown value stays inside the thread: Join returns and the thread counts as finished.
  ASSERT_EQ(thread.Start([] { throw 42; }), 0);
  thread.Join();
  EXPECT_TRUE(thread.HasFinished());
}

TEST(NativeThreadTest, TerminateEndsTheThreadsWaits) {
  auto never = std::make_shared<WaitableEvent>(WaitableEvent::MANUAL_RESET, false);
  auto started = std::make_shared<WaitableEvent>(WaitableEvent::MANUAL_RESET, false);
  auto results = std::make_shared<std::atomic<int>>(0);
  NativeThread thread;
  ASSERT_EQ(thread.Start([never, started, results] {
              started->Set();
              int error = 0;
              // After Terminate the infinite wait returns WAIT_FAILED with ECANCELED, adding 1 to
              // results; the second wait adds the other 1.
              if (WaitForObject(*never, INFINITE, &error) == WAIT_FAILED && error == ECANCELED) {
                ++*results;
              }
              // Every later wait fails at once as well.
              if (WaitForObject(*never, INFINITE, &error) == WAIT_FAILED) ++*results;
            }),
            0);
  // Waiting for started makes sure Terminate lands after the body began; either wait, or both,
  // then fails.
  ASSERT_EQ(WaitForObject(*started, test::kGenerousWait), WAIT_OBJECT_0);
  thread.Terminate();
  EXPECT_TRUE(thread.TerminationRequested());
  // There is no Join here, so the test polls until the thread reports it has finished.
  AwaitCondition([&] { return thread.HasFinished(); });
  EXPECT_EQ(results->load(), 2);
}

TEST(NativeThreadTest, ASuspendedThreadTakesNothingUntilResumed) {
  auto work = std::make_shared<WaitableEvent>(WaitableEvent::AUTO_RESET, false);
  auto taken = std::make_shared<std::atomic<int>>(0);
  NativeThread thread;
  ASSERT_EQ(thread.Start([work, taken] {
              // The body takes the event each time it is set and stops after the second take or a
              // timed-out wait.
              while (WaitForObject(*work, test::kGenerousWait) == WAIT_OBJECT_0 && ++*taken < 2) {
              }
            }),
            0);
  work->Set();
  AwaitCondition([&] { return taken->load() == 1; });
  // Suspending after the first take means the second Set must stay untaken while the thread is
  // parked.
  EXPECT_EQ(thread.Suspend(), 0);
  work->Set();
  // Parked in its next wait, where it cannot have taken the event.
  AwaitCondition([&] { return thread.IsParked(); });
  EXPECT_TRUE(work->IsSet()) << "a suspended thread must not take the event";
  EXPECT_EQ(taken->load(), 1);
  // Resume returns 1 here, after one Suspend. The thread then takes the pending event and ends, so
  // the auto-reset event is clear afterwards.
  EXPECT_EQ(thread.Resume(), 1);
  thread.Join();
  EXPECT_EQ(taken->load(), 2);
  EXPECT_FALSE(work->IsSet());
}

TEST(NativeThreadTest, AThreadThatSuspendsItselfParksUntilResumed) {
  auto resumed = std::make_shared<std::atomic<bool>>(false);
  NativeThread thread;
  ASSERT_EQ(thread.Start([resumed] {
              // The thread suspends itself; the test sees it parked and resumed is still false
              // until Resume.
              NativeThread::Current().Suspend();
              resumed->store(true);
            }),
            0);
  AwaitCondition([&] { return thread.IsParked(); });
  EXPECT_FALSE(resumed->load());
  EXPECT_EQ(thread.Resume(), 1);
  thread.Join();
  EXPECT_TRUE(resumed->load());
}

TEST(NativeThreadTest, NiceIsSetPerThread) {
  auto release = std::make_shared<WaitableEvent>(WaitableEvent::MANUAL_RESET, false);
  NativeThread thread;
  // The body waits on release, so the thread is alive while its nice value is changed and read.
  ASSERT_EQ(thread.Start([release] { WaitForObject(*release, test::kGenerousWait); }), 0);
  const int before = NativeThread::Current().Nice();
  EXPECT_EQ(thread.SetNice(before + 2), 0);
  EXPECT_EQ(thread.Nice(), before + 2);
  EXPECT_EQ(NativeThread::Current().Nice(), before) << "only that thread changes";
  release->Set();
  thread.Join();
}

TEST(NativeThreadTest, HandlesWithoutAThreadDoNothing) {
  NativeThread none;
  EXPECT_FALSE(none.IsValid());
  EXPECT_EQ(none.Id(), 0u);
  // With no thread, Suspend and Resume return -1 and SetNice returns ESRCH, while Terminate and
  // Join do nothing.
  EXPECT_EQ(none.Suspend(), -1);
  EXPECT_EQ(none.Resume(), -1);
  EXPECT_EQ(none.SetNice(1), ESRCH);
  none.Terminate();
  none.Join();
  EXPECT_FALSE(none.TerminationRequested());
}

}  // namespace
}  // namespace kw::platform
