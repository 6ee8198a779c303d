/*
 * Exercises WinsockSocketImpl on a POSIX host: library start-up reference counting, connecting,
 * reading and sending over loopback, name lookups, host and domain info, the outgoing datagram
 * rate, and TCP tables read from /proc. Connections go to LoopbackListener peers, whose callbacks
 * play the server side. ConnectedTo only sets the endpoint and the time limit, so the first Read
 * or Send makes the connection. Start-up and name-resolution failures are planned with
 * ScopedFault. The Proc fixture points host-file reads at a temporary directory, so hand-written
 * tcp, tcp6 and snmp tables and fd links decide the results.
 */
#include "net/WinsockSocketImpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Exception.h"
#include "platform/FaultInjection.h"
#include "platform/HostInfo.h"
#include "platform/HostRoot.h"
#include "platform/NetworkSocket.h"
#include "tests/testing/LoopbackListener.h"
#include "tests/testing/NameLookupProbe.h"
#include "tests/testing/TemporaryDirectory.h"

namespace kw {
namespace {

using namespace kw::test;

// These helpers turn Buffer and String into std::string so gtest can compare and print them; Bytes
// passes the length explicitly, so zero bytes inside the text survive.
std::string Std(const Buffer& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Length());
}
std::string Std(const String& text) { return std::string(text.Data(), text.Length()); }
Buffer Bytes(const std::string& text) {
  return Buffer(text.data(), static_cast<unsigned>(text.size()));
}

// A connected implementation's descriptor, for checks on the descriptor itself.
class ExposedSocketImpl : public WinsockSocketImpl {
 public:
  // Exposes the descriptor of the current connection; the test calls it only after Connect.
  int Descriptor() const { return GetConnection()->Descriptor(); }
};

std::unique_ptr<WinsockSocketImpl> ConnectedTo(unsigned short port, uint32_t timeoutMs = 10000) {
  auto socket = std::make_unique<WinsockSocketImpl>();
  socket->SetEndpoint(IPAddress(String("127.0.0.1")), Port(port));
  socket->SetTimeout(timeoutMs);
  return socket;
}

TEST(WinsockSocketImplTest, TheFirstObjectStartsTheLibraryAndTheLastCleansUp) {
  // The start-up and clean-up deltas below only hold if no object is alive when the test begins.
  ASSERT_EQ(WinsockSocketImpl::GetReferenceCount(), 0) << "an earlier test leaked a socket";
  const unsigned startUps = WinsockSocketImpl::GetStartupCount();
  const unsigned cleanUps = WinsockSocketImpl::GetCleanupCount();
  auto first = std::make_unique<WinsockSocketImpl>();
  EXPECT_EQ(WinsockSocketImpl::GetStartupCount(), startUps + 1);
  auto second = std::make_unique<WinsockSocketImpl>();
  first.reset();
  // Second is still alive when first goes, so the count never drops to zero and making third must
  // not start the library again.
  auto third = std::make_unique<WinsockSocketImpl>();
  EXPECT_EQ(WinsockSocketImpl::GetStartupCount(), startUps + 1) << "started again while in use";
  EXPECT_EQ(WinsockSocketImpl::GetCleanupCount(), cleanUps);
  EXPECT_EQ(WinsockSocketImpl::GetReferenceCount(), 2);
  second.reset();
  EXPECT_EQ(WinsockSocketImpl::GetCleanupCount(), cleanUps);
  third.reset();
  // Only the last object's destruction triggers a clean-up.
  EXPECT_EQ(WinsockSocketImpl::GetCleanupCount(), cleanUps + 1);
  EXPECT_EQ(WinsockSocketImpl::GetReferenceCount(), 0);
}

TEST(WinsockSocketImplTest, AFailedStartUpThrowsAndCountsNoObject) {
  // Within this scope the constructor's library start-up fails. The constructor throws, and the
  // check after the catch confirms the failed object left the reference count at 0, so no clean-up
  // is owed for it.
  ScopedFault fault(FAULT_SOCKET_STARTUP);
  try {
    WinsockSocketImpl socket;
    FAIL() << "the start-up failure was not reported";
  } catch (const NotInitializedException& failure) {
    EXPECT_EQ(failure.GetMessage(), "Unable to Allocate a usable Winsock Library.");
  }
  EXPECT_EQ(WinsockSocketImpl::GetReferenceCount(), 0);
}

// Four threads make and destroy objects at once, count times each.
void MakeObjectsOnFourThreads(int count) {
  // All threads spin on go until every one exists, so constructors and destructors on different
  // threads overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&go, count] {
      while (!go) std::this_thread::yield();
      // Each pass builds and immediately destroys one object: 4 threads × 200 passes.
      for (int j = 0; j < count; ++j) WinsockSocketImpl socket;
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
}

TEST(WinsockSocketImplTest, ConcurrentObjectsKeepTheStartUpCountBalanced) {
  ASSERT_EQ(WinsockSocketImpl::GetReferenceCount(), 0);
  const unsigned startUps = WinsockSocketImpl::GetStartupCount();
  const unsigned cleanUps = WinsockSocketImpl::GetCleanupCount();
  {
    WinsockSocketImpl keeper;  // holds the library started meanwhile
    MakeObjectsOnFourThreads(200);
    // With keeper holding the library, none of the 800 short-lived objects starts it again.
    EXPECT_EQ(WinsockSocketImpl::GetStartupCount(), startUps + 1);
  }
  // Without a keeper, how often the count reaches zero depends on timing. The test therefore only
  // requires at least one start-up and exactly as many clean-ups as start-ups.
  MakeObjectsOnFourThreads(200);
  EXPECT_EQ(WinsockSocketImpl::GetReferenceCount(), 0);
  EXPECT_GT(WinsockSocketImpl::GetStartupCount(), startUps);
  EXPECT_EQ(WinsockSocketImpl::GetStartupCount() - startUps,
            WinsockSocketImpl::GetCleanupCount() - cleanUps)
      << "every start-up is cleaned up once";
}

TEST(WinsockSocketImplTest, ConnectingToAClosedPortGivesTheConnectMessageWithTheErrorNumber) {
  // Connecting to the closed port is refused at once. The message must name the endpoint and carry
  // the system's error number after "Winsock error is:".
  const unsigned short port = LoopbackListener::ClosedPort();
  auto socket = ConnectedTo(port);
  try {
    socket->Connect();
    FAIL() << "connected to a closed port";
  } catch (const SocketException& failure) {
    EXPECT_EQ(Std(failure.GetMessage()),
              "A call to connect() has failed during a socket initialization routine during "
              "connection to 127.0.0.1:" +
                  std::to_string(port) + ". Winsock error is: 111");
  }
  // A failed Connect leaves the object unconnected.
  EXPECT_FALSE(socket->IsConnected());
}

TEST(WinsockSocketImplTest, AConnectThatIsNeverAnsweredEndsAtTheLimit) {
  // A listener that never accepts: once its queue is full the system drops
  // further connection requests unanswered.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed address leaves the port at 0, so bind picks a free one and getsockname reads it
  // back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const unsigned short port = ntohs(address.sin_port);
  std::vector<std::unique_ptr<WinsockSocketImpl>> waiting;
  std::string message;
  std::string cause;
  // Up to 16 sockets, each with a 200 ms limit, are kept alive in waiting, so connections the
  // queue took in stay occupied. The loop stops at the first failure.
  for (int i = 0; i < 16 && message.empty(); ++i) {
    waiting.push_back(ConnectedTo(port, 200));
    try {
      waiting.back()->Connect();
    } catch (const SocketException& failure) {
      message = Std(failure.GetMessage());
      if (failure.GetCause() != nullptr) cause = Std(failure.GetCause()->GetMessage());
    }
  }
  close(listener);
  EXPECT_EQ(message,
            "A call to connect() has failed during a socket initialization routine during "
            "connection to 127.0.0.1:" +
                std::to_string(port) + ". Winsock error is: 110");
  // The cause must name the configured limit, "200 ms".
  EXPECT_NE(cause.find("200 ms"), std::string::npos) << cause;
}

// The peer sends four bytes and ends. Read(10) returns what arrived before the close instead of
// waiting for ten bytes.
TEST(WinsockSocketImplTest, ReadOfTenReturnsTheFourBytesBeforeTheClose) {
  LoopbackListener peer([](PeerConnection& client) { client.Send("abcd"); });
  auto socket = ConnectedTo(peer.Port());
  EXPECT_EQ(Std(socket->Read(10)), "abcd");
  EXPECT_FALSE(socket->Receive(10).NotEmpty()) << "an orderly close reads as empty";
}

TEST(WinsockSocketImplTest, SmallReadsAndLinesComeFromOneReceiveBuffer) {
  LoopbackListener peer([](PeerConnection& client) { client.Send("220 one\r\n250 two\r\nxyz"); });
  auto socket = ConnectedTo(peer.Port());
  // The five reads are served from the single reply in order: 1, then 8 (the rest of "220
  // one\r\n"), then 9, then whatever remains until the close.
  EXPECT_EQ(Std(socket->Read(1)), "2");
  EXPECT_EQ(Std(socket->Read(8)), "20 one\r\n");
  EXPECT_EQ(Std(socket->Read(9)), "250 two\r\n");
  EXPECT_EQ(Std(socket->ReadAll()), "xyz");
}

TEST(WinsockSocketImplTest, LargeTransfersArriveWholeBothWays) {
  std::string pattern(3 * 1024 * 1024 + 17, '\0');
  // Byte i is i*7 plus i/4096, truncated to char, so each 4 KiB block differs from its neighbours
  // and a repeated or misplaced chunk would not compare equal. The 17 extra bytes make the total
  // no multiple of 4096.
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>(i * 7 + i / 4096);
  std::string received;
  {
    LoopbackListener peer([&](PeerConnection& client) {
      received = client.ReadToClose();
    });
    // The socket is declared after the peer and so is destroyed first; its close ends the peer's
    // ReadToClose before the block ends.
    auto socket = ConnectedTo(peer.Port());
    socket->Send(Bytes(pattern));
  }
  // EXPECT_TRUE with == keeps a mismatch from printing two 3 MiB strings; only the received size
  // is shown.
  EXPECT_TRUE(received == pattern) << "received " << received.size() << " bytes";

  LoopbackListener source([&](PeerConnection& client) { client.Send(pattern); });
  auto socket = ConnectedTo(source.Port());
  EXPECT_TRUE(Std(socket->ReadAll()) == pattern);
}

TEST(WinsockSocketImplTest, ASilentPeerEndsTheReadWhenTheLimitRunsOut) {
  LoopbackListener peer([](PeerConnection& client) { client.AwaitClose(); });
  // The peer never sends, so Read(1) must end at the 150 ms limit. The message must carry both the
  // endpoint and the limit.
  auto socket = ConnectedTo(peer.Port(), 150);
  try {
    socket->Read(1);
    FAIL() << "the read did not end";
  } catch (const SocketException& failure) {
    const std::string message = Std(failure.GetMessage());
    EXPECT_NE(message.find("127.0.0.1:" + std::to_string(peer.Port())), std::string::npos)
        << message;
    EXPECT_NE(message.find("150 ms"), std::string::npos) << message;
  }
}

TEST(WinsockSocketImplTest, AResetConnectionIsAFailureNotAnEmptyRead) {
  LoopbackListener peer([](PeerConnection& client) {
    client.ReadLine();
    client.Reset();
  });
  auto socket = ConnectedTo(peer.Port());
  socket->Send(Buffer("go\n"));
  EXPECT_THROW(socket->Read(1), SocketException);
}

TEST(WinsockSocketImplTest, SendingAfterThePeerClosedFailsWithoutKillingTheProcess) {
  LoopbackListener peer([](PeerConnection& client) { client.Close(); });
  auto socket = ConnectedTo(peer.Port());
  socket->Connect();
  // An empty read shows that the peer has closed before any sending starts.
  EXPECT_FALSE(socket->Read(1).NotEmpty());  // the peer has closed
  // Up to 64 pieces of 64 KiB, 4 MiB in all. Reaching the catch at all shows the broken connection
  // did not end the process.
  const Buffer piece(std::string(64 * 1024, 'x').c_str());
  try {
    // The first sends may still be taken in; a later one meets the closed peer.
    for (int i = 0; i < 64; ++i) socket->Send(piece);
    FAIL() << "every send succeeded";
  } catch (const IOException& failure) {
    EXPECT_EQ(failure.GetMessage(), "A call to send() has indicated that it has sent negative bytes.");
    EXPECT_NE(failure.GetCause(), nullptr) << "the system's error is kept as the cause";
  }
}

TEST(WinsockSocketImplTest, ClonesShareOneConnectionAndItsBuffer) {
  bool closedByPeer = false;
  {
    LoopbackListener peer([&](PeerConnection& client) {
      client.Send("abcdef");
      client.AwaitClose();
      closedByPeer = true;
    });
    auto socket = ConnectedTo(peer.Port());
    EXPECT_EQ(Std(socket->Read(2)), "ab");
    // The clone is taken after two of six bytes were read, and it must read the remaining four
    // from the same connection and receive buffer.
    std::unique_ptr<WinsockSocketImpl> clone(socket->Clone());
    EXPECT_TRUE(clone->IsConnected());
    socket.reset();  // the clone still holds the connection
    EXPECT_EQ(Std(clone->Read(4)), "cdef");
    // Only one connection was ever accepted, so the clone did not reconnect.
    EXPECT_EQ(peer.Accepted(), 1);
  }
  // closedByPeer is set only after AwaitClose returns. AwaitClose returns only once the clone's
  // destruction closed the connection.
  EXPECT_TRUE(closedByPeer) << "the last holder closed the connection";
}

TEST(WinsockSocketImplTest, ConnectionsAreNotInheritedByChildProcesses) {
  LoopbackListener peer([](PeerConnection& client) { client.AwaitClose(); });
  ExposedSocketImpl socket;
  socket.SetEndpoint(IPAddress(String("127.0.0.1")), Port(peer.Port()));
  socket.Connect();
  // In this fdinfo file the token after "flags:" holds the descriptor's open flags in octal; the
  // loop skips every token up to that label.
  std::ifstream info("/proc/self/fdinfo/" + std::to_string(socket.Descriptor()));
  std::string key;
  std::string flags;
  while (info >> key && key != "flags:") {
  }
  info >> flags;
  ASSERT_FALSE(flags.empty());
  // The flags are parsed as octal, and the bit selected by the mask must be set.
  EXPECT_NE(std::stoul(flags, nullptr, 8) & 02000000u, 0u) << "flags " << flags;
}

TEST(WinsockSocketImplTest, ResolveGivesDottedAddressesAndFailsWithTheLookupMessage) {
  WinsockSocketImpl socket;
  EXPECT_EQ(socket.Resolve(String("127.0.0.1")).ToString(), "127.0.0.1");
  // "localhost" must resolve to the same dotted text as the literal address.
  EXPECT_EQ(socket.Resolve(String("localhost")).ToString(), "127.0.0.1");
  ScopedFault fault(FAULT_NAME_RESOLUTION);
  try {
    socket.Resolve(String("mail.example"));
    FAIL() << "the planned lookup failure was not reported";
  } catch (const IOException& failure) {
    // The failure message ends with the name that was asked for.
    EXPECT_EQ(failure.GetMessage(), "Invalid DNS lookup for : mail.example");
  }
}

TEST(WinsockSocketImplTest, ReverseLookupNamesLoopbackAndQuotesIPv6TextOnFailure) {
  WinsockSocketImpl socket;
  EXPECT_TRUE(socket.ReverseLookup(String("127.0.0.1")).NotEmpty());
  // The IPv6 text, with its colons, must appear in the message exactly as given.
  for (const char* address : {"127.0.0.1", "fe80::1:2"}) {
    SCOPED_TRACE(address);
    ScopedFault fault(FAULT_NAME_RESOLUTION);
    try {
      socket.ReverseLookup(String(address));
      FAIL() << "the planned lookup failure was not reported";
    } catch (const IOException& failure) {
      EXPECT_EQ(Std(failure.GetMessage()), std::string("Invalid DNS lookup for : ") + address);
    }
  }
}

// With name lookups off every lookup fails as one without an answer does,
// and none reaches the resolver (the planned failure stays unspent).
TEST(WinsockSocketImplTest, NameLookupsOffAskNoResolver) {
  WinsockSocketImpl socket;
  const String host(platform::HostName().c_str());
  {
    ScopedFault planned(FAULT_NAME_RESOLUTION);
    {
      // Lookups stay off only within this scope; the check after it shows they are on again.
      platform::ScopedNoNameLookups off;
      EXPECT_THROW(socket.ReverseLookup(String("127.0.0.1")), IOException);
      EXPECT_THROW(socket.Resolve(String("localhost")), IOException);
      // With lookups off, GetHostInfo still names the host, using the system host name.
      EXPECT_EQ(socket.GetHostInfo().Get(0).GetName(), host);
    }
    EXPECT_TRUE(platform::NameLookupsEnabled());
    // The planned failure is still unspent, which shows that none of the three calls reached the
    // resolver.
    EXPECT_TRUE(LookupFailureStillPlanned());
  }
  // The probe itself tells a spent plan: a lookup with lookups on spends it.
  ScopedFault planned(FAULT_NAME_RESOLUTION);
  // Here lookups are on, so this call spends the plan, and the probe must report that.
  EXPECT_THROW(socket.ReverseLookup(String("127.0.0.1")), IOException);
  EXPECT_FALSE(LookupFailureStillPlanned());
}

TEST(WinsockSocketImplTest, HostInfoNamesTheHostEvenWhenItsNameDoesNotResolve) {
  WinsockSocketImpl socket;
  const String host(platform::HostName().c_str());
  ASSERT_TRUE(host.NotEmpty());
  AttributeList live = socket.GetHostInfo();
  ASSERT_EQ(live.Count(), 1);
  EXPECT_TRUE(live.Get(0).GetName().NotEmpty());

  // When the host's own name does not resolve, GetHostInfo still gives one entry: the host name
  // with an empty value.
  ScopedFault fault(FAULT_NAME_RESOLUTION);
  AttributeList info = socket.GetHostInfo();
  ASSERT_EQ(info.Count(), 1);
  EXPECT_EQ(info.Get(0).GetName(), host);
  EXPECT_EQ(info.Get(0).GetValue(), "");
}

TEST(WinsockSocketImplTest, DomainInfoKeepsTheTextAfterTheFirstDot) {
  // A socket whose host lookup gives chosen names.
  class ChosenHost : public WinsockSocketImpl {
   public:
    explicit ChosenHost(const char* name) : name_(name) {}
    // Overriding GetHostInfo makes GetDomainInfo work on the chosen name. "plain" has no dot, and
    // "trailing." has nothing after its dot, so both give an empty domain.
    AttributeList GetHostInfo() override {
      AttributeList info;
      info.Add(String(name_), String(), false);
      return info;
    }

   private:
    const char* name_;
  };
  const struct {
    const char* host;
    const char* domain;
  } cases[] = {{"mail.corp.example", "corp.example"}, {"plain", ""}, {"trailing.", ""}};
  for (const auto& sample : cases) {
    SCOPED_TRACE(sample.host);
    ChosenHost socket(sample.host);
    AttributeList domain = socket.GetDomainInfo();
    ASSERT_EQ(domain.Count(), 1);
    EXPECT_EQ(domain.Get(0).GetName(), sample.domain);
  }
}

TEST(WinsockSocketImplTest, TheRateIsTheCountDifferenceOverTheElapsedTime) {
  // A sample holds time in seconds, count and rate. For a first sample the rate is the count over
  // the up time: 1200 / 600 = 2.0. For a later one it is the count difference over the elapsed
  // seconds: (700 − 500) / (1004 − 1000) = 50.0.
  const DatagramRateSample start{1000, 0, 0.0};
  const DatagramRateSample running{1000, 500, 7.5};
  const struct {
    const char* label;
    DatagramRateSample last;
    int64_t now;
    uint32_t count;
    uint64_t upTime;
    double rate;
  } cases[] = {
      {"first sample: over the up time", start, 1003, 1200, 600, 2.0},
      {"later sample: over the seconds since the last", running, 1004, 700, 99999, 50.0},
      {"the same second keeps the previous rate", running, 1000, 900, 99999, 7.5},
      {"a clock set back keeps the previous rate", running, 990, 900, 99999, 7.5},
      {"an up time of 0 keeps the previous rate", start, 1005, 800, 0, 0.0},
      {"a count that wrapped at 32 bits", {1000, 0xFFFFFFF0u, 1.0}, 1002, 0x10, 99999, 16.0},
      {"a count that went down", running, 1001, 400, 99999, -100.0},
  };
  // More traces: the wrapped count gives 0x10 − 0xFFFFFFF0 = 32 modulo 2^32, over 2 seconds =
  // 16.0. A count that went down gives (400 − 500) / 1 = −100.0.
  for (const auto& sample : cases) {
    SCOPED_TRACE(sample.label);
    const DatagramRateSample next =
        WinsockSocketImpl::NextDatagramRate(sample.last, sample.now, sample.count, sample.upTime);
    EXPECT_DOUBLE_EQ(next.rate, sample.rate);
    // Time and count are checked only when the second differs. A clock set back (990) still takes
    // the new time and count but keeps rate 7.5.
    if (sample.now != sample.last.time) {
      EXPECT_EQ(next.time, sample.now);
      EXPECT_EQ(next.count, sample.count);
    }
  }
}

// root_ is declared before scopedRoot_, so the directory exists when host-file reads are
// redirected into it, and the redirection ends before the directory is removed.
class WinsockSocketImplProcTest : public ::testing::Test {
 protected:
  void Write(const std::string& relative, const std::string& text) {
    const std::filesystem::path path = root_.Path() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  void Link(const std::string& relative, const std::string& target) {
    const std::filesystem::path path = root_.Path() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::create_symlink(target, path);
  }

  TemporaryDirectory root_;
  // For the tests' lifetime, host paths such as /proc are read from under root_.
  platform::ScopedHostRoot scopedRoot_{root_.Path().string()};
};

// A table starts with this heading line, and the rows below it are what the parser reads.
constexpr const char* kHeading =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
    "timeout inode\n";

TEST_F(WinsockSocketImplProcTest, ListeningAndEstablishedRowsCarryTheirOwnersPaths) {
  Write("proc/net/tcp", std::string(kHeading) +
                            "   0: 0100007F:0019 00000000:0000 0A 00000000:00000000 00:00000000 "
                            "00000000  0 0 5001 1 0 100 0 0 10 0\n"
                            "   1: 0100007F:A000 0200000A:01BB 01 00000000:00000000 00:00000000 "
                            "00000000  0 0 5002 1 0 100 0 0 10 0\n");
  Write("proc/net/tcp6", std::string(kHeading) +
                             "   0: 00000000000000000000000001000000:0016 "
                             "00000000000000000000000000000000:0000 0A 00000000:00000000 "
                             "00:00000000 00000000  0 0 5003 1 0 100 0 0 10 0\n");
  // An owner is found through an fd link naming "socket:[inode]", and its path comes from the
  // process's exe link. The colon inside that path must be kept whole.
  Link("proc/42/fd/3", "socket:[5001]");
  Link("proc/42/fd/4", "socket:[5002]");
  Link("proc/42/exe", "/opt/mail:server/bin/relay");
  Link("proc/43/fd/7", "socket:[5003]");  // 43 has no readable executable

  WinsockSocketImpl socket;
  std::vector<std::string> listening;
  for (const NewString& text : socket.GetListeningPorts(true)) listening.push_back(Std(String(text)));
  // IPv4 rows come before IPv6 rows. Process 43 has no exe link, so its entry ends in an empty
  // name after the colon.
  EXPECT_EQ(listening, (std::vector<std::string>{"25:/opt/mail:server/bin/relay", "22:"}));
  std::vector<std::string> established;
  for (const NewString& text : socket.GetEstablishedConnections(true)) {
    established.push_back(Std(String(text)));
  }
  EXPECT_EQ(established, (std::vector<std::string>{"10.0.0.2:443:/opt/mail:server/bin/relay"}));

  // With argument 2, only the two listening rows come back, in the same order as above.
  const std::vector<TcpConnectionEntry> rows = socket.GetTcpConnections(2);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].localAddress, "::1");
  EXPECT_EQ(rows[1].localPort.Get(), 22);
  EXPECT_EQ(rows[1].pid, 43);
  EXPECT_EQ(rows[0].pid, 42);
  EXPECT_EQ(rows[0].processName, "/opt/mail:server/bin/relay");
  // With false, ToText gives just the port, without ":path".
  EXPECT_EQ(rows[0].ToText(LOCAL_PORT, false), "25");
}

