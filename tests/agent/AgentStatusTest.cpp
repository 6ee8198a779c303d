/*
 * Tests the agent status record and the status command. FormatAgentStatus and ParseAgentStatus
 * must round-trip a record whose texts hold tabs, newlines, escape sequences and tiny numbers, and
 * the parser refuses the whole text if any line is bad. RunStatusCommand reads the record from a
 * home and exits 3 when no process holds the home lock, 0 when one does, and escapes control bytes
 * in its output. Trend, Sparkline, ResidualHistory and EscapeControls are checked with small
 * worked inputs.
 */
#include "agent/AgentStatus.h"

#include <gtest/gtest.h>

#include "agent/AgentHome.h"
#include "tests/agent/AgentProgramTesting.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;
using agent::MonitorState;

agent::AgentStatusRecord HostileRecord() {
  agent::AgentStatusRecord record;
  record.pid = 4242;
  record.startTime = 1700000000;
  record.updateTime = 1700000600;
  record.version = "kestrelward-agent 1.0.0.0 (Kestrelward Lanthor v.1.0.0.0)";
  // Tabs separate fields in the text format, as the broken records below show, so a tab inside a
  // value must be encoded.
  record.notWatched = {"folder '/gone\tx' (No such file or directory)"};
  agent::MonitorRecord folder;
  folder.name = "Windows Folder";
  folder.lastCycleEnd = 1700000590;
  folder.cycles = 12;
  folder.state = MonitorState::kFailed;
  // A newline, an ESC sequence and a backslash in one text.
  folder.failure = "bad\nrow\x1b[31m\\";
  folder.itemsNow = 3;
  folder.itemsBaseline = 2;
  folder.value = "3";
  agent::MonitorRecord aggregation;
  aggregation.name = "Aggregation";
  aggregation.cycles = 7;
  aggregation.state = MonitorState::kBaselined;
  aggregation.value = "0.25";
  // 1e-300 checks that tiny values come back exactly.
  aggregation.residuals = {0.5, 0.25, 1e-300, 0.1};
  record.monitors = {folder, aggregation};
  // In the order the status prints them: 4 ratings, last 0.1, recent mean 0.2 and maximum 0.5,
  // overall mean 0.3 and maximum 0.5.
  record.residual = {4, 0.1, 0.2, 0.5, 0.3, 0.5};
  return record;
}

TEST(AgentStatusTest, RecordSurvivesHostileTexts) {
  const agent::AgentStatusRecord record = HostileRecord();
  const std::string text = agent::FormatAgentStatus(record);
  // One line per record: the line break in the failure cannot forge one.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 9);
  const auto parsed = agent::ParseAgentStatus(text);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(agent::FormatAgentStatus(*parsed), text);
  EXPECT_EQ(parsed->monitors[0].failure, record.monitors[0].failure);
  EXPECT_EQ(parsed->notWatched, record.notWatched);
  EXPECT_EQ(parsed->monitors[1].residuals, record.monitors[1].residuals);
}

// A good record followed by one bad line is still refused: a monitor row with too few fields, a
// non-numeric pid, an unknown key, or an unknown state name.
TEST(AgentStatusTest, BrokenRecordsAreRefused) {
  const std::string good = agent::FormatAgentStatus(HostileRecord());
  for (const std::string& text :
       {std::string(""), std::string("something else\n"), good + "monitor\tx\n",
        good + "pid\tabc\n", good + "unknown\t1\n",
        good + "monitor\tn\t1\t1\tdreaming\t\t1\t1\t1\t\n"}) {
    EXPECT_FALSE(agent::ParseAgentStatus(text).has_value()) << text;
  }
}

