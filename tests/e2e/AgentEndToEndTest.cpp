// The built agent on a temporary home, watching temporary folders, for a
// whole run: baselines, four kinds of change, log rotation, alerts, the stop,
// then the status and report commands on what it left.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "agent/AgentStatus.h"
#include "platform/ChildProcess.h"
#include "platform/SignalWaiter.h"
#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"
#include "tests/agent/AgentProgramTesting.h"
#include "tests/testing/LoopbackListener.h"
#include "tests/testing/SmtpPeer.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {
using namespace kw::test;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The nine monitor names the run checks one by one: each must write its baseline end row, appear
// in the status record with more than one cycle, appear in the status output, and be named by a
// data-monitor attribute in the report.
const char* const kLeaves[] = {"Windows Folder",     "Running Processes", "Logged-On Users",
                               "System Users",       "Autorun Registry",  "Memory Utilization",
                               "Listening Ports",    "TCP Connections",   "Network Transmission Rate"};

// Baselines come within a minute; the bound only ends a broken run.
bool Eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // The condition is tested before the deadline, so one that already holds returns at once with no
  // sleep; steady_clock keeps changes to the wall clock from moving the deadline.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return true;
}

// The texts of a log: what follows "time,host,thread," on each line.
Lines LogTexts(const std::string& log) {
  Lines texts;
  size_t start = 0;
  while (start < log.size()) {
    // Lines end in CR LF, and only complete lines are taken.
    size_t end = log.find("\r\n", start);
    if (end == std::string::npos) break;  // a line being written
    const std::string line = log.substr(start, end - start);
    size_t field = 0;
    // Steps past at most three commas, so field ends just after the third; for "12,host,7,Windows
    // Folder||x" the text is "Windows Folder||x". A line with fewer than three commas leaves field
    // at npos and is kept whole.
    for (int commas = 0; commas < 3 && field != std::string::npos; ++commas) {
      field = line.find(',', field);
      if (field != std::string::npos) ++field;
    }
    texts.push_back(field == std::string::npos ? line : line.substr(field));
    // Skips the two bytes of the CR LF.
    start = end + 2;
  }
  return texts;
}

// "Aggregation||<rating>|<monitor values>|...": a rating, not a baseline marker.
bool IsRating(const std::string& row) {
  const std::string prefix = "Aggregation||";
  // rfind at position 0 is a prefix test: it only looks for the prefix at the start.
  if (row.rfind(prefix, 0) != 0) return false;
  const size_t end = row.find('|', prefix.size());
  // An empty field, as in "Aggregation|||", is not a rating.
  if (end == std::string::npos || end == prefix.size()) return false;
  const std::string strength = row.substr(prefix.size(), end - prefix.size());
  char* parsed = nullptr;
  // strtod must consume the whole field: "0.5" passes, "0.5x" or "x" stops early and fails.
  std::strtod(strength.c_str(), &parsed);
  // A baseline marker such as "Aggregation||0|** End baseline **||" has a number too, so the field
  // after it must not begin with "** ". end is below the row's size, so end + 1 is at most the
  // size and compare does not throw.
  return parsed == strength.c_str() + strength.size() && row.compare(end + 1, 3, "** ") != 0;
}

// Splits a body on " * "; the result always holds at least one item, so an empty body gives one
// empty string and "a * b" gives "a" and "b". When no separator is left, substr with npos takes
// the rest.
Lines Items(const std::string& body) {
  Lines items;
  size_t start = 0;
  for (;;) {
    const size_t end = body.find(" * ", start);
    items.push_back(body.substr(start, end - start));
    if (end == std::string::npos) return items;
    start = end + 3;
  }
}

class AgentEndToEndTest : public testing::Test {
 protected:
  // Makes the three folders under the temporary directory before each test.
  AgentEndToEndTest() {
    fs::create_directories(directory_.Path() / "watched");
    fs::create_directories(directory_.Path() / "autostart");
    fs::create_directories(directory_.Path() / "user");
  }

  std::string Path(const std::string& name) const { return (directory_.Path() / name).string(); }
  std::string Home() const { return Path("home"); }
  std::string ReadHome(const std::string& name) const { return directory_.Read("home/" + name); }
  // Reads and parses the whole monitoring log on each call, so every poll sees what the agent has
  // written so far.
  Lines Rows() const { return LogTexts(ReadHome("KestrelwardMonitoring.kwl")); }

  void WriteConfiguration(const std::string& alerts) {
    // status-period 1 and the two folder settings come first; the caller's text goes last, so
    // every line of it falls under the [alerts] section.
    directory_.Write("agent.conf", "[agent]\nstatus-period = 1\n"
                                   "[Windows Folder]\nfolder = " + Path("watched") + "\n"
                                   "[Autorun Registry]\nlocation = " + Path("autostart") + "\n"
                                   "[alerts]\n" + alerts);
  }

