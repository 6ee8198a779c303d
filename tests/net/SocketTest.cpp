#include "net/Socket.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/Exception.h"
#include "net/WinsockSocketImpl.h"
#include "platform/FaultInjection.h"
#include "tests/testing/LoopbackListener.h"

namespace kw {
namespace {

using namespace kw::test;

// Copies the buffer's bytes as they are, for exact comparison.
std::string Std(const Buffer& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Length());
}

URL Location(const std::string& text) { return URL(String(text.c_str())); }

// Append and Reset always throw NotImplementedException, and the exact messages are checked.
TEST(SocketTest, AppendAndResetAreRefusedWithTheirMessages) {
  Socket socket;
  try {
    socket.Append(Buffer("x"));
    FAIL() << "Append passed";
  } catch (const NotImplementedException& failure) {
    EXPECT_EQ(failure.GetMessage(), "Socket::Append() not yet implemented.");
  }
  try {
    socket.Reset();
    FAIL() << "Reset passed";
  } catch (const NotImplementedException& failure) {
    EXPECT_EQ(failure.GetMessage(), "Socket::Reset() has not been implemented.");
  }
}

TEST(SocketTest, TheDefaultEndpointIsLoopbackPortZero) {
  Socket socket;
  EXPECT_EQ(socket.GetAddress().ToString(), "127.0.0.1");
  EXPECT_EQ(socket.GetPort().Get(), 0);
}

// The port comes from the URL, or else from the scheme's default: http gives 80, while smtp
// without a port stays 0.
TEST(SocketTest, AURLGivesItsPortAndItsResolvedHost) {
  const struct {
    const char* url;
    const char* address;
    unsigned short port;
  } cases[] = {
      {"smtp://127.0.0.1:2525", "127.0.0.1", 2525},
      {"smtp://localhost", "127.0.0.1", 0},
      {"http://localhost/a/b", "127.0.0.1", 80},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(sample.url);
    Socket socket(Location(sample.url));
    EXPECT_EQ(socket.GetAddress().ToString(), sample.address);
    EXPECT_EQ(socket.GetPort().Get(), sample.port);
  }
}

TEST(SocketTest, AHostThatDoesNotResolveFailsTheConstruction) {
  // ScopedFault makes name resolution fail for its scope, so a failed lookup is tested without a
  // network; the IOException message names the host.
  ScopedFault fault(FAULT_NAME_RESOLUTION);
  try {
    Socket socket(Location("smtp://mail.example:25"));
    FAIL() << "the lookup failure was not reported";
  } catch (const IOException& failure) {
    EXPECT_EQ(failure.GetMessage(), "Invalid DNS lookup for : mail.example");
  }
}

TEST(SocketTest, ReadsAndWritesGoThroughTheConnection) {
  std::string received;
  LoopbackListener peer([&](PeerConnection& client) {
    received = client.ReadLine();
    client.Send("250 fine\r\nrest");
  });
  Socket socket;
  socket.SetEndpoint(IPAddress(String("127.0.0.1")), Port(peer.Port()));
  socket.SetTimeout(10000);
  socket.Put(Buffer("HELO me\r\n"));
  // ReadUntil returns up to and including the delimiter and leaves the rest, which ReadAll then
  // returns as "rest".
  EXPECT_EQ(Std(socket.ReadUntil(Buffer("\r\n"))), "250 fine\r\n");
  EXPECT_EQ(Std(socket.ReadAll()), "rest");
  EXPECT_EQ(received, "HELO me\r\n");
}

TEST(SocketTest, ACopyKeepsTheEndpointAndSharesTheConnection) {
  LoopbackListener peer([](PeerConnection& client) { client.Send("abcdef"); });
  Socket socket;
  socket.SetEndpoint(IPAddress(String("127.0.0.1")), Port(peer.Port()));
  socket.SetTimeout(2500);
  // Three bytes are consumed on the original, and the copy's Read continues with the next three,
  // so both use the same connection instead of opening a new one.
  EXPECT_EQ(Std(socket.Read(3)), "abc");
  Socket copy(socket);
  EXPECT_EQ(copy.GetPort().Get(), peer.Port());
  EXPECT_EQ(copy.GetTimeout(), 2500u);
  EXPECT_EQ(Std(copy.Read(3)), "def");
  Socket assigned;
  assigned = copy;
  EXPECT_EQ(assigned.GetAddress().ToString(), "127.0.0.1");
  EXPECT_EQ(assigned.GetPort().Get(), peer.Port());
  std::unique_ptr<Socket> cloned(socket.Clone());
  EXPECT_EQ(cloned->GetPort().Get(), peer.Port());
  // Only one connection reached the peer, despite the copy, the assignment and Clone.
  EXPECT_EQ(peer.Accepted(), 1);
}

TEST(SocketTest, PortsConvertFromNetworkOrder) {
  EXPECT_EQ(Port(80).Get(), 80);
  // The flag true marks the argument as already in network order, so 8080 converted there and back
  // is still 8080.
  EXPECT_EQ(Port(Port(8080).ToNetworkOrder(), true).Get(), 8080);
  EXPECT_EQ(Port(65535).ToString(), "65535");
}

}  // namespace
}  // namespace kw
