/*
 * Checks the network provider against live loopback sockets and against fixture files under a
 * temporary host root, which ScopedHostRoot puts in place of the real proc and etc files for its
 * scope. Items come back as lists of text: established sockets as "peer:port:executable",
 * listening sockets as "port:executable" and users by name. ScopedFault forces name resolution to
 * fail and ScopedNoNameLookups turns lookups off, so tests can show a peer keeping its address
 * text. Further tests cover how Get wraps failures, MAC address text, copying, concurrent Get
 * calls and the provider factory's registrations.
 */
#include "monitoring/NetworkServicesProvider.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Exception.h"
#include "monitoring/EnvironmentInformationProvider.h"
#include "monitoring/InformationProviderFactory.h"
#include "platform/FaultInjection.h"
#include "platform/HostInfo.h"
#include "platform/HostRoot.h"
#include "platform/NetworkSocket.h"
#include "platform/UtmpLayout.h"
#include "tests/testing/NameLookupProbe.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {
using namespace kw::test;
namespace fs = std::filesystem;

// Copies each item using its explicit length rather than reading up to a terminator, so the test
// sees the whole text.
std::vector<std::string> Texts(const List<NewString>& items) {
  std::vector<std::string> texts;
  for (const NewString& item : items) texts.emplace_back(item.Data(), static_cast<size_t>(item.Length()));
  return texts;
}

bool Contains(const std::vector<std::string>& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

// A listener on 127.0.0.1 (a free port) with one connection to it; all
// closed at the end.
class LoopbackConnection {
 public:
  // The address has port 0, so bind gets a free port from the system, which getsockname reads
  // back. The connect completes into the listen backlog, so the accept that follows on this same
  // thread does not wait. The return values of bind and listen are not checked; Connected reports
  // only on connect and accept.
  LoopbackConnection() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 1);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    client_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // By now address carries the listener's port, filled in by getsockname.
    connected_ = ::connect(client_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    accepted_ = ::accept(listener_, nullptr, nullptr);
    sockaddr_in local{};
    length = sizeof local;
    ::getsockname(client_, reinterpret_cast<sockaddr*>(&local), &length);
    clientPort_ = ntohs(local.sin_port);
  }
  ~LoopbackConnection() {
    ::close(accepted_);
    ::close(client_);
    ::close(listener_);
  }
  bool Connected() const { return connected_ && accepted_ >= 0; }
  int Port() const { return port_; }
  int ClientPort() const { return clientPort_; }

 private:
  int listener_ = -1, client_ = -1, accepted_ = -1;
  int port_ = 0, clientPort_ = 0;
  bool connected_ = false;
};

// /proc/self/exe links to the running test program, which owns both ends of the connection.
std::string OwnExecutable() { return fs::read_symlink("/proc/self/exe").string(); }

TEST(NetworkServicesProviderTest, SocketItemsShowTheTestsOwnConnection) {
  LoopbackConnection connection;
  ASSERT_TRUE(connection.Connected());
  NetworkServicesProvider provider;
  const std::vector<std::string> listening = Texts(provider.Get("TCP Listening Sockets"));
  EXPECT_TRUE(Contains(listening, std::to_string(connection.Port()) + ":" + OwnExecutable()));

  WinsockSocketImpl lookups;
  std::string name = "127.0.0.1";
  try {
    name = StdText(lookups.ReverseLookup(String("127.0.0.1")));
  } catch (const Exception&) {
  }
  const std::vector<std::string> established = Texts(provider.Get("TCP Established Sockets"));
  // Both ends belong to this process, so one item carries the listening port and another the
  // client's port.
  EXPECT_TRUE(Contains(established, name + ":" + std::to_string(connection.Port()) + ":" + OwnExecutable()));
  EXPECT_TRUE(Contains(established, name + ":" + std::to_string(connection.ClientPort()) + ":" + OwnExecutable()));
  // Get on the established item and ListEstablishedConnections(false) must give the same number of
  // entries.
  EXPECT_EQ(Texts(provider.ListEstablishedConnections(false)).size(), established.size());
}

