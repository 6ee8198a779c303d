/*
 * Checks Win32Thread through the Thread interface. NewThread wraps a Runnable, Start runs it on a
 * new native thread, and CurrentThread wraps the calling thread with its own stop event.
 * WaitForEvent throws the shut-down ThreadException when the stop event or the process-ending
 * signal is set. Sleep returns normally on the stop event but throws on process ending. A timeout
 * ends Sleep quietly but makes WaitForEvent throw ThreadTimeoutException. Other cases cover
 * unstarted threads, reports of what escapes a Runnable, forced Stop, suspension and priority.
 */
#include "concurrency/Win32Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "concurrency/Mutex.h"
#include "concurrency/Runnable.h"
#include "concurrency/Semaphore.h"
#include "platform/NativeThread.h"
#include "tests/testing/Await.h"
#include "tests/testing/FailureRecord.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Runs a function as its Run.
class Task : public Runnable {
 public:
  explicit Task(std::function<void()> body) : body_(std::move(body)) {}
  void Run() override { body_(); }

 private:
  std::function<void()> body_;
};

// This is the message WaitForEvent and Sleep throw when a thread must shut down. Several cases
// expect it as the whole text or inside a report.
const char kShutDown[] =
    "ThreadException  -  During a call to Win32Thread::WaitForEvent(), the system has indicated "
    "that this thread needs to shut down.";

class Win32ThreadTest : public ::testing::Test {
 protected:
  test::TemporaryDirectory home_{true};  // the event log of the workers
};

