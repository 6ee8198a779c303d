// The built agent over fixture host roots: watching another root once, and
// replaying a recorded history in virtual time.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

#include "agent/AgentConfiguration.h"
#include "agent/AgentReplay.h"
#include "agent/AgentTree.h"
#include "platform/Environment.h"
#include "platform/FaultInjection.h"
#include "platform/NetworkSocket.h"
#include "platform/ProcessIdentity.h"
#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"
#include "platform/SignalWaiter.h"
#include "tests/agent/AgentProgramTesting.h"
#include "tests/testing/Await.h"
#include "tests/testing/HostFixture.h"
#include "tests/testing/LoopbackListener.h"
#include "tests/testing/NameLookupProbe.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {
using namespace kw::test;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr long long kStart = 1767225600;  // the small history's first cycle

struct LogLine {
  long long time = 0;
  std::string text;
};

// The lines of a log file: "TIME,HOST,THREAD,TEXT".
std::vector<LogLine> ReadLog(const std::string& content) {
  std::vector<LogLine> lines;
  std::istringstream in(content);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t host = line.find(',');
    const size_t thread = line.find(',', host + 1);
    const size_t text = line.find(',', thread + 1);
    if (text == std::string::npos) continue;
    lines.push_back({std::stoll(line.substr(0, host)), line.substr(text + 1)});
  }
  return lines;
}

// The time of the first line holding part; -1 when none does.
long long TimeOf(const std::vector<LogLine>& lines, const std::string& part) {
  for (const LogLine& line : lines) {
    if (line.text.find(part) != std::string::npos) return line.time;
  }
  return -1;
}

class AgentHostRootTest : public testing::Test {
 protected:
  std::string Root() const { return (directory_.Path() / "root").string(); }
  std::string Home() const { return (directory_.Path() / "home").string(); }
  std::string Step(const std::string& scenario = "small") const {
    return std::string(kSystemPython) + " " + TestScriptPath("host_fixture.py") + " step " +
           scenario + " " + Root();
  }
  // A settings file of the library in the home: one serialized attribute list.
  void WriteSettings(const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& settings) const {
    AttributeList list;
    for (const auto& [key, value] : settings) list.Add(String(key.c_str()), String(value.c_str()));
    directory_.Write("home/" + name,
                     StdText(ParserFactory::ParserOrDefault(nullptr).WriteAttributeList(list)));
  }
  std::vector<LogLine> Log(const char* name) const {
    return ReadLog(directory_.Read(std::string("home/") + name));
  }

  TemporaryDirectory directory_;
};