// A failed reverse lookup keeps the address; the rest of the list stands.
TEST(NetworkServicesProviderTest, AddressWithoutNameKeepsItsText) {
  LoopbackConnection connection;
  ASSERT_TRUE(connection.Connected());
  NetworkServicesProvider provider;
  // Name resolution fails while this object lives, so every peer keeps its address text.
  ScopedFault noName(FAULT_NAME_RESOLUTION);
  const std::vector<std::string> established = Texts(provider.ListEstablishedConnections(true));
  EXPECT_TRUE(Contains(established, "127.0.0.1:" + std::to_string(connection.Port()) + ":" + OwnExecutable()));
  // 127.0.0.1 was looked up once: both ends of the connection keep the text.
  EXPECT_TRUE(Contains(established, "127.0.0.1:" + std::to_string(connection.ClientPort()) + ":" + OwnExecutable()));
}

// A /proc/net of fixture rows: IPv6, IPv4-mapped and an owner path with ":".
void WriteEstablishedRows(const TemporaryDirectory& root) {
  // Rows follow the kernel's /proc/net table layout; the heading and the tail fill the columns
  // that the provider must step over by field position.
  const std::string heading =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
  // The tail ends just before the inode column; the inodes 5001 to 5003 written after it match the
  // socket links made for process 42 below.
  const std::string tail = " 00000000:00000000 00:00000000 00000000  1000        0 ";
  fs::create_directories(root.Path() / "proc" / "net");
  root.Write("proc/net/tcp", heading + "   0: 0100007F:1F90 0100007F:C350 01" + tail + "5001 1 0 20 4 30 10 -1\n");
  root.Write("proc/net/tcp6", heading + "   0: B80D0120000000000000000001000000:1F90 B80D0120000000000000000002000000:C351 01" +
                                  tail + "5002 1 0 20 4 30 10 -1\n" +
                                  "   1: 0000000000000000FFFF00000100007F:0019 0000000000000000FFFF00000200007F:9C40 01" +
                                  tail + "5003 1 0 20 4 30 10 -1\n");
  root.Write("proc/net/snmp", "Ip: Forwarding OutRequests\nIp: 1 100\n");
  const fs::path process = root.Path() / "proc" / "42";
  fs::create_directories(process / "fd");
  // The ":" inside the owner path would break any split of the item at colons; the expected items
  // keep the whole path.
  fs::create_symlink("/opt/app:v2/bin/server", process / "exe");
  // Each fd link names a socket inode, which is how a row is tied to process 42 and so to its
  // executable.
  fs::create_symlink("socket:[5001]", process / "fd" / "3");
  fs::create_symlink("socket:[5002]", process / "fd" / "4");
  fs::create_symlink("socket:[5003]", process / "fd" / "5");
}

TEST(NetworkServicesProviderTest, EstablishedRowsAreSplitByFieldsNotAtColons) {
  TemporaryDirectory root;
  WriteEstablishedRows(root);
  // The real root comes back when this object goes out of scope at the end of the test.
  platform::ScopedHostRoot fixture(root.Path().string());

  WinsockSocketImpl lookups;
  // Same fallback as the provider: the reverse name if one is found, otherwise the address.
  auto nameOf = [&lookups](const char* address) {
    try {
      return StdText(lookups.ReverseLookup(String(address)));
    } catch (const Exception&) {
      return std::string(address);
    }
  };
  NetworkServicesProvider provider;
  std::vector<std::string> items = Texts(provider.Get("TCP Established Sockets"));
  // Both lists are sorted before comparing, so only the set of items is checked, not their order.
  std::sort(items.begin(), items.end());
  // The IPv6 peer keeps its own colons and is followed by ":" and the port, so only field position
  // tells the address from the port.
  std::vector<std::string> expected = {nameOf("127.0.0.1") + ":50000:/opt/app:v2/bin/server",
                                       nameOf("2001:db8::2") + ":50001:/opt/app:v2/bin/server",
                                       nameOf("127.0.0.2") + ":40000:/opt/app:v2/bin/server"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(items, expected);
}

// With name lookups off (a replay) no peer is looked up: each keeps its
// address, as one without a reverse name does.
TEST(NetworkServicesProviderTest, NameLookupsOffKeepEveryPeersAddress) {
  TemporaryDirectory root;
  WriteEstablishedRows(root);
  platform::ScopedHostRoot fixture(root.Path().string());
  NetworkServicesProvider provider;
  // The fault is armed but, with lookups off, never reached; LookupFailureStillPlanned confirms
  // that no lookup consumed it.
  ScopedFault planned(FAULT_NAME_RESOLUTION);
  std::vector<std::string> items;
  {
    // Lookups are off only inside this block.
    platform::ScopedNoNameLookups off;
    items = Texts(provider.Get("TCP Established Sockets"));
  }
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<std::string>{"127.0.0.1:50000:/opt/app:v2/bin/server",
                                             "127.0.0.2:40000:/opt/app:v2/bin/server",
                                             "2001:db8::2:50001:/opt/app:v2/bin/server"}));
  EXPECT_TRUE(LookupFailureStillPlanned());
}

