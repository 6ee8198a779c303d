// The replay loop over a tree that records what it is asked, stepped by
// small scripts: the order of the cycles, the virtual time they see, the
// scores, and the stop at a bad step.

#include "agent/AgentReplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "agent/ExitCode.h"
#include "platform/ProcessClock.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;
using Lines = std::vector<std::string>;

class ReplayTree : public agent::AgentTree {
 public:
  Lines calls;
  // The leaf index that fails its first cycle; none when past the leaves.
  size_t failingLeaf = 99;
  std::string aggregationFailure;
  int saves = 0;

  std::vector<agent::WatchGap> Preflight() override { return {{"folder '/x'", "gone"}}; }
  std::vector<agent::WatchGap> CurrentGaps() override { return {}; }
  void Start() override { calls.push_back("Start"); }
  bool Stop() override { return true; }
  std::vector<agent::CycleOutcome> RunOnce() override { return {}; }
  agent::SaveResult SavePopulation() override {
    ++saves;
    return {agent::SaveOutcome::kSaved, ""};
  }
  std::vector<agent::MonitorRecord> MonitorRecords() override { return {}; }

  std::vector<std::string> PrepareReplay() override {
    calls.push_back("Prepare");
    return {"Leaf A", "Leaf B", "Aggregation"};
  }
  std::string RunReplayCycle(size_t index) override {
    calls.push_back(std::to_string(index) + "@" +
                    std::to_string(platform::ProcessClock::NowSeconds()));
    if (index == 2) {
      ++rating_;
      return aggregationFailure;
    }
    if (index == failingLeaf) return "no such table";
    return "";
  }
  std::string LastRatingText() override { return "0." + std::to_string(rating_); }

 private:
  int rating_ = 0;
};

class AgentReplayTest : public testing::Test {
 protected:
  ~AgentReplayTest() override { platform::ProcessClock::UseRealTime(); }

  // A step that prints line n of lines on its n-th run, then nothing.
  std::string HistoryStep(const Lines& lines) {
    std::string history;
    for (const std::string& line : lines) history += line + "\n";
    directory_.Write("history", history);
    std::filesystem::remove(directory_.Path() / "count");
    const std::string base = directory_.Path().string();
    directory_.Write("step.sh", "n=$(cat " + base + "/count 2>/dev/null || echo 0)\n"
                                "n=$((n + 1))\necho $n > " + base + "/count\n"
                                "sed -n \"${n}p\" " + base + "/history\n");
    return "/bin/sh " + base + "/step.sh";
  }

  int Replay(const std::string& step, long cycles = 0, long timeout = 60) {
    agent::ReplaySettings settings;
    settings.step = step;
    settings.cycles = cycles;
    settings.stepTimeout = timeout;
    agent::AgentReplay replay(settings, tree_, [this](const std::string& line) {
      events_.push_back(line);
    });
    const int code = replay.Run(out_, err_);
    stats_ = replay.Stats();
    return code;
  }

  TemporaryDirectory directory_;
  ReplayTree tree_;
  Lines events_;
  std::ostringstream out_, err_;
  agent::ReplayStats stats_;
};

TEST_F(AgentReplayTest, EachCycleRunsTheLeavesThenTheAggregationAtTheStepsTime) {
  const int code = Replay(HistoryStep({"7 1767225600", "8 1767225660", "9 1767225660"}));
  EXPECT_EQ(code, agent::kExitStopped) << err_.str();
  EXPECT_EQ(out_.str(), "7 0.1\n8 0.2\n9 0.3\n");
  EXPECT_EQ(tree_.calls, (Lines{"Prepare", "0@1767225600", "1@1767225600", "2@1767225600",
                                "0@1767225660", "1@1767225660", "2@1767225660",
                                "0@1767225660", "1@1767225660", "2@1767225660"}));
  EXPECT_EQ(tree_.saves, 1);
  EXPECT_EQ(events_, (Lines{"Not watched: folder '/x' (gone).", "Population saved.",
                            "Replay ended after 3 cycles."}));
  EXPECT_EQ(stats_.cycles, 3u);
  EXPECT_EQ(err_.str().rfind("kestrelward-agent: replay: 3 cycles; leaves ", 0), 0u) << err_.str();
}

TEST_F(AgentReplayTest, CyclesLimitTheReplay) {
  EXPECT_EQ(Replay(HistoryStep({"1 100", "2 200", "3 300"}), 2), agent::kExitStopped);
  EXPECT_EQ(out_.str(), "1 0.1\n2 0.2\n");
  EXPECT_EQ(directory_.Read("count"), "2\n");  // the step ran twice only
}

