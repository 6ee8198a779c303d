/*
 * Tests AgentRunner as it drives a FakeTree that records each call. Run reports the preflight's
 * gaps, starts the tree, waits for a signal or the end of the duration, stops, saves the
 * population and writes a status that RunStatusCommand later reads back from the same home. Events
 * arrive through a callback into a mutex-guarded list, because a signalling thread may log while
 * Run does. A second callback records the status with which the runner ends the process itself.
 * RunOnce prints one tab-separated line per monitor.
 */
#include "agent/AgentRunner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <mutex>
#include <thread>

#include "agent/AgentHome.h"
#include "tests/testing/Await.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;

// A tree that records what the runner asks of it.
class FakeTree : public agent::AgentTree {
 public:
  // Returned by Preflight, which also copies it into current, so CurrentGaps matches the preflight
  // until a test changes current.
  std::vector<agent::WatchGap> gaps;    // the preflight's
  std::vector<agent::WatchGap> current;  // as they stand since the preflight
  // Runs inside Start, so a test can send a signal while the runner is still starting the
  // monitors.
  std::function<void()> onStart;
  // Start throws, and the exception text "no worker" appears in the stop reason.
  bool failStart = false;
  // Returned by Stop; false makes the runner end the process through the ended callback after
  // saving.
  bool workersEnd = true;
  // Outcomes returned by successive saves: kLocked comes with "a member stayed locked", any other
  // with "disk full". Once all are used, every save succeeds.
  std::vector<agent::SaveOutcome> saves;  // outcomes in turn; then saved
  std::vector<agent::CycleOutcome> cycle;
  std::vector<std::string> calls;
  // Returned after the fixed Running Processes record, which has 2 cycles and is baselined.
  agent::MonitorRecord aggregation;

  std::vector<agent::WatchGap> Preflight() override {
    current = gaps;
    return gaps;
  }
  std::vector<agent::WatchGap> CurrentGaps() override { return current; }
  void Start() override {
    calls.push_back("Start");
    if (failStart) throw std::runtime_error("no worker");
    if (onStart) onStart();
  }
  bool Stop() override {
    calls.push_back("Stop");
    return workersEnd;
  }
  std::vector<agent::CycleOutcome> RunOnce() override {
    calls.push_back("RunOnce");
    return cycle;
  }
  agent::SaveResult SavePopulation() override {
    calls.push_back("Save");
    if (saveCount_ < saves.size()) {
      const agent::SaveOutcome outcome = saves[saveCount_++];
      return {outcome, outcome == agent::SaveOutcome::kLocked ? "a member stayed locked" : "disk full"};
    }
    return {agent::SaveOutcome::kSaved, ""};
  }
  std::vector<agent::MonitorRecord> MonitorRecords() override {
    agent::MonitorRecord leaf;
    leaf.name = "Running Processes";
    leaf.cycles = 2;
    leaf.state = agent::MonitorState::kBaselined;
    return {leaf, aggregation};
  }

 private:
  size_t saveCount_ = 0;
};

class AgentRunnerTest : public testing::Test {
 protected:
  // The empty configuration path makes the start event name built-in defaults. The runner owns the
  // tree, and tree_ keeps a raw pointer to it that the next MakeRunner replaces.
  std::unique_ptr<agent::AgentRunner> MakeRunner(long duration = 0) {
    agent::RunSettings settings{agent::DefaultAgentConfiguration(), "", home_.Path().string(),
                                duration};
    settings.configuration.stopLimit = 1;
    auto tree = std::make_unique<FakeTree>();
    tree_ = tree.get();
    return std::make_unique<agent::AgentRunner>(
        std::move(settings), std::move(tree),
        [this](const std::string& line) {
          // Events may come from the signal thread as well as from Run, so appends and reads share
          // mutex_.
          std::lock_guard<std::mutex> lock(mutex_);
          events_.push_back(line);
        },
        [this](int status) { ended_.push_back(status); });
  }
  // Returns a copy, so callers search it without holding the lock.
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  bool Logged(const std::string& line) {
    const std::vector<std::string> events = Events();
    return std::find(events.begin(), events.end(), line) != events.end();
  }

