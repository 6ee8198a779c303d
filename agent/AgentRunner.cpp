/*
 * Drives one agent run over an AgentTree. Run logs the start and the unwatched gaps, starts the
 * tree and writes a first status. A status thread then rewrites the status every statusPeriod
 * seconds while the calling thread waits for a stop. OnSignal (on the signal thread), the status
 * thread and the waiter share mutex_ and the condition variable wake_, and they change
 * stopReason_, reopenRequests_ and statusJobEnding_ only under that lock. On stop the tree is
 * stopped before the status thread is joined, then the population is saved and a last status
 * marked stopped is written; RunOnce skips the thread and the wait.
 */
#include "agent/AgentRunner.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>

#include "agent/AgentVersion.h"
#include "agent/ExitCode.h"
#include "agent/FailureText.h"
#include "foundation/Exception.h"
#include "platform/ProcessIdentity.h"
#include "platform/SignalWaiter.h"
#include "serialization/TextView.h"

namespace kw::agent {
namespace {

// Name of the monitor whose value WriteStatus reads as the residual, matched exactly against
// MonitorRecord::name.
const char kAggregation[] = "Aggregation";
// Pause between SavePopulation attempts while a member is locked; attempts go on until the stop
// limit.
constexpr auto kSaveRetryPause = std::chrono::milliseconds(100);

}  // namespace

// Wall-clock seconds, used for the start and update times in the status; waits use the steady
// clock instead.
int64_t CurrentUnixTime() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// startTime_ is taken here, so the recorded start is the construction time rather than the moment
// Run is called.
AgentRunner::AgentRunner(RunSettings settings, std::unique_ptr<AgentTree> tree, EventSink events,
                         std::function<void(int)> endProcess)
    : settings_(std::move(settings)),
      tree_(std::move(tree)),
      events_(std::move(events)),
      endProcess_(std::move(endProcess)),
      startTime_(CurrentUnixTime()) {}

// Safe when the job never started: the flag is set and join happens only when the thread is
// joinable.
AgentRunner::~AgentRunner() { StopStatusJob(); }

void AgentRunner::Log(const std::string& text) { events_(text); }

void AgentRunner::LogStart() {
  Log("Agent starting: " + AgentVersionText() + ", home '" + settings_.home +
      "', configuration '" +
      (settings_.configurationFile.empty() ? std::string("built-in defaults")
                                           : settings_.configurationFile) +
      "'.");
  Log("Host root: " + settings_.hostRoot + ".");
}

void AgentRunner::RunPreflight() {
  // These gaps are logged once at start; WriteStatus asks the tree again for the current gaps on
  // every write.
  for (const WatchGap& gap : tree_->Preflight()) {
    Log("Not watched: " + gap.what + " (" + gap.reason + ").");
  }
}

int AgentRunner::Run() {
  LogStart();
  RunPreflight();
  try {
    // If Start throws, the tree is still stopped and the run ends with kExitFailure before any
    // status thread or population save.
    tree_->Start();
  } catch (...) {
    Log("Agent stopping: the monitors failed to start: " + FailureText(std::current_exception()) +
        ".");
    tree_->Stop();
    Log("Agent stopped.");
    return kExitFailure;
  }
  // The first status is written before the job starts, so the file exists at once rather than
  // after one period.
  WriteStatus(false);
  StartStatusJob();
  const std::string reason = WaitForStop();
  Log("Agent stopping: " + reason + ".");
  // Stop returns false when some worker did not end; the process is then ended below instead of
  // returning.
  const bool allEnded = tree_->Stop();
  // The status thread keeps writing while the tree stops and is joined only afterwards.
  StopStatusJob();
  SavePopulation();
  // stopped=true turns every monitor that did not fail into stopped in this last record.
  WriteStatus(true);
  Log("Agent stopped.");
  // A worker that was let go may still touch the tree: end without
  // destroying it.
  if (!allEnded) endProcess_(kExitStopped);
  return kExitStopped;
}

int AgentRunner::RunOnce(std::string* out) {
  LogStart();
  RunPreflight();
  std::vector<CycleOutcome> outcomes;
  try {
    // A failing cycle returns before any save or status write, with one "cycle failed" line in
    // out.
    outcomes = tree_->RunOnce();
  } catch (...) {
    *out += "cycle failed: " + FailureText(std::current_exception()) + "\n";
    return kExitFailure;
  }
  SavePopulation();
  WriteStatus(true);
  Log("Agent stopped.");
  bool allDone = true;
  // Each outcome prints name, items, value and "ok" or its failure, tab-separated; any failure
  // makes the exit code kExitFailure.
  for (const CycleOutcome& outcome : outcomes) {
    *out += EscapeControls(outcome.name) + "\t" + std::to_string(outcome.items) + "\t" +
            EscapeControls(outcome.value) + "\t" +
            (outcome.failure.empty() ? std::string("ok") : EscapeControls(outcome.failure)) +
            "\n";
    allDone = allDone && outcome.failure.empty();
  }
  return allDone ? kExitStopped : kExitFailure;
}

void AgentRunner::OnSignal(int signal) {
  // SIGHUP only counts a request and wakes the waiter; the log line is written by WaitForStop, not
  // on the signal thread.
  if (signal == SIGHUP) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++reopenRequests_;
    wake_.notify_all();
    return;
  }
  if (signal != SIGTERM && signal != SIGINT) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The first stop request records its reason. Once a reason is set, including by the duration
    // passing, another SIGTERM or SIGINT ends the process at once with kExitSignalBase plus the
    // signal number.
    if (stopReason_.empty()) {
      stopReason_ = std::string("signal SIG") + platform::SignalName(signal);
      wake_.notify_all();
      return;
    }
  }
  Log("Forced stop.");
  endProcess_(kExitSignalBase + signal);
}

