// Scans of 127.0.0.1 only: the test service's GET /, closed, silent and
// filtered ports, and a peer that answers garbage.

#include "monitoring/Scanner.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "foundation/Exception.h"
#include "monitoring/ScanTest.h"
#include "tests/testing/LoopbackListener.h"
#include "tests/testing/ServicePeer.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

constexpr int kLoopbackBase = 0x7f000000;  // 127.0.0.0

// Re-exports the protected cursor members so the range tests can step through addresses without
// probing anything.
class OpenScanner : public Scanner {
 public:
  using Scanner::Scanner;
  using Scanner::GetCurrent;
  using Scanner::Next;
  using Scanner::RangeSize;
  using Scanner::Rewind;
};

// A listening socket on 127.0.0.1 that never accepts; with fill, its queue
// is filled first so that the kernel drops further connection requests.
class Listener {
 public:
  // Port 0 in the zero-initialised address lets the kernel choose a free port, which getsockname
  // reads back. Nothing calls accept, so a connection that reaches the queue completes but its
  // request is never read.
  explicit Listener(bool fill) {
    descriptor_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    listen(descriptor_, 0);
    socklen_t length = sizeof(address);
    getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (!fill) return;
    // Backlog 0 still queues one connection: fill the queue.
    for (int i = 0; i < 2; ++i) {
      // Non-blocking, so a connect the full queue cannot take returns at once instead of holding
      // up the constructor.
      const int client = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address));
      fillers_[i] = client;
    }
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  ~Listener() {
    for (int filler : fillers_) {
      if (filler >= 0) close(filler);
    }
    close(descriptor_);
  }
  unsigned short Port() const { return port_; }

 private:
  int descriptor_ = -1;
  int fillers_[2] = {-1, -1};
  unsigned short port_ = 0;
};

// A port nobody listens on: bound, then closed.
unsigned short ClosedPort() {
  // The socket closes when gone leaves scope, so the returned port had a listener a moment ago and
  // has none now.
  Listener gone(false);
  return gone.Port();
}

// Scans exactly one address with a fresh scanner and returns its result value, Passed or Failed.
// On a wrong result count it returns an empty string, so no missing entry is read.
std::string ScanOne(unsigned short port, uint32_t timeout = 400) {
  OpenScanner scanner(kLoopbackBase, kLoopbackBase + 1);
  scanner.SetPort(port);
  scanner.SetTimeout(timeout);
  scanner.Scan();
  const AttributeList& results = scanner.GetResults();
  EXPECT_EQ(results.Count(), 1);
  if (results.Count() != 1) return "";
  EXPECT_EQ(StdText(results.Get(0).GetName()), "http://127.0.0.1:" + std::to_string(port) + "/");
  return StdText(results.Get(0).GetValue());
}

TEST(ScannerTest, OnlyA200Passes) {
  ServicePeer service;
  struct Case {
    const char* status;
    const char* result;
  };
  for (const Case& c : {Case{"200", "Passed"}, Case{"404", "Failed"}, Case{"302", "Failed"}}) {
    service.Set("status", c.status);
    EXPECT_EQ(ScanOne(service.Port()), c.result) << c.status;
  }
  // The redirect was not followed.
  const std::vector<std::string> routes = service.Routes();
  // One request per scan: following the 302 would have added a fourth.
  EXPECT_EQ(routes.size(), 3u);
}

// Five ways to fail: refused, connected but never answered, never connected, answered with
// non-HTTP, and headers that never end. Each must still give Failed.
TEST(ScannerTest, UnreachableOrGarbledHostsFailWithinTheLimit) {
  ServicePeer service;
  Listener silent(false);
  Listener filtered(true);
  LoopbackListener garbage([](PeerConnection& client) {
    client.ReadLine();
    client.Send("SSH-2.0-not http\r\n\r\n");
  });
  LoopbackListener endless([](PeerConnection& client) {
    client.ReadLine();
    // The header block is never closed by a blank line, so only the scanner's timeout ends the
    // read.
    client.Send("HTTP/1.1 200 OK\r\nX: ");
  });
  for (unsigned short port : {ClosedPort(), silent.Port(), filtered.Port(), garbage.Port(),
                              endless.Port()}) {
    EXPECT_EQ(ScanOne(port), "Failed") << port;
  }
  // A failed host does not end the sweep.
  service.Set("status", "200");
  EXPECT_EQ(ScanOne(service.Port()), "Passed");
}