// A process appears, it listens, a user is added and logs on, a file lands
// in a watched folder: one score per cycle, each change a row at its cycle's
// recorded time. With a community service and alert mail configured, and
// every rating alerting, nothing leaves the host.
TEST_F(AgentHostRootTest, ReplayOfARecordedHistory) {
  fs::create_directory(Root());  // the step fills it
  fs::create_directory(Home());
  LoopbackListener outside([](PeerConnection&) {});
  const std::string server = "127.0.0.1:" + std::to_string(outside.Port());
  WriteSettings("KestrelwardServiceConfig.kwl", {{"Community Service", "http://" + server}});
  WriteSettings("KestrelwardSMTPConfig.kwl", {{"Send Alerts To", "a@x"}, {"SMTP Server", server}});
  directory_.Write("agent.conf", "[alerts]\nthreshold = 0\n");
  const ProgramRun run =
      RunAgentProgram({"replay", "--home", Home(), "--host-root", Root(), "--step", Step(),
                       "--config", (directory_.Path() / "agent.conf").string()},
                      directory_);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::istringstream scores(run.out);
  std::string cycle, score;
  Lines cycles;
  while (scores >> cycle >> score) {
    cycles.push_back(cycle);
    EXPECT_NO_THROW(std::stod(score)) << score;
  }
  EXPECT_EQ(cycles, (Lines{"1", "2", "3", "4", "5"})) << run.out;

  const std::vector<LogLine> rows = Log("KestrelwardMonitoring.kwl");
  EXPECT_EQ(TimeOf(rows, "Running Processes||0.99|/var/tmp/.x/miner:alice|"), kStart + 60);
  EXPECT_EQ(TimeOf(rows, "Listening Ports||0.99|4444:/var/tmp/.x/miner|"), kStart + 120);
  EXPECT_EQ(TimeOf(rows, "System Users||0.99|mallory|"), kStart + 180);
  EXPECT_EQ(TimeOf(rows, "Logged-On Users||0.99|mallory|"), kStart + 180);
  EXPECT_EQ(TimeOf(rows, "Windows Folder||0.99|" + Root() + "/usr/local/bin/backdoor|"),
            kStart + 240);
  // Every row is stamped with a recorded time, none with this machine's.
  for (const LogLine& row : rows) {
    EXPECT_TRUE(row.time >= kStart && row.time <= kStart + 240) << row.time << " " << row.text;
  }
  const std::vector<LogLine> events = Log("KestrelwardEventLog.kwl");
  EXPECT_EQ(TimeOf(events, "Host root: " + Root() + "."), TimeOf(events, "Replay starting: "));
  EXPECT_EQ(TimeOf(events, "Replay ended after 5 cycles."), kStart + 240);
  EXPECT_TRUE(fs::exists(Home() + "/KestrelwardPopulation.kwl"));

  EXPECT_NE(TimeOf(events, "Community service ignored: a replay sends nothing off the host."),
            -1);
  EXPECT_NE(TimeOf(rows, "System||\x01|Rating "), -1);  // alerts are logged
  EXPECT_EQ(outside.Accepted(), 0);                    // and never mailed
}

// A replay asks no name server about the recorded host's peers: they keep
// their addresses in the rows, and name lookups are back on at the end.
TEST_F(AgentHostRootTest, ReplayLooksUpNoPeerName) {
  fs::create_directory(Root());
  agent::ReplaySettings settings;
  settings.configuration = agent::DefaultAgentConfiguration();
  settings.home = Home();
  settings.hostRoot = Root();
  settings.step = Step();
  std::ostringstream out, err;
  // The replay sets the home's variable and the creation mask for this
  // process: both are restored for the other tests.
  const std::optional<std::string> oldHome = platform::EnvironmentValue("KESTRELWARD_HOME");
  const unsigned oldMask = platform::SetFileCreationMask(077);
  ScopedFault planned(FAULT_NAME_RESOLUTION);
  const int code = agent::RunAgentReplay(settings, agent::DefaultAgentTreeFactory(),
                                         [](const std::string&) {}, out, err);
  EXPECT_TRUE(LookupFailureStillPlanned());
  platform::SetFileCreationMask(oldMask);
  if (oldHome) {
    ::setenv("KESTRELWARD_HOME", oldHome->c_str(), 1);
  } else {
    ::unsetenv("KESTRELWARD_HOME");
  }
  ASSERT_EQ(code, 0) << err.str();
  EXPECT_TRUE(platform::NameLookupsEnabled());
  const std::vector<LogLine> rows = Log("KestrelwardMonitoring.kwl");
  EXPECT_EQ(TimeOf(rows, "TCP Connections||0.99|192.0.2.7:51000:/usr/sbin/sshd * "
                         "2001:db8::99:40112:/usr/sbin/nginx|"),
            kStart);
}