std::string AgentRunner::WaitForStop() {
  using Clock = std::chrono::steady_clock;
  // Computed even when duration is 0; it is only used when duration is positive. For duration 30
  // the stop comes about 30 s after this line.
  const auto deadline = Clock::now() + std::chrono::seconds(settings_.duration);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    while (reopenRequests_ > 0) {
      --reopenRequests_;
      // The lock is released around Log so the event sink never runs while holding mutex_, which
      // OnSignal and the status thread also take.
      lock.unlock();
      // The library opens its log files for every line: a rotated log goes
      // on in a new file by itself.
      Log("Logs reopened.");
      lock.lock();
    }
    if (!stopReason_.empty()) break;
    if (settings_.duration > 0) {
      if (Clock::now() >= deadline) {
        stopReason_ = "the duration of " + std::to_string(settings_.duration) + " s has passed";
        break;
      }
      // The wake may be early (reopen, signal or spurious), so the loop rechecks the reason and
      // the deadline each time.
      wake_.wait_until(lock, deadline);
    } else {
      wake_.wait(lock);
    }
  }
  stopping_ = true;
  return stopReason_;
}

void AgentRunner::StartStatusJob() {
  statusJob_ = std::thread([this] {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!statusJobEnding_) {
      // The predicate lets StopStatusJob end the wait at once instead of after up to one period.
      wake_.wait_for(lock, std::chrono::seconds(settings_.configuration.statusPeriod),
                     [this] { return statusJobEnding_; });
      if (statusJobEnding_) break;
      // Unlocked during the write so a slow status file write does not block OnSignal or
      // WaitForStop.
      lock.unlock();
      WriteStatus(false);
      lock.lock();
    }
  });
}

void AgentRunner::StopStatusJob() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    statusJobEnding_ = true;
    wake_.notify_all();
  }
  if (statusJob_.joinable()) statusJob_.join();
}

void AgentRunner::WriteStatus(bool stopped) {
  // Serialises the writes of the main and the status thread, and guards residuals_ and
  // residualCycles_.
  std::lock_guard<std::mutex> lock(statusMutex_);
  AgentStatusRecord record;
  record.pid = platform::ProcessId();
  record.startTime = startTime_;
  record.updateTime = CurrentUnixTime();
  record.version = AgentVersionText();
  // The gaps as they are now: members come back and others start failing.
  for (const WatchGap& gap : tree_->CurrentGaps()) {
    record.notWatched.push_back(gap.what + " (" + gap.reason + ")");
  }
  record.monitors = tree_->MonitorRecords();
  for (MonitorRecord& monitor : record.monitors) {
    if (stopped && monitor.state != MonitorState::kFailed) monitor.state = MonitorState::kStopped;
    if (monitor.name != kAggregation) continue;
    // Only a changed cycle count adds a residual, so one rating is counted once however many
    // status writes see it. A value strtod cannot read (end stays at the start) is skipped.
    if (monitor.cycles != residualCycles_) {
      // A new rating since the last write.
      residualCycles_ = monitor.cycles;
      char* end = nullptr;
      const double residual = std::strtod(monitor.value.c_str(), &end);
      if (end != monitor.value.c_str()) residuals_.Add(record.updateTime, residual);
    }
    // Every aggregation record carries the last residuals, up to ResidualHistory::kKept of them,
    // oldest first.
    monitor.residuals = residuals_.Last();
  }
  record.residual = residuals_.Summary(record.updateTime);
  const std::string error = WriteAgentStatus(settings_.home, record);
  if (!error.empty()) Log("Status not written: " + error + ".");
}

void AgentRunner::SavePopulation() {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(settings_.configuration.stopLimit);
  // Exceptions become kFailed. Only kLocked is retried, every 100 ms until stopLimit seconds after
  // the first try; a stopLimit of 5 allows about 50 tries.
  for (;;) {
    SaveResult result;
    try {
      result = tree_->SavePopulation();
    } catch (...) {
      result = {SaveOutcome::kFailed, FailureText(std::current_exception())};
    }
    if (result.outcome == SaveOutcome::kSaved) {
      Log("Population saved.");
      return;
    }
    // A member locked by a worker that is still ending: retry within the
    // stop limit.
    if (result.outcome == SaveOutcome::kLocked && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(kSaveRetryPause);
      continue;
    }
    Log("Population not saved: " + result.reason + ".");
    return;
  }
}

}  // namespace kw::agent
