/*
 * Checks Job, which runs DoJob cycles on a worker thread started by Start and signals its done
 * event when the runs end. The stop tests show the worker calls ScheduleNextRun and then waits out
 * the lifetime before a DoJob cycle. TestJob supplies both hooks as functions, and Latch pins a
 * worker inside DoJob so stop limits can be tested. The fixture collects worker failure reports
 * and clears Job::shutdownAll after each test.
 */
#include "concurrency/Job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/NativeThread.h"
#include "tests/testing/Await.h"
#include "tests/testing/FailureRecord.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// A job whose cycle and schedule are given as functions. DoJob runs a copy
// of the function, so a cycle may outlive the job object.
class TestJob : public Job {
 public:
  std::function<void()> work;
  std::function<void()> schedule;

  TestJob() { SetLifetime(0); }  // no start stagger
  // Shutdown runs here, while work and schedule still exist. The base destructor would only run
  // after they are destroyed.
  ~TestJob() override { Shutdown(); }
  void DoJob() override {
    // Copying the function first means that reassigning work, or destroying the job, during the
    // call does not destroy the callable while it runs.
    const std::function<void()> body = work;
    if (body) body();
  }
  void ScheduleNextRun() override {
    if (schedule) schedule();
  }
};

// Holds a worker inside DoJob, deaf to stop requests, until opened; the
// worker's thread handle shows when it has ended completely.
struct Latch {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool open = false;
  platform::NativeThread worker;

  void Hold() {
    std::unique_lock<std::mutex> lock(mutex);
    // The thread is recorded under the lock so WorkerFinished can read it. The native thread lets
    // the test wait until the worker has fully exited, not just left DoJob.
    worker = platform::NativeThread::Current();
    entered = true;
    changed.notify_all();
    changed.wait(lock, [this] { return open; });
  }
  void AwaitEntered() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return entered; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    changed.notify_all();
  }
  bool WorkerFinished() {
    std::lock_guard<std::mutex> lock(mutex);
    return worker.HasFinished();
  }
};

class JobTest : public ::testing::Test {
 protected:
  // Job::shutdownAll is static and outlives a test. Clearing it keeps one test's StopAll from
  // ending jobs in the next test.
  void TearDown() override { Job::shutdownAll = false; }

  // Waits for the job's done event.
  static void AwaitDone(const Job& job) {
    ThreadPointer(Thread::CurrentThread())->WaitForEvent(job.GetDoneEvent(), test::kGenerousWait);
  }
  // What the workers reported.
  std::string EventLog() const { return failures_.Text(); }

  test::TemporaryDirectory home_{true};
  test::FailureRecord failures_;
};

TEST_F(JobTest, ANewJobRunsOnceOnAWorkerAndEnds) {
  TestJob job;
  EXPECT_EQ(static_cast<int>(job.GetMaxRuns()), 1);
  std::atomic<uint32_t> ranOn{0};
  job.work = [&] { ranOn = platform::ThisThread::Id(); };
  job.Start();
  AwaitDone(job);
  // The done event can be signalled before the worker has fully ended, so IsRunning is polled
  // separately.
  AwaitCondition([&] { return !job.IsRunning(); });
  EXPECT_EQ(static_cast<int>(job.GetRunCount()), 1);
  // The id is compared with the test thread's id to show that DoJob ran on a separate worker.
  EXPECT_NE(ranOn.load(), platform::ThisThread::Id());
  EXPECT_TRUE(job.IsFinished());
  EXPECT_EQ(EventLog(), "") << "a clean run logs nothing";
}

TEST_F(JobTest, TheDefaultScheduleIsTwelveSecondsAndNotEternal) {
  struct Plain : Job {
    void DoJob() override {}
  } job;
  EXPECT_FALSE(job.IsEternal());
  EXPECT_EQ(job.GetLifetime(), 12);
  EXPECT_EQ(static_cast<int>(job.GetStartDelay()), 5);
  EXPECT_EQ(job.GetStopLimit(), 60000u);
}

TEST_F(JobTest, AZeroPeriodRunsTheNextCycleAtOnce) {
  TestJob job;
  job.SetMaxRuns(3);
  // Setting the lifetime to zero in each schedule lets the three runs follow one another with no
  // wait.
  job.schedule = [&] { job.SetLifetime(0); };
  job.Start();
  AwaitDone(job);
  EXPECT_EQ(static_cast<int>(job.GetRunCount()), 3);
}