TEST_F(WinsockSocketImplProcTest, ADualStackListenerGivesTwoRowsAndAnUnownedRowNoName) {
  Write("proc/net/tcp", std::string(kHeading) +
                            "   0: 00000000:0016 00000000:0000 0A 00000000:00000000 00:00000000 "
                            "00000000  0 0 6001 1 0 100 0 0 10 0\n");
  Write("proc/net/tcp6", std::string(kHeading) +
                             "   0: 00000000000000000000000000000000:0016 "
                             "00000000000000000000000000000000:0000 0A 00000000:00000000 "
                             "00:00000000 00000000  0 0 6002 1 0 100 0 0 10 0\n");
  // The link to /dev/null is not a socket and is skipped when matching inodes.
  Link("proc/7/fd/0", "/dev/null");
  Link("proc/7/fd/5", "socket:[6001]");
  Link("proc/7/exe", "/usr/sbin/sshd");
  WinsockSocketImpl socket;
  std::vector<std::string> texts;
  for (const NewString& text : socket.GetListeningPorts(true)) texts.push_back(Std(String(text)));
  // The same port listening on both tables gives two entries. Inode 6002 has no fd link anywhere,
  // so its owner pid stays 0 and its name stays empty.
  EXPECT_EQ(texts, (std::vector<std::string>{"22:/usr/sbin/sshd", "22:"}));
  const std::vector<TcpConnectionEntry> rows = socket.GetTcpConnections(2);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].localAddress, "0.0.0.0");
  EXPECT_EQ(rows[1].localAddress, "::");
  EXPECT_EQ(rows[1].pid, 0);
}

