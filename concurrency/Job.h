#pragma once

// A unit of periodic work on a worker thread of its own. Subclasses supply
// DoJob (one cycle) and usually ScheduleNextRun (the period, set with
// SetLifetime on the job's schedule, its Expirable part).
//
//   class Poll : public Job {
//     void ScheduleNextRun() override { SetLifetime(3); }
//     void DoJob() override { ... }
//    public:
//     ~Poll() override { Shutdown(); } // see "Destruction" below
//   };
//   Poll poll;
//   poll.SetRunForever(true);
//   poll.Start();                       // after a random stagger
//   ...
//   poll.Stop();                        // waits for the current cycle
//
// The worker repeats: ScheduleNextRun, PrepareRound, start the cycle
// (Reset of the schedule), sleep until the schedule expires, then, unless
// the job was asked to stop meanwhile, DoJob and count the run; it goes on
// while ShouldContinue (not stopped, not shutdownAll, run count below the
// maximum or running forever). A Stop wakes a sleeping worker at once, and no
// further DoJob starts after a Stop.
//
// Stop waits up to the stop limit (60000 ms; settable) for the current cycle
// to end. A worker still busy then is stopped by force (see
// platform/NativeThread.h): it is let go and Stop returns. The worker ends at
// its next wait, which fails with a ThreadException; when its current DoJob
// returns, it sees that it was let go and touches nothing of the job but the
// run state it shares (counts, done event), which outlives the job.
//
// Destruction calls Shutdown. The derived parts of a job are destroyed
// before Job's destructor runs, so a subclass whose DoJob uses its own
// members calls Shutdown in its own destructor.
//
// Start, Stop, IsRunning and the setters are for the thread that controls
// the job; IsFinished, GetRunCount and GetDoneEvent may be used from any
// thread.

#include <atomic>
#include <cstdint>
#include <memory>

#include "concurrency/Event.h"
#include "concurrency/Runnable.h"
#include "concurrency/Thread.h"
#include "foundation/Integer.h"
#include "serialization/Expirable.h"

namespace kw {

class Job : public Runnable, public Expirable {
 public:
  static constexpr uint32_t kDefaultStopLimit = 60000;

  // Maximum runs 1, run count 0, start delay 5 s, a lifetime of 12 s.
  Job();
  // Copies the settings, the run count and the schedule. The copy has a done
  // event of its own and no worker: the worker stays with the original.
  Job(const Job& other);
  Job& operator=(const Job& other);
  // Shutdown.
  ~Job() override;

  // The run loop (see the header comment). Failures in its preparation are
  // rethrown as "Error ocurred while initializing Job in Job::Run()." (or
  // "Unidentified error ocurred while initializing Job in Job::Run()."), those
  // of a cycle as "Error ocurred in Job::Run()." (done event signalled), with
  // the caught exception as cause.
  void Run() override;
  virtual void PrepareRound() {}
  virtual void ScheduleNextRun() {}
  virtual void DoJob() = 0;
  // Does nothing while IsRunning. Otherwise makes a new worker, waits a
  // random stagger (one of GetLifetime() distinct random values up to start
  // delay x 1000 ms, so IndexOutOfBoundsException when the lifetime exceeds
  // start delay x 1000 + 1) when the lifetime is above 0, starts the worker
  // and sets it to PRIORITY_LOW.
  virtual void Start();
  // Does nothing unless IsRunning. Otherwise asks the worker to stop and
  // waits up to the stop limit for its cycle to end (see the header comment),
  // then releases the worker. A ThreadException of the wait itself (for
  // processEnding) passes on, leaving the worker in place. Called on the
  // worker itself, it only asks it to stop.
  virtual void Stop();
  // Stop for destructors: never throws. When Stop's wait is ended by
  // processEnding, the worker is stopped by force instead.
  void Shutdown() noexcept;

  bool IsRunning() const;
  // !ShouldContinue().
  bool IsFinished() const { return !ShouldContinue(); }

  void SetMaxRuns(const Integer& maximum) { state_->maxRuns.store(maximum); }
  // true: run without end (maximum runs -1); false changes nothing.
  void SetRunForever(bool forever);
  Integer GetMaxRuns() const { return Integer(state_->maxRuns.load()); }
  // The cycles whose DoJob has completed.
  Integer GetRunCount() const { return Integer(state_->runCount.load()); }
  // The upper bound of the start stagger, in seconds.
  void SetStartDelay(const Integer& seconds) { startDelay_ = seconds; }
  Integer GetStartDelay() const { return startDelay_; }
  // How long Stop waits for the worker before stopping it by force.
  void SetStopLimit(uint32_t milliseconds) { stopLimit_ = milliseconds; }
  uint32_t GetStopLimit() const { return stopLimit_; }
  // Signalled when Run ends, until the next Start (manual-reset, so that
  // any number of waits see it).
  const Event& GetDoneEvent() const { return state_->done; }

  // Sets shutdownAll: every job ends after its current cycle.
  static void StopAll() { shutdownAll.store(true); }
  // Ends the process for a restart: StopAll, signal processEnding, pause
  // (2000 ms by default) so that workers can end their cycles, then end the
  // process with status 255 (exit code -1).
  [[noreturn]] static void RestartProcess(uint32_t pauseMilliseconds = 2000);

  static std::atomic<bool> shutdownAll;

 protected:
  bool ShouldContinue() const;

 private:
  // What the worker touches after its cycles: shared with it, so it stays
  // valid for a worker that was let go while its job is destroyed.
  struct RunState {
    std::atomic<bool> stop{false};
    std::atomic<int> maxRuns{1};
    std::atomic<int> runCount{0};
    Event done{EVENT_MANUAL_RESET};
  };

  static bool ShouldContinue(const RunState& state);
  // The worker's Sleep when called on it, else a wrapper of the calling
  // thread (made into keeper).
  Thread* Sleeper(ThreadPointer& keeper) const;
  void SleepUntilNextRun(Thread& sleeper);
  bool ShouldRunCycle(const RunState& state) const;
  void RunCycle(RunState& state);
  void ReleaseWorker();
  void LetWorkerGo();

  Integer startDelay_ = 5;
  uint32_t stopLimit_ = kDefaultStopLimit;
  Thread* worker_ = nullptr;
  std::shared_ptr<RunState> state_;
};

}  // namespace kw
