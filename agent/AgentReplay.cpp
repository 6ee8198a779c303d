#include "agent/AgentReplay.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

#include "agent/AgentHome.h"
#include "agent/AgentVersion.h"
#include "agent/ExitCode.h"
#include "agent/FailureText.h"
#include "serialization/TextView.h"
#include "foundation/Buffer.h"
#include "foundation/Exception.h"
#include "host/ExternalProcess.h"
#include "net/URL.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/HostRoot.h"
#include "platform/NetworkSocket.h"
#include "platform/ProcessClock.h"
#include "platform/ReadCache.h"
#include "platform/ProcessExit.h"
#include "platform/ProcessIdentity.h"
#include "platform/SignalWaiter.h"
#include "platform/TcpTable.h"

namespace kw::agent {
namespace {

using Clock = std::chrono::steady_clock;

// SIGTERM, SIGINT: stop after the cycle (a step under way is ended); a
// second one during the stop ends the process. SIGHUP: "Logs reopened.".
const std::vector<int> kReplaySignals = {SIGTERM, SIGINT, SIGHUP};
constexpr uint64_t kSaveEveryCycles = 1000;
constexpr auto kProgressPeriod = std::chrono::seconds(10);
// More than one line of "CYCLE UNIXTIME" needs: the step prints garbage.
constexpr size_t kStepOutputLimit = 4096;

bool IsNumber(const std::string& text, size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A step asked to end has this long before it is killed.
constexpr auto kStepGrace = std::chrono::seconds(2);
// The longest single wait for a step's end.
constexpr long kLongestPause = 100;

long MillisecondsUntil(Clock::time_point deadline) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

// Shows what the step printed in one line of a message.
std::string Shown(const std::string& text) {
  std::string shown;
  for (char c : text.substr(0, 80)) {
    if (c == '\n') {
      shown += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      shown += '?';
    } else {
      shown += c;
    }
  }
  return text.size() > 80 ? shown + "..." : shown;
}

// Restores the process clock, the host root and name lookups when the
// replay ends. Name lookups are off meanwhile: they would ask name servers
// off the host about the recorded host's peers; those keep their addresses.
// The root's files are read through the read cache: a cycle reads again
// only what its step changed.
class ReplayScope {
 public:
  explicit ReplayScope(const std::string& root) : root_(root) {}
  ~ReplayScope() { platform::ProcessClock::UseRealTime(); }

 private:
  platform::ScopedHostRoot root_;
  platform::ScopedNoNameLookups noLookups_;
  platform::ReadCache::Scope readCache_;
};

}  // namespace

std::string CheckHostRoot(const std::string& path, std::string* resolved) {
  std::string full;
  if (const int error = platform::ResolvePath(path, &full)) {
    return "host root '" + path + "': " + platform::ErrorText(error);
  }
  platform::FileStatus status;
  if (const int error = platform::GetStatus(full, &status)) {
    return "host root '" + path + "': " + platform::ErrorText(error);
  }
  if (!status.isDirectory) return "host root '" + path + "': not a directory";
  *resolved = full;
  return std::string();
}

int RunAgentReplay(const ReplaySettings& settings, const AgentTreeFactory& factory,
                   const EventSink& events, std::ostream& out, std::ostream& err,
                   ReplayStats* stats) {
  std::string root;
  if (const std::string problem = CheckHostRoot(settings.hostRoot, &root); !problem.empty()) {
    err << "kestrelward-agent: " << problem << "\n";
    return kExitUsage;
  }
  // Every file of the library lands in the home; set before any thread.
  platform::SetEnvironmentValue("KESTRELWARD_HOME", settings.home);
  // Taken between the steps of the replay (and by no thread of its own).
  platform::BlockSignals(kReplaySignals);
  platform::SetFileCreationMask(077);
  std::string problem = PrepareAgentHome(settings.home);
  platform::FileLock lock;
  if (problem.empty()) problem = LockAgentHome(settings.home, &lock);
  if (!problem.empty()) {
    err << "kestrelward-agent: " << problem << "\n";
    return kExitFailure;
  }
  const ReplayScope scope(root);
  events("Replay starting: " + AgentVersionText() + ", home '" + settings.home +
         "', configuration '" +
         (settings.configurationFile.empty() ? std::string("built-in defaults")
                                             : settings.configurationFile) +
         "', step '" + settings.step + "'.");
  events("Host root: " + root + ".");
  std::unique_ptr<AgentTree> tree;
  try {
    tree = factory(settings.configuration, settings.home, events);
  } catch (...) {
    err << "kestrelward-agent: the monitor tree cannot be built\n";
    return kExitFailure;
  }
  AgentReplay replay(settings, *tree, events);
  const int code = replay.Run(out, err);
  if (stats != nullptr) *stats = replay.Stats();
  return code;
}

AgentReplay::AgentReplay(const ReplaySettings& settings, AgentTree& tree, EventSink events)
    : settings_(settings), tree_(tree), events_(std::move(events)) {}

int AgentReplay::Run(std::ostream& out, std::ostream& err) {
  lastProgress_ = Clock::now();
  int64_t lastTime = INT64_MIN;
  for (uint64_t cycle = 1; settings_.cycles <= 0 || cycle <= uint64_t(settings_.cycles); ++cycle) {
    Pause(0);
    if (stopSignal_ != 0) return StopOnSignal(out, err);
    const auto stepStart = Clock::now();
    const StepResult step = RunStep();
    const auto stepEnd = Clock::now();
    stats_.step += stepEnd - stepStart;
    if (stopSignal_ != 0) return StopOnSignal(out, err);
    if (!step.failure.empty()) return Stop(cycle, step.failure, out, err);
    if (step.ended) break;
    if (step.time < lastTime) {
      return Stop(cycle,
                  "the step command went back in time, from " + std::to_string(lastTime) +
                      " to " + std::to_string(step.time),
                  out, err);
    }
    lastTime = step.time;
    platform::ProcessClock::SetVirtualSeconds(step.time);
    // The tree is made at the history's first time, so that everything it
    // logs bears the recorded times.
    if (monitors_.empty() && !Prepare(err)) return kExitFailure;
    if (const std::string failure = RunMonitors(cycle); !failure.empty()) {
      return Stop(cycle, failure, out, err);
    }
    out << step.cycle << ' ' << tree_.LastRatingText() << '\n';
    ++stats_.cycles;
    if (stats_.cycles % kSaveEveryCycles == 0) SavePopulation();
    if (Clock::now() - lastProgress_ >= kProgressPeriod) ReportProgress(err);
  }
  return End(out, err);
}

int AgentReplay::End(std::ostream& out, std::ostream& err) {
  out << std::flush;
  SavePopulation();
  events_("Replay ended after " + std::to_string(stats_.cycles) + " cycles.");
  ReportSummary(err);
  return kExitStopped;
}

int AgentReplay::StopOnSignal(std::ostream& out, std::ostream& err) {
  events_(std::string("Replay stopping: signal SIG") + platform::SignalName(stopSignal_) + ".");
  // The save may take a while: a second signal meanwhile ends the process.
  platform::SignalWaiter waiter(kReplaySignals, [this](int signal) { TakeSignal(signal); });
  return End(out, err);
}

void AgentReplay::TakeSignal(int signal) {
  if (signal == SIGHUP) {
    // The library opens its log files for every line: a rotated log goes on
    // in a new file by itself.
    events_("Logs reopened.");
    return;
  }
  if (signal != SIGTERM && signal != SIGINT) return;
  if (stopSignal_ == 0) {
    stopSignal_ = signal;
    return;
  }
  events_("Forced stop.");
  platform::EndProcess(kExitSignalBase + signal);
}

bool AgentReplay::Prepare(std::ostream& err) {
  try {
    monitors_ = tree_.PrepareReplay();
  } catch (...) {
    err << "kestrelward-agent: the monitor tree cannot replay: "
        << FailureText(std::current_exception()) << "\n";
    return false;
  }
  failed_.assign(monitors_.size(), false);
  for (const WatchGap& gap : tree_.Preflight()) {
    events_("Not watched: " + gap.what + " (" + gap.reason + ").");
  }
  return true;
}

std::string AgentReplay::RunMonitors(uint64_t cycle) {
  const size_t aggregation = monitors_.size() - 1;
  // The recorded host stands still within a cycle: what the step changed is
  // read again, and the leaves share one read of the TCP table.
  platform::ReadCache::Refresh();
  const platform::TcpTableSnapshot oneTcpTable;
  auto start = Clock::now();
  for (size_t i = 0; i < aggregation; ++i) {
    if (failed_[i]) continue;
    const std::string failure = tree_.RunReplayCycle(i);
    if (failure.empty()) continue;
    // As a live job ends with its failed cycle, the leaf runs no more.
    failed_[i] = true;
    events_("Monitor '" + monitors_[i] + "' failed in cycle " + std::to_string(cycle) +
            " and runs no more cycles: " + failure);
  }
  const auto leavesEnd = Clock::now();
  stats_.leaves += leavesEnd - start;
  const std::string failure = tree_.RunReplayCycle(aggregation);
  stats_.aggregation += Clock::now() - leavesEnd;
  if (failure.empty()) return failure;
  return "the aggregation monitor failed: " + failure;
}

AgentReplay::StepResult AgentReplay::RunStep() {
  StepResult result;
  URL location;
  location.SetPath(TextOf(settings_.step));
  ExternalProcess step(location);
  try {
    step.Run();
    step.CloseInput();
  } catch (...) {
    result.failure = "the step command '" + settings_.step + "' cannot be started";
    return result;
  }
  // The limit covers the whole step: its output and its end.
  const auto deadline = Clock::now() + std::chrono::seconds(settings_.stepTimeout);
  std::string output;
  int status = 0;
  try {
    bool done = ReadStepOutput(step, deadline, &output);
    if (stopSignal_ != 0) {
      StopStep(step);
      return result;
    }
    if (done && output.size() > kStepOutputLimit) {
      StopStep(step);
      result.failure = "the step command printed '" + Shown(output) +
                       "' instead of one line 'CYCLE UNIXTIME'";
      return result;
    }
    if (done) {
      done = AwaitStepEnd(step, deadline, &status, true);
    }
    if (stopSignal_ != 0 && !done) {
      StopStep(step);
      return result;
    }
    if (!done) {
      StopStep(step);
      result.failure = "the step command did not finish within " +
                       std::to_string(settings_.stepTimeout) + " s";
      return result;
    }
  } catch (...) {
    StopStep(step);
    result.failure = "the step command's output cannot be read: " +
                     FailureText(std::current_exception());
    return result;
  }
  if (status != 0) {
    result.failure = "the step command failed (exit status " + std::to_string(status) + ")";
    return result;
  }
  if (output.empty()) {
    result.ended = true;
    return result;
  }
  std::string line = output;
  if (line.back() == '\n') line.pop_back();
  const size_t blank = line.find(' ');
  const std::string cycle = blank == std::string::npos ? line : line.substr(0, blank);
  const std::string time = blank == std::string::npos ? "" : line.substr(blank + 1);
  if (!IsNumber(cycle, 19) || !IsNumber(time, 18)) {
    result.failure = "the step command printed '" + Shown(output) +
                     "' instead of one line 'CYCLE UNIXTIME'";
    return result;
  }
  result.cycle = cycle;
  result.time = std::stoll(time);
  return result;
}

bool AgentReplay::ReadStepOutput(ExternalProcess& step, Clock::time_point deadline,
                                 std::string* output) {
  for (;;) {
    Pause(0);
    if (stopSignal_ != 0) return false;
    const long left = MillisecondsUntil(deadline);
    if (left <= 0) return false;
    // Waited for in short spells, to take the signals between them.
    if (!step.AwaitOutput(std::min(left, kLongestPause))) continue;
    const Buffer got = step.Read(kStepOutputLimit);
    if (got.Length() == 0) return true;
    output->append(reinterpret_cast<const char*>(got.Data()), got.Length());
    if (output->size() > kStepOutputLimit) return true;
  }
}

bool AgentReplay::AwaitStepEnd(ExternalProcess& step, Clock::time_point deadline, int* status,
                               bool untilStopSignal) {
  // A step ends right after its output as a rule: look again soon, then
  // less and less often.
  long pause = 1;
  for (;;) {
    if (step.TryWait(status)) return true;
    if (untilStopSignal && stopSignal_ != 0) return false;
    const long left = MillisecondsUntil(deadline);
    if (left <= 0) return false;
    Pause(std::min({pause, left, kLongestPause}));
    pause *= 2;
  }
}

int AgentReplay::StopStep(ExternalProcess& step) {
  step.Terminate();
  int status = 0;
  if (AwaitStepEnd(step, Clock::now() + kStepGrace, &status, false)) return status;
  step.Kill();
  return step.Wait();
}

void AgentReplay::Pause(long milliseconds) {
  if (const int signal = platform::TakeSignal(kReplaySignals, milliseconds)) TakeSignal(signal);
}

int AgentReplay::Stop(uint64_t cycle, const std::string& reason, std::ostream& out,
                      std::ostream& err) {
  out << std::flush;
  const std::string text = "replay stopped at cycle " + std::to_string(cycle) + ": " + reason;
  err << "kestrelward-agent: " << text << "\n";
  events_("Replay stopped at cycle " + std::to_string(cycle) + ": " + reason + ".");
  SavePopulation();
  return kExitFailure;
}

void AgentReplay::SavePopulation() {
  SaveResult result;
  try {
    result = tree_.SavePopulation();
  } catch (...) {
    result = {SaveOutcome::kFailed, FailureText(std::current_exception())};
  }
  events_(result.outcome == SaveOutcome::kSaved ? std::string("Population saved.")
                                                : "Population not saved: " + result.reason + ".");
}

void AgentReplay::ReportSummary(std::ostream& err) const {
  const auto milliseconds = [](std::chrono::nanoseconds time) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(time).count()) +
           " ms";
  };
  err << "kestrelward-agent: replay: " << stats_.cycles << " cycles; leaves "
      << milliseconds(stats_.leaves) << ", aggregation " << milliseconds(stats_.aggregation)
      << ", step " << milliseconds(stats_.step) << "\n";
}

void AgentReplay::ReportProgress(std::ostream& err) {
  const auto now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - lastProgress_).count();
  const uint64_t done = stats_.cycles - cyclesAtLastProgress_;
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.1f", static_cast<double>(done) / seconds);
  err << "kestrelward-agent: replay: " << stats_.cycles << " cycles, " << rate << " cycles/s\n"
      << std::flush;
  lastProgress_ = now;
  cyclesAtLastProgress_ = stats_.cycles;
}

}  // namespace kw::agent