  TemporaryDirectory home_;
  FakeTree* tree_ = nullptr;
  std::mutex mutex_;
  std::vector<std::string> events_;
  // Statuses the runner passes when it ends the process itself; empty when Run returns normally.
  std::vector<int> ended_;
};

TEST_F(AgentRunnerTest, SignalDuringStartStopsWhenStartReturns) {
  auto runner = MakeRunner();
  tree_->gaps = {{"folder '/gone'", "No such file or directory"}};
  // SIGTERM arrives from inside Start; the runner stops once Start returns, so only Start, Stop
  // and Save are called.
  tree_->onStart = [&runner] { runner->OnSignal(SIGTERM); };
  EXPECT_EQ(runner->Run(), 0);
  const std::vector<std::string> events = Events();
  ASSERT_EQ(events.size(), 6u);
  // rfind at position 0 is a prefix check: the start event may carry more text after the
  // configuration.
  EXPECT_EQ(events[0].rfind("Agent starting: kestrelward-agent 1.0.0.0 (Kestrelward Lanthor "
                            "v.1.0.0.0), home '" + home_.Path().string() +
                                "', configuration 'built-in defaults'.",
                            0),
            0u)
      << events[0];
  EXPECT_EQ(events[1], "Host root: /.");
  EXPECT_EQ(events[2], "Not watched: folder '/gone' (No such file or directory).");
  EXPECT_EQ(events[3], "Agent stopping: signal SIGTERM.");
  EXPECT_EQ(events[4], "Population saved.");
  EXPECT_EQ(events[5], "Agent stopped.");
  EXPECT_EQ(tree_->calls, (std::vector<std::string>{"Start", "Stop", "Save"}));
  // Stop reported that the workers ended, so the runner never ends the process itself.
  EXPECT_TRUE(ended_.empty());
  // The last status says every monitor stopped.
  std::string out;
  agent::RunStatusCommand(home_.Path().string(), &out);
  EXPECT_NE(out.find("Running Processes           stopped"), std::string::npos) << out;
  EXPECT_NE(out.find("folder '/gone' (No such file or directory)"), std::string::npos);
}

// The status lists the gaps as they are, not as the preflight found them.
TEST_F(AgentRunnerTest, StatusListsTheGapsOfNow) {
  auto runner = MakeRunner();
  tree_->gaps = {{"folder '/late'", "No such file or directory"}};
  // The gaps change after the preflight; the status written at the stop must show the new gap and
  // drop /late.
  tree_->onStart = [this, &runner] {
    tree_->current = {{"location '/doomed'", "Permission denied"}};
    runner->OnSignal(SIGTERM);
  };
  EXPECT_EQ(runner->Run(), 0);
  std::string out;
  agent::RunStatusCommand(home_.Path().string(), &out);
  EXPECT_NE(out.find("location '/doomed' (Permission denied)"), std::string::npos) << out;
  EXPECT_EQ(out.find("/late"), std::string::npos) << out;
}

TEST_F(AgentRunnerTest, HangUpReopensAndSecondSignalForcesTheStop) {
  auto runner = MakeRunner();
  // Waits for the first event so the runner is up before signalling: SIGHUP reopens the logs,
  // SIGINT begins the stop, and SIGTERM during the stop forces it.
  std::thread signals([&] {
    AwaitCondition([&] { return !Events().empty(); });
    runner->OnSignal(SIGHUP);
    AwaitCondition([&] { return Logged("Logs reopened."); });
    runner->OnSignal(SIGINT);
    runner->OnSignal(SIGTERM);  // during the stop
  });
  EXPECT_EQ(runner->Run(), 0);
  signals.join();
  EXPECT_TRUE(Logged("Agent stopping: signal SIGINT."));
  EXPECT_TRUE(Logged("Forced stop."));
  // A forced stop ends the process with 128 plus the signal number, the shell's code for death by
  // that signal.
  EXPECT_EQ(ended_, (std::vector<int>{128 + SIGTERM}));
}