TEST(AgentStatusTest, StatusCommandEscapesAndTellsWhetherAnAgentRuns) {
  TemporaryDirectory directory;
  const std::string home = directory.Path().string();
  std::string out;
  EXPECT_EQ(agent::RunStatusCommand(home, &out), 3);
  EXPECT_NE(out.find("no status recorded"), std::string::npos);

  ASSERT_EQ(agent::WriteAgentStatus(home, HostileRecord()), "");
  out.clear();
  // The record exists but no process holds the home lock, so the agent is reported as not running,
  // again with exit 3.
  EXPECT_EQ(agent::RunStatusCommand(home, &out), 3);
  EXPECT_NE(out.find("Agent: not running (last pid 4242)"), std::string::npos) << out;
  // Newline, ESC and the backslash itself all become \xNN, so escaped text cannot be mistaken for
  // a literal backslash sequence.
  EXPECT_NE(out.find("failed: bad\\x0arow\\x1b[31m\\x5c"), std::string::npos) << out;
  EXPECT_NE(out.find("folder '/gone\\x09x'"), std::string::npos) << out;
  // Every printed byte is a newline or printable; DEL 0x7f counts as a control.
  for (char c : out) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7f)) << int(byte);
  }
  EXPECT_NE(out.find("Residual: last 0.1; last 10 minutes mean 0.2, maximum 0.5; since the start "
                     "mean 0.3, maximum 0.5 (4 ratings)"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Trend: steady"), std::string::npos);

  platform::FileLock lock;
  // Holding the home lock in this process makes the status report the agent as running, with the
  // pid taken from the record.
  ASSERT_EQ(agent::LockAgentHome(home, &lock), "");
  out.clear();
  EXPECT_EQ(agent::RunStatusCommand(home, &out), 0);
  EXPECT_NE(out.find("Agent: running (pid 4242)"), std::string::npos);
}

TEST(AgentStatusTest, StatusProgramWithoutRecord) {
  TemporaryDirectory directory;
  const ProgramRun run =
      RunAgentProgram({"status", "--home", (directory.Path() / "none").string()}, directory);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.out.find("no status recorded"), std::string::npos);
  // status makes no home.
  EXPECT_FALSE(std::filesystem::exists(directory.Path() / "none"));
}

TEST(AgentStatusTest, Trend) {
  const std::vector<double> flat(50, 1.0);
  auto with = [&flat](double recent) {
    std::vector<double> values = flat;
    values.insert(values.end(), 10, recent);
    return values;
  };
  // Compares the last 10 values with the 50 before them: 1.21 against 1.0 is more than 20% up and
  // rising, 0.79 more than 20% down and falling, and anything between is steady.
  EXPECT_EQ(agent::Trend(with(1.21)), "rising");
  EXPECT_EQ(agent::Trend(with(1.19)), "steady");
  EXPECT_EQ(agent::Trend(with(0.81)), "steady");
  EXPECT_EQ(agent::Trend(with(0.79)), "falling");
  EXPECT_EQ(agent::Trend(std::vector<double>(5, 3.0)), "steady");  // too few to tell
  // Only the 50 before the last 10 count.
  std::vector<double> longer(100, 100.0);
  longer.insert(longer.end(), flat.begin(), flat.end());
  longer.insert(longer.end(), 10, 1.0);
  // The 100 values of 100.0 lie before the 50 compared, so they do not make the trend falling.
  EXPECT_EQ(agent::Trend(longer), "steady");
}

TEST(AgentStatusTest, SparklineSpansLowToHigh) {
  // The lowest value maps to a space, the highest to @, and the middle 0.5 to +; equal values all
  // map to a space.
  EXPECT_EQ(agent::Sparkline({0, 1, 0.5}), " @+");
  EXPECT_EQ(agent::Sparkline({2, 2}), "  ");
  EXPECT_EQ(agent::Sparkline({}), "");
}

TEST(AgentStatusTest, ResidualHistoryWindows) {
  agent::ResidualHistory history;
  for (int i = 0; i < 100; ++i) history.Add(1000 + i * 10, i == 0 ? 50.0 : 1.0);
  // 100 ratings over 990 s: the spike at the start is past the 10 minutes.
  const agent::ResidualSummary summary = history.Summary(1990);
  EXPECT_EQ(summary.count, 100u);
  EXPECT_EQ(summary.maximum, 50.0);
  EXPECT_EQ(summary.recentMaximum, 1.0);
  EXPECT_DOUBLE_EQ(summary.mean, (50.0 + 99.0) / 100.0);
  // Last returns only the newest kKept ratings, so kKept is no more than the 100 added.
  EXPECT_EQ(history.Last().size(), agent::ResidualHistory::kKept);
}

TEST(AgentStatusTest, EscapesControls) {
  // NUL, DEL and 0x9b are escaped, while 0xe9 passes unchanged.
  EXPECT_EQ(agent::EscapeControls(std::string("a\0b\x7f\x9b\xe9", 6)), "a\\x00b\\x7f\\x9b\xe9");
}

}  // namespace
}  // namespace kw