TEST_F(Win32ThreadTest, AnUnstartedThreadRefusesControl) {
  Win32Thread thread;
  struct Case {
    const char* name;
    std::function<void()> action;
    const char* failure;
  } cases[] = {
      {"Stop", [&] { thread.Stop(); },
       "Exception  -  The thread is not in the appropriate state to be killed...  Thread has not "
       "been started."},
      {"Suspend", [&] { thread.Suspend(); },
       "Exception  -  The thread is not in the appropriate state to be suspended... Thread has "
       "not been started."},
      {"Resume", [&] { thread.Resume(); },
       "Exception  -  The thread is not in the appropriate state to be resumed...  Thread has not "
       "been started."},
      {"SetPriority", [&] { thread.SetPriority(PRIORITY_LOW); },
       "Exception  -  The thread is not in the appropriate state for priority modification...  "
       "Thread has not been started."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each control call on a thread that was never started throws InvalidStateException with its
    // own message.
    EXPECT_EQ(FailureOf<InvalidStateException>(c.action), c.failure);
  }
  EXPECT_TRUE(thread.IsRunning()) << "an unstarted thread counts as running";
  // No native thread exists yet, so the id is 0.
  EXPECT_EQ(thread.GetThreadId(), 0u);
}

TEST_F(Win32ThreadTest, StartRunsTheRunnableAndItsEndStopsTheThread) {
  std::atomic<uint32_t> ranOn{0};
  Task task([&] { ranOn = platform::ThisThread::Id(); });
  ThreadPointer thread(Thread::NewThread(&task));
  thread->Start();
  // Start binds the runnable to the thread, which is how SelfTask::Run later reaches its own
  // thread through GetThread.
  EXPECT_EQ(task.GetThread(), thread.get());
  ThreadPointer self(Thread::CurrentThread());
  self->WaitForThread(*thread, test::kGenerousWait);
  EXPECT_FALSE(thread->IsRunning());
  EXPECT_NE(thread->GetThreadId(), 0u);
  EXPECT_EQ(ranOn.load(), thread->GetThreadId());
  // A second Start on a finished thread fails rather than making a new native thread.
  EXPECT_EQ(FailureOf<InvalidStateException>([&] { thread->Start(); }),
            "Exception  -  Unable to create Thread.  Windows reports: 16");
}

TEST_F(Win32ThreadTest, WhatEscapesTheRunnableIsReportedAndTheThreadStops) {
  struct Case {
    const char* name;
    std::function<void()> body;
    const char* reported;
  } cases[] = {
      {"exception", [] { throw IOException("lost"); },
       "Error ocurred while running a child thread in Runnable::Activate(). Stack trace follows: "
       "IOException  -  lost\n"},
      {"foreign", [] { throw 42; },
       "Unidentified error ocurred while running a child thread in Runnable::Activate().\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FailureRecord failures;
    Task task(c.body);
    ThreadPointer thread(Thread::NewThread(&task));
    thread->Start();
    // The failure is reported before the thread's stop event is signalled.
    ThreadPointer(Thread::CurrentThread())->WaitForThread(*thread, test::kGenerousWait);
    // An IOException is reported with its own text after the prefix. A non-Exception throw gives
    // only the unidentified-error line.
    EXPECT_EQ(failures.Text(), c.reported);
  }
}

// Runs a function of the thread that runs it.
class SelfTask : public Runnable {
 public:
  explicit SelfTask(std::function<void(Thread& self)> body) : body_(std::move(body)) {}
  void Run() override { body_(*GetThread()); }

 private:
  std::function<void(Thread& self)> body_;
};

// A thread asked to stop ends its wait with the shut-down exception: that is
// how it ends, not a failure. Anything else still is one.
TEST_F(Win32ThreadTest, TheShutDownOfAStopThatWasAskedForIsNotReported) {
  Event never;
  // This wait ends only by the stop event or the long timeout, so in the asked-for cases the
  // shut-down exception is the normal way out.
  const auto wait = [&never](Thread& self) { self.WaitForEvent(never, test::kGenerousWait); };
  struct Case {
    const char* name;
    bool stopAsked;
    std::function<void(Thread& self)> body;
    std::string reported;
  } cases[] = {
      {"stop asked", true, wait, ""},
      {"stop asked, wrapped on the way", true,
       [&wait](Thread& self) {
         try {
           wait(self);
         } catch (const Exception& shutDown) {
           IOException failure("cycle ended");
           // The shut-down exception is added to the IOException's chain, and the expected empty
           // report shows it is still recognised.
           failure += shutDown;
           throw failure;
         }
       },
       ""},
      {"stop asked, another failure", true,
       [&wait](Thread& self) {
         try {
           wait(self);
         } catch (const Exception&) {
           // This replaces the shut-down exception instead of chaining it, so the failure is
           // reported even though the stop was asked for.
           throw IOException("cleanup failed");
         }
       },
       "Error ocurred while running a child thread in Runnable::Activate(). Stack trace follows: "
       "IOException  -  cleanup failed\n"},
      {"not asked, another thread's shut-down", false,
       [&never](Thread&) {
         ThreadPointer other(Thread::NewThread());
         // Activating another, unstarted thread's stop event makes its WaitForEvent throw the
         // shut-down exception on this thread. No stop was asked of the running thread, so the
         // exception is reported.
         other->GetStopEvent().Activate();
         other->WaitForEvent(never, test::kGenerousWait);
       },
       std::string("Error ocurred while running a child thread in Runnable::Activate(). Stack "
                   "trace follows: ") +
           kShutDown + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FailureRecord failures;
    SelfTask task(c.body);
    ThreadPointer thread(Thread::NewThread(&task));
    thread->Start();
    // The stop is asked for right after Start, possibly before the body begins its wait. The stop
    // event stays set until the wait sees it.
    if (c.stopAsked) thread->GetStopEvent().Activate();
    thread.reset();  // joins: the report, if any, is made
    EXPECT_EQ(failures.Text(), c.reported);
  }
}

TEST_F(Win32ThreadTest, AThreadWithoutRunnableEndsAtOnce) {
  ThreadPointer thread(Thread::NewThread());
  thread->Start();
  // With no runnable, the started thread has nothing to run, and IsRunning soon turns false.
  AwaitCondition([&] { return !thread->IsRunning(); });
}

TEST_F(Win32ThreadTest, SleepEndsNormallyOnTheStopEventButWaitForEventThrows) {
  ThreadPointer thread(Thread::NewThread());
  Event never;
  std::thread stopper([&] { thread->GetStopEvent().Activate(); });
  thread->Sleep(test::kGenerousWait);  // returns, whether the stop came before or during the sleep
  stopper.join();
  // Unlike Sleep, WaitForEvent treats the set stop event as a shut-down.
  EXPECT_EQ(FailureOf<ThreadException>([&] { thread->WaitForEvent(never, test::kGenerousWait); }), kShutDown);
  thread->Sleep(test::kGenerousWait);  // the stop request stays visible
}

TEST_F(Win32ThreadTest, TimeLimitsEndSleepNormallyAndWaitForEventWithATimeout) {
  ThreadPointer self(Thread::CurrentThread());
  Event never;
  self->Sleep(5);
  EXPECT_EQ(FailureOf<ThreadTimeoutException>([&] { self->WaitForEvent(never, 5); }),
            "ThreadTimeoutException  -  The maximum wait time has been exceeded during a call to "
            "Win32Thread::WaitForEvent().");
}

TEST_F(Win32ThreadTest, WaitForEventReturnsOnItsEvent) {
  ThreadPointer self(Thread::CurrentThread());
  Event event;
  std::thread signaller([&] { event.Activate(); });
  // The event may be activated before or after the wait starts. The auto-reset event keeps the
  // signal until a wait takes it.
  self->WaitForEvent(event, test::kGenerousWait);
  signaller.join();
}

TEST_F(Win32ThreadTest, ProcessEndingReleasesOneWaitWithAThreadException) {
  ThreadPointer self(Thread::CurrentThread());
  // Each SignalProcessEnding ends one wait, Sleep or WaitForEvent, with the shut-down exception. A
  // second signal is therefore needed for the WaitForEvent below.
  self->SignalProcessEnding();
  EXPECT_EQ(FailureOf<ThreadException>([&] { self->Sleep(test::kGenerousWait); }), kShutDown);
  self->Sleep(5);  // the signal was taken by the first wait
  self->SignalProcessEnding();
  Event never;
  EXPECT_EQ(FailureOf<ThreadException>([&] { self->WaitForEvent(never, test::kGenerousWait); }), kShutDown);
}

TEST_F(Win32ThreadTest, CurrentThreadWrapsTheCaller) {
  ThreadPointer self(Thread::CurrentThread());
  EXPECT_EQ(self->GetThreadId(), platform::ThisThread::Id());
  EXPECT_TRUE(self->IsRunning());
  ThreadPointer other(Thread::CurrentThread());
  EXPECT_NE(&self->GetStopEvent(), &other->GetStopEvent()) << "each wrapper has its own stop event";
  // NewInstance gives an unstarted thread with id 0, not another wrapper of the caller.
  std::unique_ptr<Thread> fresh(self->NewInstance());
  EXPECT_EQ(fresh->GetThreadId(), 0u);
}

TEST_F(Win32ThreadTest, StopByForceEndsTheThreadsWait) {
  Event never;
  auto seen = std::make_shared<std::string>();
  auto started = std::make_shared<Event>(EVENT_MANUAL_RESET);
  std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
  // The task keeps shared_ptr copies of its results, so they stay valid for the thread that Stop
  // lets go.
  Task task([&never, seen, started, ended] {
    ThreadPointer self(Thread::CurrentThread());
    started->Activate();
    *seen = FailureOf<ThreadException>([&] { self->WaitForEvent(never, test::kGenerousWait); });
    ended->store(true);
  });
  ThreadPointer thread(Thread::NewThread(&task));
  thread->Start();
  ThreadPointer(Thread::CurrentThread())->WaitForEvent(*started, test::kGenerousWait);
  // Stop returns with the thread counted as stopped, yet the body keeps running. Its wait fails
  // with WAIT_FAILED rather than the shut-down message, and it goes on to set ended.
  thread->Stop();
  EXPECT_FALSE(thread->IsRunning());
  AwaitCondition([&] { return ended->load(); });
  EXPECT_EQ(*seen,
            "ThreadException  -  Windows returns a WAIT_FAILED error while waiting for a thread in "
            "Win32Thread::WaitForEvent(). Windows returns error number: 125");
}

TEST_F(Win32ThreadTest, EveryWaitOfAStoppedThreadFailsAtOnce) {
  Semaphore free(1, 1);
  Mutex mutex;
  struct Case {
    const char* name;
    std::function<std::string()> wait;
    const char* failure;
  } cases[] = {
      {"Semaphore::Acquire",
       [&] { return FailureOf<InvalidStateException>([&] { free.Acquire(test::kGenerousWait); }); },
       "Exception  -  Semaphore has signaled an unknown event during acquisition."},
      {"Mutex::Enter", [&] { return FailureOf<ThreadException>([&] { mutex.Enter(); }); },
       "ThreadException  -  Waiting for the mutex failed in Mutex::Enter(). Windows returns error "
       "number: 125"},
      {"Sleep",
       [] {
         ThreadPointer self(Thread::CurrentThread());
         return FailureOf<ThreadException>([&] { self->Sleep(test::kGenerousWait); });
       },
       "ThreadException  -  Windows returns a WAIT_FAILED error while waiting for a thread in "
       "Win32Thread::WaitForEvent(). Windows returns error number: 125"},
  };
  // Shared with the thread, which is let go by Stop and never joined.
  struct Outcome {
    std::promise<void> stopped;
    std::vector<std::string> seen;
    std::atomic<bool> done{false};
  };
  auto outcome = std::make_shared<Outcome>();
  Task task([&cases, outcome] {
    outcome->stopped.get_future().wait();  // outside the waits of the library
    for (const Case& c : cases) outcome->seen.push_back(c.wait());
    outcome->done.store(true);
  });
  ThreadPointer thread(Thread::NewThread(&task));
  thread->Start();
  // The stop comes before the body enters any library wait. The promise then releases it, so each
  // wait below runs on an already stopped thread.
  thread->Stop();
  outcome->stopped.set_value();
  AwaitCondition([&] { return outcome->done.load(); });
  // ASSERT ends the test before indexing if the body recorded fewer outcomes.
  ASSERT_EQ(outcome->seen.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(outcome->seen[i], cases[i].failure);
  }
}

TEST_F(Win32ThreadTest, ASuspendedThreadWaitsUntilResumed) {
  Event work;
  std::atomic<int> taken{0};
  Task task([&] {
    ThreadPointer self(Thread::CurrentThread());
    for (int i = 0; i < 2; ++i) {
      self->WaitForEvent(work, test::kGenerousWait);
      ++taken;
    }
  });
  ThreadPointer thread(Thread::NewThread(&task));
  thread->Start();
  work.Activate();
  // Waiting until the first event is taken and the thread is blocked in its second wait makes
  // Suspend act on a waiting thread.
  AwaitCondition([&] { return taken.load() == 1 && work.GetHandle()->WaiterCount() == 1; });
  thread->Suspend();
  work.Activate();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // slack only
  EXPECT_EQ(taken.load(), 1);
  EXPECT_TRUE(work.IsSignalled()) << "left for the thread to take once resumed";
  thread->Resume();
  AwaitCondition([&] { return !thread->IsRunning(); });
  EXPECT_EQ(taken.load(), 2);
}

TEST_F(Win32ThreadTest, PrioritiesAreSetRelativeToTheProcess) {
  Event measure;
  std::atomic<int> nice{-100};
  Task task([&] {
    ThreadPointer(Thread::CurrentThread())->WaitForEvent(measure, test::kGenerousWait);
    nice = platform::NativeThread::Current().Nice();
  });
  ThreadPointer thread(Thread::NewThread(&task));
  thread->Start();
  // SetPriority is applied after Start while the body waits on measure, so the nice value read
  // afterwards reflects it. The test expects PRIORITY_LOW to be the process's nice value plus 2.
  thread->SetPriority(PRIORITY_LOW);
  measure.Activate();
  AwaitCondition([&] { return !thread->IsRunning(); });
  EXPECT_EQ(nice.load(), platform::NativeThread::ProcessNice() + 2);
}

}  // namespace
}  // namespace kw