// As a live job ends with a failed cycle, a failed leaf runs no more; a
// failed aggregation leaves no score to print and stops the replay.
TEST_F(AgentReplayTest, AFailedLeafRunsNoMoreAndAFailedAggregationStops) {
  tree_.failingLeaf = 0;
  EXPECT_EQ(Replay(HistoryStep({"1 100", "2 200"})), agent::kExitStopped);
  EXPECT_EQ(tree_.calls, (Lines{"Prepare", "0@100", "1@100", "2@100", "1@200", "2@200"}));
  EXPECT_EQ(events_[1],
            "Monitor 'Leaf A' failed in cycle 1 and runs no more cycles: no such table");

  ReplayTree other;
  other.aggregationFailure = "no population";
  tree_ = other;
  out_.str("");
  err_.str("");
  EXPECT_EQ(Replay(HistoryStep({"1 100"})), agent::kExitFailure);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "kestrelward-agent: replay stopped at cycle 1: the aggregation monitor "
                        "failed: no population\n");
  EXPECT_EQ(tree_.saves, 1);
}

// A bad step stops the replay at that cycle with a message naming it, the
// population saved, exit 1; what came before is kept.
TEST_F(AgentReplayTest, ABadStepStopsTheReplayAndSavesThePopulation) {
  std::string endlessYes;  // the first 80 characters, as the message shows them
  for (int i = 0; i < 40; ++i) endlessYes += "y\\n";
  struct Case {
    std::string name;
    Lines history;  // for the history step; empty: command
    std::string command;
    long timeout;
    std::string scores, message;
  } cases[] = {
      {"fails", {}, "/bin/false", 60, "",
       "replay stopped at cycle 1: the step command failed (exit status 1)"},
      {"cannot start", {}, "/nonexistent/step", 60, "",
       "replay stopped at cycle 1: the step command '/nonexistent/step' cannot be started"},
      {"garbage", {}, "/bin/echo garbage", 60, "",
       "replay stopped at cycle 1: the step command printed 'garbage\\n' instead of one line "
       "'CYCLE UNIXTIME'"},
      // Stopped once its output passes the limit, not reported as its exit status.
      {"prints without end", {}, "/usr/bin/yes", 60, "",
       "replay stopped at cycle 1: the step command printed '" + endlessYes +
           "...' instead of one line 'CYCLE UNIXTIME'"},
      {"two lines", {"1 100", "2 200 garbage"}, "", 60, "1 0.1\n",
       "replay stopped at cycle 2: the step command printed '2 200 garbage\\n' instead of one "
       "line 'CYCLE UNIXTIME'"},
      {"negative time", {"1 -5"}, "", 60, "",
       "replay stopped at cycle 1: the step command printed '1 -5\\n' instead of one line "
       "'CYCLE UNIXTIME'"},
      {"back in time", {"1 200", "2 199"}, "", 60, "1 0.1\n",
       "replay stopped at cycle 2: the step command went back in time, from 200 to 199"},
      {"hangs", {}, "/bin/sleep 30", 1, "",
       "replay stopped at cycle 1: the step command did not finish within 1 s"},
      // The limit covers the step's end too, not only its output.
      {"runs on after its line", {}, "/bin/sh -c \"echo 1 100; exec >&-; exec sleep 30\"", 1, "",
       "replay stopped at cycle 1: the step command did not finish within 1 s"},
      // Killed once the grace after SIGTERM has passed.
      {"ignores the end it is asked for", {},
       "/bin/sh -c \"trap '' TERM; exec >&-; exec sleep 30\"", 1, "",
       "replay stopped at cycle 1: the step command did not finish within 1 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree_ = ReplayTree();
    events_.clear();
    out_.str("");
    err_.str("");
    const std::string step = c.history.empty() ? c.command : HistoryStep(c.history);
    EXPECT_EQ(Replay(step, 0, c.timeout), agent::kExitFailure);
    EXPECT_EQ(out_.str(), c.scores);
    EXPECT_EQ(err_.str(), "kestrelward-agent: " + c.message + "\n");
    EXPECT_EQ(tree_.saves, 1);
    ASSERT_GE(events_.size(), 2u);
    EXPECT_EQ(events_[events_.size() - 2], "R" + c.message.substr(1) + ".");
    EXPECT_EQ(events_.back(), "Population saved.");
  }
}

}  // namespace
}  // namespace kw