TEST_F(AgentRunnerTest, DurationStopsTheRun) {
  // A duration of 1 s ends the run with no signal.
  auto runner = MakeRunner(1);
  EXPECT_EQ(runner->Run(), 0);
  EXPECT_TRUE(Logged("Agent stopping: the duration of 1 s has passed."));
}

TEST_F(AgentRunnerTest, SaveIsRetriedWhileLocked) {
  auto runner = MakeRunner();
  // Two locked saves, then the default success: three Save calls in all.
  tree_->saves = {agent::SaveOutcome::kLocked, agent::SaveOutcome::kLocked};
  tree_->onStart = [&runner] { runner->OnSignal(SIGTERM); };
  runner->Run();
  EXPECT_TRUE(Logged("Population saved."));
  EXPECT_EQ(std::count(tree_->calls.begin(), tree_->calls.end(), "Save"), 3);
}

TEST_F(AgentRunnerTest, FailedSaveIsToldAndLetGoWorkersEndTheProcess) {
  auto runner = MakeRunner();
  tree_->saves = {agent::SaveOutcome::kFailed};
  tree_->workersEnd = false;
  tree_->onStart = [&runner] { runner->OnSignal(SIGTERM); };
  EXPECT_EQ(runner->Run(), 0);
  EXPECT_TRUE(Logged("Population not saved: disk full."));
  EXPECT_TRUE(Logged("Agent stopped."));
  // The process ends at once after the save instead of destroying the tree.
  EXPECT_EQ(ended_, (std::vector<int>{0}));
}

TEST_F(AgentRunnerTest, FailedStartExitsOne) {
  auto runner = MakeRunner();
  tree_->failStart = true;
  EXPECT_EQ(runner->Run(), 1);
  EXPECT_TRUE(Logged("Agent stopping: the monitors failed to start: no worker."));
  EXPECT_TRUE(Logged("Agent stopped."));
}

TEST_F(AgentRunnerTest, OncePrintsOneLinePerMonitor) {
  auto runner = MakeRunner();
  // Fields: name, a count, the value text, and a failure text; an empty failure prints as ok.
  tree_->cycle = {{"Running Processes", 212, "212", ""},
                  {"Memory Utilization", 1, "57", ""},
                  {"Aggregation", 0, "0", ""}};
  std::string out;
  EXPECT_EQ(runner->RunOnce(&out), 0);
  EXPECT_EQ(out, "Running Processes\t212\t212\tok\nMemory Utilization\t1\t57\tok\nAggregation\t0\t0\tok\n");
  EXPECT_EQ(tree_->calls, (std::vector<std::string>{"RunOnce", "Save"}));
  EXPECT_TRUE(Logged("Population saved."));

  // MakeRunner points tree_ at this runner's tree, so the cycle set next belongs to failing.
  auto failing = MakeRunner();
  tree_->cycle = {{"Listening Ports", 0, "", "Monitor 'Listening Ports' has\nfailed"}};
  out.clear();
  EXPECT_EQ(failing->RunOnce(&out), 1);
  // The newline in the failure is written as \x0a, keeping one line per monitor; the failure makes
  // RunOnce return 1.
  EXPECT_EQ(out, "Listening Ports\t0\t\tMonitor 'Listening Ports' has\\x0afailed\n");
}

TEST_F(AgentRunnerTest, StatusKeepsTheResidualsOfNewRatings) {
  auto runner = MakeRunner();
  // The aggregation record's value 0.5 is what the status shows as the last residual.
  tree_->aggregation.name = "Aggregation";
  tree_->aggregation.cycles = 3;
  tree_->aggregation.value = "0.5";
  tree_->onStart = [&runner] { runner->OnSignal(SIGTERM); };
  runner->Run();
  std::string out;
  agent::RunStatusCommand(home_.Path().string(), &out);
  // Two writes (start, stop) of one cycle: one rating.
  EXPECT_NE(out.find("Residual: last 0.5;"), std::string::npos) << out;
  EXPECT_NE(out.find("(1 ratings)"), std::string::npos) << out;
}

}  // namespace
}  // namespace kw