  // The added items of a monitor's rows so far.
  Lines Added(const std::string& monitor) const {
    Lines added;
    // Only rows starting with the monitor's name followed by the exact text "||0.99|" are taken.
    const std::string prefix = monitor + "||0.99|";
    for (const std::string& row : Rows()) {
      if (row.rfind(prefix, 0) != 0) continue;
      // The body runs to the next '|'; with none left, find gives npos and substr takes the rest
      // of the row.
      const std::string body = row.substr(prefix.size(), row.find('|', prefix.size()) - prefix.size());
      for (const std::string& item : Items(body)) added.push_back(item);
    }
    return added;
  }
  bool AddedAny(const std::string& monitor, const std::function<bool(const std::string&)>& match) const {
    // Re-reads the log each time, which suits its use inside Eventually.
    const Lines added = Added(monitor);
    return std::any_of(added.begin(), added.end(), match);
  }
  bool HasRow(const std::string& row) const {
    const Lines rows = Rows();
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  }

  TemporaryDirectory directory_;
};

TEST_F(AgentEndToEndTest, AWholeRunSeesEveryKindOfChangeAndLeavesItsRecords) {
  SmtpPeer server;
  fs::create_directories(Home());
  // The home is made before the agent starts, with its permissions replaced by owner read, write
  // and search only.
  fs::permissions(Home(), fs::perms::owner_all, fs::perm_options::replace);
  AttributeList smtp;
  smtp.Add(String("Send Alerts To"), String("admin@example.org"));
  smtp.Add(String("SMTP Server"), String(server.Server().c_str()));
  // The SMTP settings are written in the text form of the parser ParserOrDefault gives for
  // nullptr, exactly Length() bytes of it, before the agent is started.
  const String smtpText = ParserFactory::ParserOrDefault(nullptr).WriteAttributeList(smtp);
  directory_.Write("home/KestrelwardSMTPConfig.kwl", std::string(smtpText.Data(), smtpText.Length()));
  // Every rating above 0 raises an alert; one mail for the whole run.
  WriteConfiguration("threshold = 0\ninterval = 3600\n");

  // Runs for 90 seconds; pid is needed for the sleeper's name, SIGHUP and FinishAgentProgram.
  const int pid = StartAgentProgram(
      {"--home", Home(), "--config", Path("agent.conf"), "--duration", "90"}, directory_);
  for (const char* leaf : kLeaves) {
    // The changes below are made only once every baseline end row is present, so they come after
    // the baselines instead of inside them.
    ASSERT_TRUE(Eventually([&] { return HasRow(std::string(leaf) + "||0|** End baseline **||"); })) << std::string(leaf) + " baseline";
  }

  // The four changes, and a file name holding a line break.
  directory_.Write("watched/new-program", "x");
  directory_.Write("watched/two\nlines", "x");
  directory_.Write("autostart/kw-e2e.desktop", "[Desktop Entry]\nExec=/bin/true\n");
  // The handler does nothing; the listener only has to hold a port open so it shows up as a
  // listening port.
  LoopbackListener listener([](PeerConnection&) {});
  // The agent's pid makes the copied program's path unique to this run, so only this process
  // matches below.
  const std::string sleeper = Path("kw-e2e-sleeper-" + std::to_string(pid));
  fs::copy_file("/bin/sleep", sleeper);
  int sleeperPid = 0;
  // Spawn must return 0 and give the child's pid, which is needed to kill and reap it.
  ASSERT_EQ(platform::ChildProcess::Spawn({sleeper, "300"}, 0, 1, &sleeperPid), 0);

  // Changes seen in one cycle share a row.
  const auto added = [&](const std::string& monitor, const std::string& expected) {
    return Eventually([&] {
      return AddedAny(monitor, [&](const std::string& item) { return item == expected; });
    });
  };
  ASSERT_TRUE(added("Windows Folder", Path("watched") + "/new-program")) << "the new file";
  // The line break is written as the two characters "\n".
  ASSERT_TRUE(added("Windows Folder", Path("watched") + "/two\\nlines")) << "the file with a line break";
  const std::string entry = Path("autostart") + "/kw-e2e.desktop";
  // The autostart item only has to begin with the entry's path; more text may follow it.
  ASSERT_TRUE(Eventually([&] { return AddedAny("Autorun Registry", [&](const std::string& item) {
                    return item.rfind(entry, 0) == 0; }); })) << "the autostart entry";
  // A listening port item begins with the port number and a colon.
  const std::string port = std::to_string(listener.Port()) + ":";
  ASSERT_TRUE(Eventually([&] { return AddedAny("Listening Ports", [&](const std::string& item) {
                    return item.rfind(port, 0) == 0; }); })) << "the listener";
  ASSERT_TRUE(Eventually([&] { return AddedAny("Running Processes", [&](const std::string& item) {
                    return item.rfind(sleeper + ":", 0) == 0; }); })) << "the new process";
  // The sleeper is killed and then reaped once it has been seen, so it does not outlive the test.
  platform::SignalProcess(sleeperPid, SIGKILL);
  platform::ChildProcess::Wait(sleeperPid);

  // A rating row of the aggregation monitor, and the alert it raised.
  ASSERT_TRUE(Eventually([&] {
    const Lines rows = Rows();
    return std::any_of(rows.begin(), rows.end(), IsRating);
  })) << "a rating";
  ASSERT_TRUE(Eventually([&] {
    const Lines rows = Rows();
    return std::any_of(rows.begin(), rows.end(), [](const std::string& row) {
      // Matches a System row whose third field starts with the exact bytes shown.
      return row.rfind("System||\x01|Rating ", 0) == 0;
    });
  })) << "an alert row";

  // A rotated event log goes on in a new file.
  fs::rename(Home() + "/KestrelwardEventLog.kwl", Home() + "/KestrelwardEventLog.kwl.1");
  ASSERT_EQ(platform::SignalProcess(pid, SIGHUP), 0);
  ASSERT_TRUE(Eventually([&] { return ReadHome("KestrelwardEventLog.kwl").find("Logs reopened.\r\n") != std::string::npos; })) << "Logs reopened.";

  // Waits for the agent to end and collects its exit code and error text.
  const ProgramRun run = FinishAgentProgram(pid, directory_);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string events = ReadHome("KestrelwardEventLog.kwl");
  EXPECT_NE(events.find("Population saved.\r\n"), std::string::npos) << events;
  EXPECT_NE(events.find("Agent stopped.\r\n"), std::string::npos) << events;

  // No observed text broke a line: every line of the log starts a row.
  const std::string log = ReadHome("KestrelwardMonitoring.kwl");
  // Unlike LogTexts, a missing CR LF fails here: after the stop, the log must end with a complete
  // line.
  size_t start = 0;
  while (start < log.size()) {
    const size_t end = log.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = log.substr(start, end - start);
    const size_t first = line.find(',');
    // The first field must be digits only and not empty: the first character that is not a digit
    // must be the first comma, at a position above 0.
    ASSERT_TRUE(first != std::string::npos && first > 0 &&
                line.find_first_not_of("0123456789") == first)
        << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    start = end + 2;
  }

  // Many alerts, one mail within the interval.
  size_t mails = 0;
  // threshold 0 makes every rating raise an alert, and interval 3600 is far longer than the
  // 90-second run, so only one DATA command may reach the server.
  for (const SmtpEvent& event : server.Events()) mails += event.kind == "DATA";
  EXPECT_EQ(mails, 1u);

  TemporaryDirectory other;
  // The status and report commands run with a different temporary directory from the agent's, and
  // reach the records only through --home.
  const ProgramRun status = RunAgentProgram({"status", "--home", Home()}, other);
  EXPECT_EQ(status.exitCode, 3) << status.out;
  // The status file is also parsed directly, so the counts can be checked apart from the printed
  // text.
  const auto record = agent::ParseAgentStatus(ReadHome("KestrelwardAgentStatus.kwl"));
  ASSERT_TRUE(record.has_value());
  for (const char* leaf : kLeaves) {
    const auto monitor = std::find_if(record->monitors.begin(), record->monitors.end(),
                                      [&](const agent::MonitorRecord& m) { return m.name == leaf; });
    ASSERT_NE(monitor, record->monitors.end()) << leaf;
    EXPECT_GT(monitor->cycles, 1u) << leaf;
    EXPECT_NE(status.out.find(leaf), std::string::npos) << status.out;
  }
  // The judge's ratings reach the status too.
  const auto judge = std::find_if(record->monitors.begin(), record->monitors.end(),
                                  [](const agent::MonitorRecord& m) { return m.name == "Aggregation"; });
  ASSERT_NE(judge, record->monitors.end());
  EXPECT_GT(judge->cycles, 1u);
  // The residual count must also show more than one entry.
  EXPECT_GT(record->residual.count, 1u);
  EXPECT_NE(status.out.find("Residual: last "), std::string::npos) << status.out;
  const ProgramRun report =
      RunAgentProgram({"report", "--home", Home(), "--out", Path("report.html")}, other);
  EXPECT_EQ(report.exitCode, 0) << report.err;
  const std::string html = directory_.Read("report.html");
  for (const char* leaf : kLeaves) {
    EXPECT_NE(html.find(std::string("data-monitor=\"") + leaf + "\""), std::string::npos) << leaf;
  }
}

}  // namespace
}  // namespace kw