TEST(NetworkServicesProviderTest, UsersFromThePasswordFileAndUtmp) {
  TemporaryDirectory root;
  fs::create_directories(root.Path() / "etc");
  // "broken line" has no fields and yields no user; the other users come out in file order.
  root.Write("etc/passwd", "root:x:0:0::/root:/bin/sh\nalice:x:1000:1000::/home/alice:/bin/sh\nbroken line\n");
  platform::ScopedHostRoot fixture(root.Path().string());
  NetworkServicesProvider provider;
  EXPECT_EQ(Texts(provider.Get("System Users")), (std::vector<std::string>{"root", "alice"}));
  EXPECT_EQ(Texts(provider.ListUsers(String(platform::HostName().c_str()))), (std::vector<std::string>{"root", "alice"}));
  // With no utmp file the list is empty rather than an error.
  EXPECT_TRUE(Texts(provider.Get("LoggedOn Users")).empty());  // no utmp file

  const platform::UtmpLayout layout = platform::SystemUtmpLayout();
  std::string records;
  // Two records for the same user: duplicates are kept, one item per record.
  for (const char* user : {"alice", "alice"}) {
    // Each record starts zeroed, gets the user-process kind at the type offset and the name at the
    // user offset; the layout comes from the platform, so the records match the host's record
    // size.
    std::string record(layout.recordSize, '\0');
    const int16_t kind = static_cast<int16_t>(layout.userProcess);
    std::memcpy(record.data() + layout.typeOffset, &kind, sizeof kind);
    std::memcpy(record.data() + layout.userOffset, user, std::strlen(user));
    records += record;
  }
  // substr(1) drops the leading "/", so the path is taken relative to the fixture root.
  const std::string utmp = platform::UtmpFilePath().substr(1);
  fs::create_directories((root.Path() / utmp).parent_path());
  root.Write(utmp, records);
  EXPECT_EQ(Texts(provider.Get("LoggedOn Users")), (std::vector<std::string>{"alice", "alice"}));
}

TEST(NetworkServicesProviderTest, OtherServersAndFailuresGiveTheSystemErrorTexts) {
  TemporaryDirectory root;  // no etc/passwd
  platform::ScopedHostRoot fixture(root.Path().string());
  NetworkServicesProvider provider;
  // Each case pairs a call with the message of the IOException it must throw; the logged-on case's
  // message ends with a period, the other two do not.
  struct Case {
    const char* label;
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {"users of another server", [&] { provider.ListUsers("fileserver.example"); }, "A system error has occurred"},
      {"users without a password file", [&] { provider.ListUsers(""); }, "A system error has occurred"},
      {"logged on at another server", [&] { provider.ListLoggedOnUsers("fileserver.example"); },
       "A system error has occurred."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const IOException& failure) {
      EXPECT_EQ(StdText(failure.GetMessage()), c.message);
    }
  }
}

// An unknown item gives an ItemNotFoundException with no cause, while a known item whose read
// fails is wrapped in a plain Exception that has the IOException as its cause.
TEST(NetworkServicesProviderTest, GetWrapsItemFailuresButNotItsOwnUnknownItem) {
  TemporaryDirectory root;
  platform::ScopedHostRoot fixture(root.Path().string());  // no passwd, no /proc/net
  NetworkServicesProvider provider;
  try {
    provider.Get("Users");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& failure) {
    EXPECT_EQ(StdText(failure.GetType()), "ItemNotFoundException");
    EXPECT_EQ(StdText(failure.GetMessage()), "Error during call to NetworkServicesProvider::Get().Item was: 'Users'");
    EXPECT_EQ(failure.GetCause(), nullptr);
  }
  for (const char* item : {"System Users", "TCP Listening Sockets", "TCP Established Sockets"}) {
    SCOPED_TRACE(item);
    try {
      provider.Get(item);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& failure) {
      EXPECT_EQ(StdText(failure.GetType()), "Exception");
      EXPECT_EQ(StdText(failure.GetMessage()), "Error during call to NetworkServicesProvider::Get().");
      ASSERT_NE(failure.GetCause(), nullptr);
      EXPECT_EQ(StdText(failure.GetCause()->GetType()), "IOException");
    }
  }
}