TEST_F(JobTest, StopOfANeverStartedJobAndStopTwiceAreHarmless) {
  TestJob idle;
  idle.Stop();
  idle.Stop();
  EXPECT_FALSE(idle.IsRunning());

  TestJob job;
  job.SetRunForever(true);
  job.schedule = [&] { job.SetLifetime(0); };
  job.Start();
  AwaitCondition([&] { return static_cast<int>(job.GetRunCount()) > 0; });
  job.Stop();
  EXPECT_FALSE(job.IsRunning());
  job.Stop();
  EXPECT_EQ(EventLog(), "");
}

TEST_F(JobTest, StopWakesASleepingWorkerWithoutAnotherCycle) {
  TestJob job;
  job.SetRunForever(true);
  std::atomic<bool> scheduled{false};
  job.schedule = [&] {
    // A long lifetime puts the worker to sleep before its first DoJob. The run count of zero then
    // shows that Stop woke it rather than waiting the sleep out.
    job.SetLifetime(3600);
    scheduled = true;
  };
  job.Start();
  AwaitCondition([&] { return scheduled.load(); });
  job.Stop();
  EXPECT_FALSE(job.IsRunning());
  EXPECT_EQ(static_cast<int>(job.GetRunCount()), 0);
  EXPECT_EQ(EventLog(), "") << "the worker ended by itself, not by force";
}

TEST_F(JobTest, AWorkerStuckPastTheStopLimitIsLetGo) {
  auto latch = std::make_shared<Latch>();
  auto job = std::make_unique<TestJob>();
  job->SetStopLimit(50);
  job->work = [latch] { latch->Hold(); };
  job->Start();
  latch->AwaitEntered();
  job->Stop();  // returns after the limit although the worker is still busy
  EXPECT_FALSE(job->IsRunning());
  job.reset();  // the worker must not use the job any more
  // Opening the latch lets the worker that Stop gave up on leave DoJob. The lambda owns a
  // shared_ptr to the latch, so the latch outlives the job.
  latch->Open();
  AwaitCondition([&] { return latch->WorkerFinished(); });
}

TEST_F(JobTest, AWaitEndedByProcessEndingDoesNotLeaveTheDestructor) {
  auto latch = std::make_shared<Latch>();
  auto job = std::make_unique<TestJob>();
  job->work = [latch] { latch->Hold(); };
  job->Start();
  latch->AwaitEntered();
  // Nobody else waits on processEnding: the destructor's stop wait takes it.
  ThreadPointer(Thread::CurrentThread())->SignalProcessEnding();
  // reset runs the destructor, whose stop wait consumes the process-ending signal. That signal
  // must not escape as an exception.
  EXPECT_NO_THROW(job.reset());
  latch->Open();
  AwaitCondition([&] { return latch->WorkerFinished(); });
}

TEST_F(JobTest, ACycleWaitingOnItsWorkerEndsWhenStopped) {
  TestJob job;
  Event never;
  auto entered = std::make_shared<Event>(EVENT_MANUAL_RESET);
  // The worker waits through its own thread object, so Stop's signal to that thread ends the wait.
  // The entered event lets the test stop it only once it is inside.
  job.work = [&job, &never, entered] {
    entered->Activate();
    job.GetThread()->WaitForEvent(never, platform::INFINITE);
  };
  job.Start();
  ThreadPointer(Thread::CurrentThread())->WaitForEvent(*entered, test::kGenerousWait);
  job.Stop();
  EXPECT_FALSE(job.IsRunning());
  EXPECT_EQ(static_cast<int>(job.GetRunCount()), 0);
  // The stop was asked for: the worker ends without a failure report.
  EXPECT_TRUE(job.GetDoneEvent().IsSignalled());
  EXPECT_EQ(EventLog(), "");
}