TEST(ScannerTest, ScanTestRecordsTheStatusOrTheFailureText) {
  ScanTest test(String(("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/").c_str()),
                String("200"));
  test.SetTimeout(400);
  test.Run();
  EXPECT_FALSE(test.Passed());
  EXPECT_TRUE(test.GetReceived().NotEmpty());
  try {
    test.Serialize();
    ADD_FAILURE();
  } catch (const NotImplementedException& e) {
    EXPECT_EQ(StdText(e.GetMessage()), "Serializing ScanTests is not supported.");
  }
  try {
    test.Deserialize(SerializedObject());
    ADD_FAILURE();
  } catch (const NotImplementedException& e) {
    EXPECT_EQ(StdText(e.GetMessage()), "Deserializing ScanTests is not supported.");
  }
}

// Addresses pass through a signed int, so 0x80000000 and above turn negative. RangeSize still
// counts end minus start as unsigned values, giving 0 when end is not past start. Example:
// 0x80000005 - 0x7ffffffb = 10.
TEST(ScannerTest, RangesCountAsUnsignedAddresses) {
  struct Case {
    uint32_t start;
    uint32_t end;
    int size;
  };
  const Case cases[] = {
      {0x7f000001, 0x7f000001, 0},
      {0x7f000005, 0x7f000001, 0},
      {0x7ffffffb, 0x80000005, 10},  // across 128.0.0.0
      {0xfffffff0, 0xffffffff, 15},
  };
  for (const Case& c : cases) {
    OpenScanner scanner(Integer(static_cast<int>(c.start)), Integer(static_cast<int>(c.end)));
    EXPECT_EQ(static_cast<int>(scanner.RangeSize()), c.size) << std::hex << c.start;
  }
  OpenScanner across(Integer(static_cast<int>(0x7ffffffe)), Integer(static_cast<int>(0x80000001)));
  // Rewind sets the cursor to the start, 0x7ffffffe. Each Next advances one and returns the new
  // address, so the fourth call finds the end and throws.
  across.Rewind();
  for (uint32_t expected : {0x7fffffffu, 0x80000000u, 0x80000001u}) {
    EXPECT_EQ(static_cast<uint32_t>(static_cast<int>(across.Next())), expected);
  }
  EXPECT_THROW(across.Next(), IndexOutOfBoundsException);
  EXPECT_EQ(static_cast<uint32_t>(static_cast<int>(across.GetCurrent())), 0x80000001u);
}

TEST(ScannerTest, NextStopsAtTheEndAndLeavesCurrentThere) {
  // A new scanner's cursor already sits at the start, 0, without Rewind.
  OpenScanner scanner(Integer(0), Integer(2));
  EXPECT_EQ(static_cast<int>(scanner.Next()), 1);
  EXPECT_EQ(static_cast<int>(scanner.Next()), 2);
  try {
    scanner.Next();
    FAIL();
  } catch (const IndexOutOfBoundsException& e) {
    EXPECT_EQ(StdText(e.GetMessage()), "Already at end of range.");
  }
  EXPECT_EQ(static_cast<int>(scanner.GetCurrent()), 2);
}

TEST(ScannerTest, AnEmptyRangeProbesNothingAndTheTextFormIsRefused) {
  // Start equals end, so Scan adds no result, where a probe of the closed port would have added a
  // Failed one.
  OpenScanner scanner(kLoopbackBase + 1, kLoopbackBase + 1);
  scanner.SetPort(ClosedPort());
  scanner.Scan();
  EXPECT_EQ(scanner.GetResults().Count(), 0);
  try {
    scanner.ToString();
    FAIL();
  } catch (const NotImplementedException& e) {
    EXPECT_EQ(StdText(e.GetMessage()), "Can't serialize scanners");
  }
  Scanner copy;
  copy = scanner;
  EXPECT_EQ(copy.GetResults().Count(), 0);
}

}  // namespace
}  // namespace kw
