// The built program on a temporary home: signals, the lock, the logs.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/SignalWaiter.h"
#include "tests/agent/AgentProgramTesting.h"
#include "tests/testing/Await.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;
namespace fs = std::filesystem;

// Each test gets its own temporary directory; the agent's home is its "home" folder, and the
// agent's stdout and stderr land in its "out" and "err" files.
class AgentProgramTest : public testing::Test {
 protected:
  std::string Home() const { return (directory_.Path() / "home").string(); }
  std::string HomeFile(const std::string& name) const { return Home() + "/" + name; }
  std::string ReadHome(const std::string& name) const { return directory_.Read("home/" + name); }
  // Starts an agent and waits until it has written its first status.
  int StartAgent() {
    const int pid = StartAgentProgram({"--home", Home()}, directory_);
    // The status file shows that startup is done; signalling before it appears could hit an agent
    // still starting.
    AwaitCondition([&] { return fs::exists(HomeFile("KestrelwardAgentStatus.kwl")); });
    return pid;
  }

  TemporaryDirectory directory_;
};

TEST_F(AgentProgramTest, HangUpReopensTheLogAndTerminateStopsCleanly) {
  const int pid = StartAgent();
  // The agent itself created the home as owner-only.
  EXPECT_EQ(fs::status(Home()).permissions() & fs::perms::all, fs::perms::owner_all);
  // A rotated log goes on in a new file.
  fs::rename(HomeFile("KestrelwardEventLog.kwl"), HomeFile("KestrelwardEventLog.kwl.1"));
  ASSERT_EQ(platform::SignalProcess(pid, SIGHUP), 0);
  // Waiting for this line in the new file proves the reopen took effect before SIGTERM is sent.
  AwaitCondition([&] { return ReadHome("KestrelwardEventLog.kwl").find("Logs reopened.") != std::string::npos; });
  ASSERT_EQ(platform::SignalProcess(pid, SIGTERM), 0);
  const ProgramRun run = FinishAgentProgram(pid, directory_);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string log = ReadHome("KestrelwardEventLog.kwl");
  // Event log lines end with CRLF.
  EXPECT_NE(log.find("Agent stopping: signal SIGTERM.\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Population saved.\r\n"), std::string::npos);
  EXPECT_NE(log.find("Agent stopped.\r\n"), std::string::npos);
  // The startup line stayed in the rotated file, so reopening neither copied nor truncated it.
  EXPECT_NE(ReadHome("KestrelwardEventLog.kwl.1").find("Agent starting: "), std::string::npos);
  // Every file of the home is private.
  for (const auto& entry : fs::directory_iterator(Home())) {
    // No entry may carry any group or others bit.
    EXPECT_EQ(entry.status().permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none)
        << entry.path();
  }
}

TEST_F(AgentProgramTest, InterruptStopsCleanlyAndASecondAgentIsRefused) {
  const int pid = StartAgent();
  TemporaryDirectory other;
  // The second run uses another directory so its out and err files do not overwrite the first
  // agent's; --duration 5 bounds it if the lock were not honoured.
  const ProgramRun second = RunAgentProgram({"--home", Home(), "--duration", "5"}, other);
  EXPECT_EQ(second.exitCode, 1);
  // The spawned shell execs into the agent, so the pid from StartAgent is the lock holder's pid.
  EXPECT_EQ(second.err, "kestrelward-agent: home '" + Home() + "': another agent runs on it (pid " +
                            std::to_string(pid) + ")\n");
  // status sees the running agent.
  const ProgramRun status = RunAgentProgram({"status", "--home", Home()}, other);
  EXPECT_EQ(status.exitCode, 0) << status.out;
  EXPECT_NE(status.out.find("Agent: running (pid " + std::to_string(pid) + ")"), std::string::npos);

  ASSERT_EQ(platform::SignalProcess(pid, SIGINT), 0);
  const ProgramRun run = FinishAgentProgram(pid, directory_);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(ReadHome("KestrelwardEventLog.kwl").find("Agent stopping: signal SIGINT."),
            std::string::npos);
  // Once no agent holds the home, status exits 3 rather than the 0 it gave while one ran.
  EXPECT_EQ(RunAgentProgram({"status", "--home", Home()}, other).exitCode, 3);
}

TEST_F(AgentProgramTest, DefaultHomeIsUnderTheUsersStateFolder) {
  // AgentCommand unsets the home variables and sets HOME to directory/user, so the default falls
  // to user/.local/state/kestrelward.
  const ProgramRun run = RunAgentProgram({"--duration", "1"}, directory_);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::exists(directory_.Path() / "user/.local/state/kestrelward/KestrelwardEventLog.kwl"));
  // XDG_STATE_HOME outranks the user home, so this run's home moves under xdg/kestrelward.
  const ProgramRun xdg = RunAgentProgram(
      {"--duration", "1"}, directory_, "XDG_STATE_HOME=" + (directory_.Path() / "xdg").string());
  EXPECT_EQ(xdg.exitCode, 0) << xdg.err;
  EXPECT_TRUE(fs::exists(directory_.Path() / "xdg/kestrelward/KestrelwardAgentStatus.kwl"));
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {
using namespace kw::test;
namespace fs = std::filesystem;

// One cycle of the real tree on temporary folders: a line per leaf in
// configuration order, then the aggregation monitor, and the population kept.
TEST(AgentOnceTest, OneCycleOfEveryMonitorAndThePopulationSaved) {
  TemporaryDirectory directory;
  fs::create_directories(directory.Path() / "watched");
  directory.Write("watched/a", "");
  directory.Write("watched/b", "");
  // Two leaves watch a folder holding two files, and System Users is turned off, so it must be
  // missing from the output.
  directory.Write("agent.conf", "[Windows Folder]\nfolder = " +
                                    (directory.Path() / "watched").string() +
                                    "\n[Autorun Registry]\nlocation = " +
                                    (directory.Path() / "watched").string() +
                                    "\n[System Users]\nenabled = no\n");
  const std::string home = (directory.Path() / "home").string();
  const ProgramRun run = RunAgentProgram(
      {"--home", home, "--config", (directory.Path() / "agent.conf").string(), "--once"}, directory);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  std::vector<std::string> names;
  std::string line;
  std::istringstream lines(run.out);
  while (std::getline(lines, line)) {
    // Each line gives the monitor name before the first tab and its state after the last tab.
    names.push_back(line.substr(0, line.find('\t')));
    EXPECT_EQ(line.substr(line.rfind('\t') + 1), "ok") << line;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Windows Folder", "Running Processes",
                                             "Logged-On Users", "Autorun Registry",
                                             "Memory Utilization", "Listening Ports",
                                             "TCP Connections", "Network Transmission Rate",
                                             "Aggregation"}));
  // The folder leaf comes first and counts the two files a and b.
  EXPECT_EQ(run.out.rfind("Windows Folder\t2\t2\tok\n", 0), 0u) << run.out;
  EXPECT_TRUE(fs::exists(home + "/KestrelwardPopulation.kwl"));
  const std::string events = directory.Read("home/KestrelwardEventLog.kwl");
  EXPECT_NE(events.find("Population saved.\r\n"), std::string::npos) << events;
  // Nothing watched: no watcher was started.
  EXPECT_EQ(events.find("watcher started"), std::string::npos) << events;
}

}  // namespace
}  // namespace kw
