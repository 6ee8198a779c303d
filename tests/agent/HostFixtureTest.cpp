// The fixture hosts of tests/testing/host_fixture.py, read by the providers
// the agent's leaves use: a fixture root must be what the providers see, in
// the formats the live host gives them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Exception.h"
#include "monitoring/EnvironmentInformationProvider.h"
#include "monitoring/NetworkServicesProvider.h"
#include "net/WinsockSocketImpl.h"
#include "platform/HostRoot.h"
#include "platform/TcpTable.h"
#include "tests/testing/HostFixture.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {
using namespace kw::test;
namespace fs = std::filesystem;

constexpr long long kStart = 1767225600;  // the ready-made scenario's first cycle

std::vector<std::string> Texts(const List<NewString>& items) {
  std::vector<std::string> texts;
  for (const NewString& item : items) texts.emplace_back(item.Data(), static_cast<size_t>(item.Length()));
  return texts;
}

std::vector<std::string> Sorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  return texts;
}

// A remote peer as the established-sockets item names it: its reverse name
// where this machine's resolver has one, else its address.
std::string PeerName(const char* address) {
  WinsockSocketImpl lookups;
  try {
    return StdText(lookups.ReverseLookup(String(address)));
  } catch (const Exception&) {
    return address;
  }
}

// The ready-made scenario stepped to its end.
class SmallScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (long long cycle = 1; cycle <= 5; ++cycle) {
      ASSERT_EQ(StepHostRoot("small", root_),
                std::to_string(cycle) + " " + std::to_string(kStart + (cycle - 1) * 60));
    }
  }

  TemporaryDirectory directory_;
  const fs::path root_ = directory_.Path() / "root";
};

TEST_F(SmallScenarioTest, StepPrintsNothingOnceTheHistoryIsOver) {
  EXPECT_EQ(StepHostRoot("small", root_), "");
  EXPECT_EQ(StepHostRoot("small", root_), "");
}

TEST_F(SmallScenarioTest, ProvidersListTheFixturesProcessesUsersAndSockets) {
  platform::ScopedHostRoot host(root_.string());
  // Owners are the fixture's accounts, not this machine's.
  EXPECT_EQ(Sorted(Texts(EnvironmentInformationProvider::ListProcesses(true))),
            Sorted({"/usr/lib/systemd/systemd:root", "(Unknown process (pid=2))",
                    "(Unknown process (pid=3))", "/usr/sbin/sshd:root", "/usr/sbin/cron:root",
                    "/usr/sbin/nginx:www-data", "/usr/sbin/sshd:alice", "/usr/bin/bash:alice",
                    "/var/tmp/.x/miner:alice"}));

  NetworkServicesProvider provider;
  EXPECT_EQ(Texts(provider.Get("System Users")),
            (std::vector<std::string>{"root", "daemon", "bin", "sys", "www-data", "sshd", "nobody",
                                      "alice", "mallory"}));
  // Boot, run-level and getty records are no logged-on users.
  EXPECT_EQ(Texts(provider.Get("LoggedOn Users")), (std::vector<std::string>{"alice", "mallory"}));
  EXPECT_EQ(Sorted(Texts(provider.Get("TCP Listening Sockets"))),
            Sorted({"22:/usr/sbin/sshd", "22:/usr/sbin/sshd", "80:/usr/sbin/nginx",
                    "4444:/var/tmp/.x/miner"}));
  // The TIME_WAIT row has no owner and is no established connection.
  EXPECT_EQ(Sorted(Texts(provider.Get("TCP Established Sockets"))),
            Sorted({PeerName("192.0.2.7") + ":51000:/usr/sbin/sshd",
                    PeerName("2001:db8::99") + ":40112:/usr/sbin/nginx"}));

  // (8000000 + 1000000) kB in whole MiB, 6000000 kB of it free.
  EXPECT_EQ(Texts(EnvironmentInformationProvider().Get("Memory Utilization")),
            std::vector<std::string>{"33"});
  uint64_t sent = 0;
  ASSERT_EQ(platform::ReadOutRequests(&sent), 0);
  EXPECT_EQ(sent, 150000u + 5u * 240u);  // five datagrams a second for four minutes
  EXPECT_EQ(Texts(EnvironmentInformationProvider::ListFolder(
                NewString((root_.string() + "/usr/local/bin/").c_str()), false)),
            std::vector<std::string>{"backdoor"});
}