// One cycle over another root lists that root's processes, users and
// sockets, not this machine's.
TEST_F(AgentHostRootTest, OnceOverAnotherRootWatchesThatRoot) {
  ASSERT_EQ(StepHostRoot("small", Root()), "1 " + std::to_string(kStart));
  const ProgramRun run =
      RunAgentProgram({"--once", "--home", Home(), "--host-root", Root()}, directory_);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  for (const char* line : {"Running Processes\t8\t8\tok\n", "Logged-On Users\t1\t1\tok\n",
                           "System Users\t8\t8\tok\n", "Listening Ports\t3\t3\tok\n",
                           "TCP Connections\t2\t2\tok\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  }
  const std::vector<LogLine> rows = Log("KestrelwardMonitoring.kwl");
  for (const char* item : {"/usr/sbin/nginx:www-data", "Logged-On Users||0.99|alice|",
                           "80:/usr/sbin/nginx", "192.0.2.7:51000:/usr/sbin/sshd"}) {
    EXPECT_NE(TimeOf(rows, item), -1) << item;
  }
  const std::string agent = fs::canonical("/proc/self/exe").string();
  EXPECT_EQ(TimeOf(rows, agent), -1);
  EXPECT_EQ(TimeOf(rows, KW_AGENT_PROGRAM), -1);
  EXPECT_NE(TimeOf(Log("KestrelwardEventLog.kwl"), "Host root: " + Root() + "."), -1);
}

// A root without some of the host's files: those are not watched, told as a
// live run tells them, and the replay goes on with the rest.
TEST_F(AgentHostRootTest, MissingFilesOfARootAreNotWatched) {
  WriteHostRoot(R"({"time": 1767225600, "dirs": ["/usr/bin"],
                    "processes": [{"pid": 1, "exe": "/usr/lib/systemd/systemd", "uid": 0}],
                    "omit": ["/etc/passwd", "/proc/net/tcp", "/proc/net/tcp6",
                             "/var/run/utmp", "/proc/meminfo"]})",
                Root());
  directory_.Write("step.sh", "echo 1 1767225600\n");
  const ProgramRun run = RunAgentProgram({"replay", "--home", Home(), "--host-root", Root(),
                                          "--cycles", "1", "--step",
                                          "/bin/sh " + (directory_.Path() / "step.sh").string()},
                                         directory_);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("1 ", 0), 0u) << run.out;
  const std::vector<LogLine> events = Log("KestrelwardEventLog.kwl");
  for (const std::string& gap :
       {"Not watched: system users ('" + Root() + "/etc/passwd': ",
        "Not watched: memory utilization ('" + Root() + "/proc/meminfo': ",
        "Not watched: TCP sockets ('" + Root() + "/proc/net/tcp': ",
        "Not watched: logged-on users (no login records in '" + Root() + "/var/run/utmp': ",
        "Not watched: folder '" + Root() + "/usr/sbin' ("}) {
    EXPECT_NE(TimeOf(events, gap), -1) << gap;
  }
  // The processes of the root are still watched.
  EXPECT_NE(TimeOf(Log("KestrelwardMonitoring.kwl"), "/usr/lib/systemd/systemd:0"), -1);
}

// A signal ends the replay as it ends a run: the step under way is ended,
// the cycles so far are kept and learnt from, exit 0.
TEST_F(AgentHostRootTest, TerminateStopsTheReplayCleanlyDuringAStep) {
  WriteHostRoot(R"({"time": 1767225600, "dirs": ["/usr/bin"],
                    "processes": [{"pid": 1, "exe": "/usr/lib/systemd/systemd", "uid": 0}]})",
                Root());
  const std::string base = directory_.Path().string();
  // The first step tells its cycle, the second hangs.
  directory_.Write("step.sh", "if [ -e " + base + "/ran ]; then : > " + base +
                                  "/hung; exec sleep 60; fi\n: > " + base +
                                  "/ran\necho 1 1767225600\n");
  const int pid = StartAgentProgram({"replay", "--home", Home(), "--host-root", Root(), "--step",
                                     "/bin/sh " + base + "/step.sh"},
                                    directory_);
  AwaitCondition([&] { return fs::exists(base + "/hung"); });
  ASSERT_EQ(platform::SignalProcess(pid, SIGTERM), 0);
  const ProgramRun run = FinishAgentProgram(pid, directory_);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("1 ", 0), 0u) << run.out;
  const std::vector<LogLine> events = Log("KestrelwardEventLog.kwl");
  const long long stopping = TimeOf(events, "Replay stopping: signal SIGTERM.");
  EXPECT_NE(stopping, -1);
  EXPECT_NE(TimeOf(events, "Population saved."), -1);
  EXPECT_NE(TimeOf(events, "Replay ended after 1 cycles."), -1);
}

}  // namespace
}  // namespace kw