TEST_F(WinsockSocketImplProcTest, MalformedTablesFailWithTheTableMessage) {
  WinsockSocketImpl socket;
  // A missing tcp table is an IOException, not an empty list.
  EXPECT_THROW(socket.GetListeningPorts(false), IOException) << "no table at all";
  // This row stops after the state column.
  Write("proc/net/tcp", std::string(kHeading) + "   0: 0100007F:0019 00000000:0000 0A\n");
  try {
    socket.GetListeningPorts(false);
    FAIL() << "a truncated row passed";
  } catch (const IOException& failure) {
    EXPECT_EQ(failure.GetMessage(), "Failure to get TCP table.");
    ASSERT_NE(failure.GetCause(), nullptr);
    // The cause quotes the offending row, so its text can be found in the message.
    EXPECT_NE(Std(failure.GetCause()->GetMessage()).find("0100007F:0019"), std::string::npos);
  }
}

TEST_F(WinsockSocketImplProcTest, AnUnsupportedParameterIsRefusedForMatchingRows) {
  Write("proc/net/tcp", std::string(kHeading) +
                            "   0: 0100007F:0019 00000000:0000 0A 00000000:00000000 00:00000000 "
                            "00000000  0 0 5001 1 0 100 0 0 10 0\n");
  WinsockSocketImpl socket;
  try {
    // Value 7 is not one of the supported parameters; the call is refused with
    // NotImplementedException once a row matches.
    socket.GetPortInfo(2, static_cast<WINSOCK_TCP_STATE_PARAMETER>(7), false);
    FAIL() << "an unknown parameter passed";
  } catch (const NotImplementedException& failure) {
    EXPECT_EQ(failure.GetMessage(),
              "The TCP state parameter you requested is not supported in "
              "WinsockSocketImpl::GetPortInfo.");
  }
}