TEST_F(SmallScenarioTest, SocketRowsNameTheirOwnersAndKeepTheirAddresses) {
  platform::ScopedHostRoot host(root_.string());
  std::vector<platform::TcpTableRow> rows;
  std::string badLine;
  ASSERT_EQ(platform::ReadTcpTable(&rows, &badLine), 0) << badLine;
  std::vector<std::string> seen;
  for (const platform::TcpTableRow& row : rows) {
    seen.push_back(row.localAddress + " " + std::to_string(row.localPort) + " " +
                   row.remoteAddress + " " + std::to_string(row.remotePort) + " " +
                   std::to_string(row.state) + " " + std::to_string(row.pid));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "0.0.0.0 22 0.0.0.0 0 2 345", "0.0.0.0 80 0.0.0.0 0 2 640",
                      "0.0.0.0 4444 0.0.0.0 0 2 1400", "10.0.0.5 22 192.0.2.7 51000 5 1300",
                      "10.0.0.5 80 198.51.100.3 55310 11 0", ":: 22 :: 0 2 345",
                      "2001:db8::5 80 2001:db8::99 40112 5 640"}));
}

// The two socket items of one cycle share one read of the table and list
// what separate reads list.
TEST_F(SmallScenarioTest, SocketItemsUnderOneSnapshotListWhatSeparateReadsList) {
  platform::ScopedHostRoot host(root_.string());
  NetworkServicesProvider provider;
  const auto items = [&provider] {
    return std::make_pair(Texts(provider.Get("TCP Listening Sockets")),
                          Texts(provider.Get("TCP Established Sockets")));
  };
  const auto separate = items();
  const platform::TcpTableSnapshot snapshot;
  EXPECT_EQ(items(), separate);
  EXPECT_EQ(separate.first.size(), 4u);
  EXPECT_EQ(separate.second.size(), 2u);
}

// One small host; each case leaves out one file and reads what it feeds.
TEST(HostFixtureTest, MissingFilesFailAsOnTheLiveHost) {
  const std::string host = R"({"time": 1767225600,
    "users": [{"name": "root", "uid": 0}, {"name": "alice", "uid": 1000}],
    "processes": [{"pid": 1, "exe": "/usr/lib/systemd/systemd", "uid": 0},
                  {"pid": 700, "exe": "/usr/sbin/sshd", "uid": 0}],
    "sockets": [{"local": "0.0.0.0:22", "state": "LISTEN", "pid": 700},
                {"local": "[::]:22", "state": "LISTEN", "pid": 700}],
    "logons": [{"user": "alice", "line": "pts/0"}],
    "omit": [%s]})";
  NetworkServicesProvider network;
  EnvironmentInformationProvider environment;
  auto get = [](InformationProvider& provider, const char* item) {
    return [&provider, item] { return Texts(provider.Get(item)); };
  };
  struct Case {
    const char* omitted;
    std::function<std::vector<std::string>()> read;
    std::vector<std::string> expected;  // empty with failing: the read fails
    bool failing;
  } cases[] = {
      {"", get(network, "TCP Listening Sockets"), {"22:/usr/sbin/sshd", "22:/usr/sbin/sshd"}, false},
      // IPv6 switched off: no tcp6 file, no IPv6 rows, no failure.
      {"/proc/net/tcp6", get(network, "TCP Listening Sockets"), {"22:/usr/sbin/sshd"}, false},
      {"/proc/net/tcp", get(network, "TCP Listening Sockets"), {}, true},
      {"/proc/net/tcp", get(network, "TCP Established Sockets"), {}, true},
      {"/etc/passwd", get(network, "System Users"), {}, true},
      // No login records: nobody is logged on.
      {"/var/run/utmp", get(network, "LoggedOn Users"), {}, false},
      {"/proc/meminfo", get(environment, "Memory Utilization"), {}, true},
      // An executable that cannot be read: the process is still listed.
      {"/proc/700/exe", [] { return Sorted(Texts(EnvironmentInformationProvider::ListProcesses(false))); },
       {"(Unknown process (pid=700))", "/usr/lib/systemd/systemd"}, false},
      {"/proc/net/snmp",
       [] {
         WinsockSocketImpl socket;
         return std::vector<std::string>{StdText(socket.GetOutgoingDatagramCount().ToString())};
       },
       {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.omitted);
    TemporaryDirectory directory;
    const fs::path root = directory.Path() / "root";
    std::string description = host;
    description.replace(description.find("%s"), 2,
                        *c.omitted == '\0' ? std::string() : "\"" + std::string(c.omitted) + "\"");
    WriteHostRoot(description, root);
    platform::ScopedHostRoot scoped(root.string());
    if (c.failing) {
      EXPECT_THROW(c.read(), Exception);
    } else {
      EXPECT_EQ(c.read(), c.expected);
    }
  }
}

}  // namespace
}  // namespace kw