TEST(NetworkServicesProviderTest, MACAddressText) {
  // Each byte becomes two lowercase hex digits, joined by "-", for any length: one byte gives
  // "02", and eight bytes give eight pairs.
  struct Case {
    std::string bytes;
    const char* text;
  } cases[] = {
      {std::string("\x00\x1a\x2b\x3c\x4d\xff", 6), "00-1a-2b-3c-4d-ff"},
      {std::string("\x02", 1), "02"},
      {std::string("\x00\x00\x00\x00\x00\x00\x00\x10", 8), "00-00-00-00-00-00-00-10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StdText(String(NetworkServicesProvider::FormatMACAddress(c.bytes))), c.text);
  }
  NetworkServicesProvider provider;
  // The pattern accepts one or more pairs, in line with the lengths above.
  const std::regex mac("[0-9a-f]{2}(-[0-9a-f]{2})*");
  for (const std::string& address : Texts(provider.GetLocalMACAddresses())) {
    EXPECT_TRUE(std::regex_match(address, mac)) << address;
  }
}

TEST(NetworkServicesProviderTest, HostFactsRateAndCopies) {
  NetworkServicesProvider provider;
  EXPECT_EQ(provider.GetHostName(), String(platform::HostName().c_str()));
  EXPECT_GE(provider.GetHostInfo().Count(), 1);
  EXPECT_EQ(Texts(provider.Get("IP Transmission Rate")).size(), 1u);
  // A URL is reduced to its host before the host is resolved.
  EXPECT_EQ(provider.ResolveAddress("127.0.0.1").ToString(), String("127.0.0.1"));
  EXPECT_EQ(provider.ResolveAddress("http://127.0.0.1:8080/index.html").ToString(), String("127.0.0.1"));
  // Copy construction works, while copy assignment throws NotImplementedException.
  NetworkServicesProvider copy(provider);
  EXPECT_EQ(StdText(copy.GetName()), "NetworkServices");
  try {
    copy = provider;
    ADD_FAILURE() << "no exception";
  } catch (const NotImplementedException& failure) {
    EXPECT_EQ(StdText(failure.GetMessage()), "Copying NetworkServicesProviders is not supported.");
  }
}

// Four threads run five rounds each; any exception, or a rate list with other than one item,
// counts as a failure.
TEST(NetworkServicesProviderTest, GetFromSeveralThreads) {
  NetworkServicesProvider provider;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i) {
        try {
          if (provider.Get("IP Transmission Rate").Count() != 1) ++failures;
          provider.Get("TCP Listening Sockets");
          provider.Get("System Users");
        } catch (const Exception&) {
          ++failures;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

// GetProvider hands out one shared instance per name, CreateProvider a new instance owned by the
// caller, and an unknown name throws ItemNotFoundException.
TEST(InformationProviderFactoryTest, BothProvidersAreRegisteredByName) {
  InformationProviderFactory& factory = InformationProviderFactory::Instance();
  InformationProvider* network = factory.GetProvider("NetworkServices");
  InformationProvider* environment = factory.GetProvider("Environment");
  EXPECT_NE(dynamic_cast<NetworkServicesProvider*>(network), nullptr);
  EXPECT_NE(dynamic_cast<EnvironmentInformationProvider*>(environment), nullptr);
  EXPECT_EQ(factory.GetProvider("Environment"), environment);  // shared
  // Other tests of this program register stubs of their own beside the two.
  EXPECT_GE(factory.GetPrototypes().Count(), 2);
  std::unique_ptr<InformationProvider> copy = factory.CreateProvider("Environment");
  EXPECT_NE(copy.get(), environment);
  EXPECT_EQ(copy->Get("Memory Utilization").Count(), 1);
  EXPECT_THROW(factory.GetProvider("Registry"), ItemNotFoundException);
  // A provider stores nothing: its text is an empty attribute list, and
  // reading one changes nothing.
  EXPECT_EQ(environment->Serialize().ToString(), network->Serialize().ToString());
}

}  // namespace
}  // namespace kw
