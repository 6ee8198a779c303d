/*
 * Runs a Job's loop on a worker Thread and controls that worker from the owning thread. Start
 * makes and staggers the worker. Run repeats schedule, sleep and DoJob until ShouldContinue fails.
 * Stop sets the stop flag, signals the worker's stop event and waits for the done event, then
 * releases the worker, or lets it go by force after the stop limit. The RunState is held through a
 * shared_ptr that Run copies, so the counts and done event outlive a job destroyed under a worker
 * that was let go.
 */
#include "concurrency/Job.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <utility>

#include "foundation/Exception.h"
#include "foundation/List.h"
#include "foundation/RandomGenerator.h"
#include "platform/NativeThread.h"
#include "platform/ProcessExit.h"

namespace kw {

namespace {

// This is true once this thread was stopped by force; Run checks it after each wait and each
// cycle, so a worker that was let go returns before touching the job again.
bool LetGo() { return platform::ThisThread::TerminationRequested(); }

[[noreturn]] void Rethrow(const char* message, const Exception& cause) {
  Exception failure{String(message)};
  failure += cause;
  throw failure;
}

}  // namespace

std::atomic<bool> Job::shutdownAll{false};

Job::Job() : state_(std::make_shared<RunState>()) {
  SetEternal(true);
  SetLifetime(12);
}

Job::Job(const Job& other)
    : Runnable(),
      Expirable(other),
      startDelay_(other.startDelay_),
      stopLimit_(other.stopLimit_),
      state_(std::make_shared<RunState>()) {
  // std::atomic cannot be copied, so each field is loaded and stored on its own into the copy's
  // fresh RunState.
  state_->stop.store(other.state_->stop.load());
  state_->maxRuns.store(other.state_->maxRuns.load());
  state_->runCount.store(other.state_->runCount.load());
}

Job& Job::operator=(const Job& other) {
  if (this != &other) {
    Expirable::operator=(other);
    startDelay_ = other.startDelay_;
    stopLimit_ = other.stopLimit_;
    state_->stop.store(other.state_->stop.load());
    state_->maxRuns.store(other.state_->maxRuns.load());
    state_->runCount.store(other.state_->runCount.load());
  }
  return *this;
}

Job::~Job() { Shutdown(); }

void Job::Shutdown() noexcept {
  try {
    try {
      Stop();
    } catch (...) {
      // Stop threw, so its wait did not finish; the worker is stopped by force, so worker_ is
      // empty before ReleaseWorker runs.
      LetWorkerGo();
    }
    ReleaseWorker();
  } catch (...) {
    // Nothing can fail here but the signalling of an event of our own.
  }
}

void Job::SetRunForever(bool forever) {
  if (forever) state_->maxRuns.store(-1);
}

bool Job::IsRunning() const { return worker_ != nullptr && worker_->IsRunning(); }

bool Job::ShouldContinue() const { return ShouldContinue(*state_); }

bool Job::ShouldContinue(const RunState& state) {
  if (state.stop.load() || shutdownAll.load()) return false;
  const int maximum = state.maxRuns.load();
  // With the defaults (maxRuns 1, runCount 0) this gives true; after one completed DoJob, runCount
  // is 1 and the loop ends.
  return maximum == -1 || state.runCount.load() < maximum;
}

void Job::Start() {
  if (IsRunning()) return;
  ReleaseWorker();
  state_->stop.store(false);
  state_->done.Reset();
  ThreadPointer worker(Thread::NewThread(this));
  const int64_t lifetime = GetLifetime();
  if (lifetime > 0) {
    // Example: with startDelay 5 and lifetime 12, longest is 5000 ms, and 12 distinct values up to
    // 5000 are drawn. The clamps keep the casts to int and unsigned in range.
    const int64_t longest = std::min<int64_t>(static_cast<int64_t>(startDelay_) * 1000, INT_MAX);
    const unsigned count = static_cast<unsigned>(std::min<int64_t>(lifetime, UINT_MAX));
    List<int> stagger = RandomGenerator<int>().MakeList(count, static_cast<int>(longest), true);
    worker->Sleep(static_cast<uint32_t>(*stagger.Get(0)));
  }
  try {
    worker->Start();
  } catch (...) {
    thread_ = nullptr;
    throw;
  }
  worker->SetPriority(PRIORITY_LOW);
  // worker_ is set only after Start succeeded, so IsRunning stays false after a failed start, and
  // the ThreadPointer frees the unused worker.
  worker_ = worker.release();
}

void Job::Stop() {
  if (!IsRunning()) return;
  state_->stop.store(true);
  worker_->GetStopEvent().Activate();
  // The done event is signalled only when Run returns, so the worker waiting for it would never
  // wake.
  if (worker_->GetThreadId() == platform::ThisThread::Id()) return;  // asked by the worker itself
  ThreadPointer current(Thread::CurrentThread());
  try {
    current->WaitForEvent(state_->done, stopLimit_);
  } catch (const ThreadTimeoutException&) {
    LetWorkerGo();
    return;
  }
  ReleaseWorker();
}

void Job::ReleaseWorker() {
  if (worker_ == nullptr) return;
  Thread* worker = std::exchange(worker_, nullptr);
  const bool recorded = thread_ == worker;
  worker->Release();  // joins a worker that was not stopped by force
  if (recorded) thread_ = nullptr;  // only now: the worker read it until its end
}

void Job::LetWorkerGo() {
  if (worker_ == nullptr) return;
  Thread* worker = std::exchange(worker_, nullptr);
  worker->Stop();  // by force: its waits fail from now on, and it stops using this job
  if (thread_ == worker) thread_ = nullptr;
  worker->Release();
}

Thread* Job::Sleeper(ThreadPointer& keeper) const {
  // On the worker, its recorded Thread is used, so a Stop wakes its sleep. Elsewhere, keeper holds
  // a wrapper of the calling thread across loop passes.
  if (thread_ != nullptr && thread_->GetThreadId() == platform::ThisThread::Id()) return thread_;
  if (keeper == nullptr) keeper.reset(Thread::CurrentThread());
  return keeper.get();
}

void Job::SleepUntilNextRun(Thread& sleeper) {
  // The cap of 4294966 s keeps the multiplication by 1000 within uint32_t.
  const int64_t seconds = std::min<int64_t>(SecondsToExpiry(), UINT32_MAX / 1000 - 1);
  sleeper.Sleep(static_cast<uint32_t>(seconds * 1000));
}

bool Job::ShouldRunCycle(const RunState& state) const {
  if (state.stop.load()) return false;
  const bool onWorker = thread_ != nullptr && thread_->GetThreadId() == platform::ThisThread::Id();
  // On the worker, a Thread whose IsRunning turned false runs no more cycles; on any other thread,
  // only the stop flag decides.
  return !onWorker || thread_->IsRunning();
}

void Job::RunCycle(RunState& state) {
  try {
    if (!ShouldRunCycle(state)) {
      state.stop.store(true);
      return;
    }
    DoJob();
    state.runCount.fetch_add(1);
  } catch (const Exception& failure) {
    // The loop end that signals done is skipped by the throw, so it is signalled here, and Stop's
    // wait ends without running into the stop limit.
    state.done.Activate();
    Rethrow("Error ocurred in Job::Run().", failure);
  } catch (...) {
    state.done.Activate();
    throw Exception(String("Error ocurred in Job::Run()."));
  }
}

void Job::Run() {
  // The worker keeps its own share of the run state: a worker that was let
  // go may still come back here after its job is gone.
  const std::shared_ptr<RunState> state = state_;
  ThreadPointer keeper;
  do {
    try {
      Thread* sleeper = Sleeper(keeper);
      ScheduleNextRun();
      PrepareRound();
      Reset();
      SleepUntilNextRun(*sleeper);
    } catch (const Exception& failure) {
      Rethrow("Error ocurred while initializing Job in Job::Run().", failure);
    } catch (...) {
      throw Exception(String("Unidentified error ocurred while initializing Job in Job::Run()."));
    }
    if (LetGo()) return;
    RunCycle(*state);
    if (LetGo()) return;
  } while (ShouldContinue(*state));
  // The early LetGo returns leave done unsignalled.
  state->done.Activate();
}

void Job::RestartProcess(uint32_t pauseMilliseconds) {
  StopAll();
  ThreadPointer(Thread::CurrentThread())->SignalProcessEnding();
  ThreadPointer sleeper(Thread::CurrentThread());
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(pauseMilliseconds);
  for (auto now = Clock::now(); now < end && !LetGo(); now = Clock::now()) {
    try {
      // Rounding up means a remainder such as 0.4 ms sleeps 1 ms rather than 0.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now);
      sleeper->Sleep(static_cast<uint32_t>(left.count()));
    } catch (const ThreadException&) {
      // No worker took the processEnding signal, so this wait did; pause on.
    }
  }
  // Reached when the pause ends or this thread was let go.
  platform::EndProcess(-1);
}

}  // namespace kw