TEST_F(JobTest, FailuresOfTheLoopAreLoggedWithTheirCause) {
  const std::function<void()> broken = [] { throw IOException("broken"); };
  const std::function<void()> foreign = [] { throw 42; };  // not of the exception family
  struct Case {
    const char* name;
    bool inSchedule;
    std::function<void()> fail;
    const char* logged;
    bool doneSignalled;
  } cases[] = {
      {"schedule", true, broken,
       "Stack trace follows: Exception  -  Error ocurred while initializing Job in Job::Run().,"
       "IOException  -  broken\n",
       false},
      {"cycle", false, broken,
       "Stack trace follows: Exception  -  Error ocurred in Job::Run().,IOException  -  broken\n",
       true},
      {"foreign in schedule", true, foreign,
       "Stack trace follows: Exception  -  Unidentified error ocurred while initializing Job in "
       "Job::Run().\n",
       false},
      {"foreign in cycle", false, foreign,
       "Stack trace follows: Exception  -  Error ocurred in Job::Run().\n", true},
  };
  // Each case builds its own record and job. The expected text is searched for within the log,
  // since a report may carry more text around it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FailureRecord failures;
    TestJob job;
    (c.inSchedule ? job.schedule : job.work) = c.fail;
    job.Start();
    AwaitCondition([&] { return !job.IsRunning(); });
    EXPECT_EQ(job.GetDoneEvent().IsSignalled(), c.doneSignalled);
    const std::string log = failures.Text();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

TEST_F(JobTest, TheStaggerMustFitTheLifetime) {
  TestJob job;
  job.SetLifetime(3);
  job.SetStartDelay(0);
  // With lifetime 3 and start delay 0 the stagger request does not fit its range, so Start throws
  // before any worker starts.
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { job.Start(); }),
            "IndexOutOfBoundsException  -  You must specify an upper limit high enough to "
            "accomodate a list of the size you requested if you want to avoid duplicates.");
  EXPECT_FALSE(job.IsRunning());
  job.SetLifetime(1);  // one value in 0..0: no stagger
  job.schedule = [&] { job.SetLifetime(0); };
  job.Start();
  AwaitDone(job);
  EXPECT_EQ(static_cast<int>(job.GetRunCount()), 1);
}

TEST_F(JobTest, StopAllEndsEveryJobAfterItsCycle) {
  TestJob job;
  job.SetRunForever(true);
  std::atomic<int> cycles{0};
  job.schedule = [&] { job.SetLifetime(0); };
  job.work = [&] {
    // StopAll on the second cycle lets that cycle finish, so exactly two runs are counted even
    // though the job is set to run forever.
    if (++cycles == 2) Job::StopAll();
  };
  job.Start();
  AwaitDone(job);
  EXPECT_EQ(static_cast<int>(job.GetRunCount()), 2);
  EXPECT_TRUE(job.IsFinished());
}

TEST_F(JobTest, AFinishedJobStartsAgain) {
  TestJob job;
  job.SetMaxRuns(1);
  job.Start();
  AwaitDone(job);
  AwaitCondition([&] { return !job.IsRunning(); });
  job.SetMaxRuns(2);
  job.Start();
  AwaitDone(job);
  EXPECT_EQ(static_cast<int>(job.GetRunCount()), 2);
}

TEST_F(JobTest, ACopyKeepsTheSettingsButNotTheWorker) {
  TestJob job;
  job.SetMaxRuns(4);
  job.SetStartDelay(7);
  job.SetStopLimit(123);
  job.SetRunForever(false);  // changes nothing
  job.SetLifetime(30);
  TestJob copy;
  // Assigning through the Job base copies Job's settings. The done event stays separate and no
  // worker thread comes along.
  static_cast<Job&>(copy) = job;
  EXPECT_EQ(static_cast<int>(copy.GetMaxRuns()), 4);
  EXPECT_EQ(static_cast<int>(copy.GetStartDelay()), 7);
  EXPECT_EQ(copy.GetStopLimit(), 123u);
  EXPECT_EQ(copy.GetLifetime(), 30);
  EXPECT_NE(&copy.GetDoneEvent(), &job.GetDoneEvent());
  EXPECT_EQ(copy.GetThread(), nullptr);
}

TEST_F(JobTest, RunOnTheCallingThreadWorksWithoutAWorker) {
  TestJob job;
  job.SetMaxRuns(2);
  // Run executes both runs on the calling thread and returns once they are done, signalling the
  // done event itself.
  job.Run();
  EXPECT_EQ(static_cast<int>(job.GetRunCount()), 2);
  EXPECT_TRUE(job.GetDoneEvent().IsSignalled());
}

TEST(JobDeathTest, RestartEndsTheProcessWithStatus255) {
  // The threadsafe style re-executes the test binary for the child, so the restart happens in a
  // fresh process rather than in a fork of a multithreaded one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(Job::RestartProcess(10), ::testing::ExitedWithCode(255), "");
}

}  // namespace
}  // namespace kw
