#pragma once

// The socket implementation over the system's TCP/IPv4 sockets, and the
// host's network facts: name lookups, the TCP table with owning processes,
// and the rate of outgoing IP datagrams.
//
//   WinsockSocketImpl socket;
//   socket.SetEndpoint(IPAddress(String("127.0.0.1")), Port(25));
//   Buffer greeting = socket.Read(64);         // connects on first use
//   List<NewString> ports = socket.GetListeningPorts(true);   // "22:/usr/sbin/sshd"
//
// The connection: every wait (connect, send, receive) lasts at most
// GetTimeout() ms. Received bytes go through a buffer of up to 64 KiB, so
// small reads cost no system call each. A clone shares the connection of its
// source (descriptor, buffer, and whatever a subclass keeps with them); the
// last holder closes it.
//
// One object is used by one thread at a time, except GetOutgoingDatagramRate,
// which several threads may call on one object.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/Integer.h"
#include "foundation/List.h"
#include "foundation/NewString.h"
#include "net/SocketImpl.h"

namespace kw {

// What each row of the TCP table yields as text.
enum WINSOCK_TCP_STATE_PARAMETER {
  LOCAL_PORT = 0,       // the local port
  REMOTE_ENDPOINT = 1,  // remote address ":" remote port
};

// One row of the TCP table, its fields apart: an IPv6 address or a process
// path may hold ":" itself.
struct TcpConnectionEntry {
  String localAddress;
  Port localPort;
  String remoteAddress;
  Port remotePort;
  int state = 0;  // 2 listening, 5 established (the table's numbering)
  int pid = 0;    // 0 when the owner was not found
  String processName;  // the owner's executable path; empty when unreadable

  // The text GetPortInfo yields for this row.
  String ToText(WINSOCK_TCP_STATE_PARAMETER parameter, bool withProcessName) const;
};

// A sample of the outgoing datagram count and the rate computed from it.
struct DatagramRateSample {
  int64_t time = 0;     // seconds since 1970
  uint32_t count = 0;   // the count at that time
  double rate = 0.0;    // datagrams per second
};

class WinsockSocketImpl : public SocketImpl {
 public:
  // Starts the socket library for the first live object; its failure throws
  // NotInitializedException.
  WinsockSocketImpl();
  // Shares other's connection.
  WinsockSocketImpl(const WinsockSocketImpl& other);
  WinsockSocketImpl& operator=(const WinsockSocketImpl& other) = delete;
  ~WinsockSocketImpl() override;

  WinsockSocketImpl* Clone() const override { return new WinsockSocketImpl(*this); }
  AttributeList GetDomainInfo() override;
  AttributeList GetHostInfo() override;
  String GetHostName() override;
  IPAddress Resolve(const String& host) override;
  Buffer Receive(unsigned count) override;
  void Send(const Buffer& data) override;
  bool IsConnected() const override { return connection_ != nullptr; }
  void Connect() override;

  // The name registered for an IPv4 or IPv6 address text.
  String ReverseLookup(const String& address);
  List<NewString> GetListeningPorts(bool withProcessNames);
  List<NewString> GetEstablishedConnections(bool withProcessNames);
  // The texts of the table's rows in state (2 listening, 5 established).
  List<NewString> GetPortInfo(int state, WINSOCK_TCP_STATE_PARAMETER parameter,
                              bool withProcessNames);
  // The table's rows in state, sorted: IPv4 first, then local address and
  // port, then remote address and port.
  std::vector<TcpConnectionEntry> GetTcpConnections(int state);
  Integer GetOutgoingDatagramCount();
  // One item: datagrams per second since the previous sample.
  List<NewString> GetOutgoingDatagramRate();

  // The next rate sample at time now (seconds) with count datagrams, from
  // last and the system's up time: last itself within last's second; an
  // elapsed time that is not positive keeps the last rate.
  static DatagramRateSample NextDatagramRate(const DatagramRateSample& last, int64_t now,
                                             uint32_t count, uint64_t upTimeSeconds);

  // The start-up count: live objects, and how often the library was started
  // and cleaned up in this process.
  static int GetReferenceCount();
  static unsigned GetStartupCount();
  static unsigned GetCleanupCount();

 protected:
  // An open connection; clones share one. A subclass that layers a protocol
  // over the descriptor derives from it and keeps its state here.
  class Connection {
   public:
    explicit Connection(int descriptor) : descriptor_(descriptor) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // Shuts the descriptor down and closes it.
    virtual ~Connection();
    int Descriptor() const { return descriptor_; }

   private:
    friend class WinsockSocketImpl;
    static constexpr size_t kBufferSize = 64 * 1024;
    int descriptor_;
    std::unique_ptr<unsigned char[]> buffer_;
    size_t start_ = 0;
    size_t end_ = 0;
  };

  // Makes the connection object for a connected descriptor.
  virtual std::shared_ptr<Connection> MakeConnection(int descriptor);
  // Runs once the TCP connection stands (a subclass's handshake).
  virtual void OnConnected(Connection& connection);
  // One send of at most count bytes; what was sent. Throws on failure.
  virtual size_t SendSome(Connection& connection, const unsigned char* bytes, size_t count);
  // One receive of at most count bytes; 0 once the peer has closed. Throws
  // on failure.
  virtual size_t ReceiveSome(Connection& connection, unsigned char* bytes, size_t count);

  Connection* GetConnection() const { return connection_.get(); }
  // "address:port" of the endpoint, for messages.
  String EndpointText() const;
  // The message of a wait that ran out: names the endpoint and the limit.
  String TimeoutText(const char* waitingFor) const;

 private:
  static void StartUp();
  static void CleanUp();
  void Close();

  std::shared_ptr<Connection> connection_;
  mutable std::mutex rateLock_;
  DatagramRateSample rateSample_;
};

}  // namespace kw