TEST_F(WinsockSocketImplProcTest, TheDatagramCountComesFromTheIpRows) {
  WinsockSocketImpl socket;
  Write("proc/net/snmp",
        "Ip: Forwarding DefaultTTL InReceives OutRequests OutDiscards\n"
        "Ip: 1 64 1000 4321 0\n"
        "Icmp: InMsgs OutRequests\nIcmp: 1 99\n");
  // OutRequests is found by name in the Ip heading row, and its value is taken from the next Ip
  // row. The Icmp row's own OutRequests (99) must not be taken.
  EXPECT_EQ(static_cast<int>(socket.GetOutgoingDatagramCount()), 4321);
  const List<NewString> rate = socket.GetOutgoingDatagramRate();
  ASSERT_EQ(rate.Count(), 1u);

  // With no Ip rows left, the count fails with IOException instead of returning 0.
  Write("proc/net/snmp", "Icmp: InMsgs OutRequests\nIcmp: 1 99\n");
  try {
    socket.GetOutgoingDatagramCount();
    FAIL() << "a count without Ip rows passed";
  } catch (const IOException& failure) {
    EXPECT_EQ(failure.GetMessage(), "Failure to get IP statistics.");
  }
}

// Four threads each call 50 times on one shared object, and each of the 200 calls must return a
// single entry.
TEST_F(WinsockSocketImplProcTest, SeveralThreadsMayAskOneObjectForTheRate) {
  Write("proc/net/snmp", "Ip: Forwarding OutRequests\nIp: 1 77\n");
  WinsockSocketImpl socket;
  std::vector<std::thread> threads;
  std::atomic<int> answers{0};
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 50; ++j) {
        if (socket.GetOutgoingDatagramRate().Count() == 1) ++answers;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(answers.load(), 200);
}

TEST(WinsockSocketImplLiveTest, AListenerOfThisProgramShowsWithItsPath) {
  LoopbackListener peer([](PeerConnection&) {});
  // The expected owner path is this test program's own executable.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  WinsockSocketImpl socket;
  bool found = false;
  for (const TcpConnectionEntry& row : socket.GetTcpConnections(2)) {
    if (row.localPort.Get() == peer.Port() && row.localAddress == "127.0.0.1") {
      found = true;
      EXPECT_EQ(Std(row.processName), self);
      EXPECT_EQ(Std(row.ToText(LOCAL_PORT, true)), std::to_string(peer.Port()) + ":" + self);
    }
  }
  EXPECT_TRUE(found) << "port " << peer.Port() << " is not in the table";
}

}  // namespace
}  // namespace kw
