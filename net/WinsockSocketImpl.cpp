/*
 * Implements SocketImpl over the platform's IPv4 stream sockets, together with host queries: name
 * lookups, the TCP table and the outgoing datagram rate. A process-wide count of live objects,
 * kept under a lock that is never destroyed, decides when the socket library is started. Connect
 * creates the descriptor, wraps it with MakeConnection, runs OnConnected, and only then stores the
 * shared Connection. Send and Receive go through the virtual SendSome and ReceiveSome, so a
 * subclass can layer a protocol over the same descriptor and buffer. The rate sample is the only
 * state guarded by a mutex.
 */
#include "net/WinsockSocketImpl.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>

#include "concurrency/CriticalSection.h"
#include "foundation/Double.h"
#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "foundation/Time.h"
#include "platform/HostInfo.h"
#include "platform/NetworkSocket.h"
#include "platform/TcpTable.h"

namespace kw {

namespace {

// Pieces of a send: large enough to keep the connection busy, small enough
// that a slow peer is waited for piece by piece under the time limit.
constexpr size_t kSendPiece = 64 * 1024;
// The most of the host name that is read.
constexpr int kHostNameLimit = 5120;

// The start-up count and its lock, alive as long as the process: a lock made
// and destroyed with the objects could be entered after its destruction.
CriticalSection& StartUpLock() {
  // Allocated once and never deleted, so the lock outlives every static object that might still
  // construct or destroy a socket.
  static auto* const cs = new CriticalSection;
  return *cs;
}
// Live objects; the library is started when this goes from 0 to 1.
int referenceCount = 0;
unsigned startUps = 0;
unsigned cleanUps = 0;

// Holds the start-up lock for the scope, so the counters are never read or changed without it.
class StartUpGuard {
 public:
  StartUpGuard() { StartUpLock().Enter(); }
  ~StartUpGuard() { StartUpLock().Leave(); }
  StartUpGuard(const StartUpGuard&) = delete;
  StartUpGuard& operator=(const StartUpGuard&) = delete;
};

// Converts between std::string and String by byte count, so embedded zero bytes are kept.
String Text(const std::string& text) {
  return String(text.data(), static_cast<unsigned>(text.size()));
}

String Decimal(long long number) { return Text(std::to_string(number)); }

std::string Std(const String& text) { return std::string(text.Data(), text.Length()); }

String ErrorSuffix(int error) { return String(". Winsock error is: ") + Decimal(error); }

}  // namespace

String TcpConnectionEntry::ToText(WINSOCK_TCP_STATE_PARAMETER parameter,
                                  bool withProcessName) const {
  TextBuilder text(64);
  if (parameter == LOCAL_PORT) {
    text.AddNumber(localPort.Get());
  } else if (parameter == REMOTE_ENDPOINT) {
    text.Add(remoteAddress).Add(':').AddNumber(remotePort.Get());
  } else {
    throw NotImplementedException(
        "The TCP state parameter you requested is not supported in "
        "WinsockSocketImpl::GetPortInfo.");
  }
  if (withProcessName) text.Add(':').Add(processName);
  return text.ToString();
}

WinsockSocketImpl::Connection::~Connection() { platform::ShutdownAndClose(descriptor_); }

// The first rate sample starts at construction time with count 0, so the first computed rate runs
// from system start (see NextDatagramRate).
WinsockSocketImpl::WinsockSocketImpl() {
  StartUp();
  rateSample_.time = Time().GetSeconds();
}

WinsockSocketImpl::WinsockSocketImpl(const WinsockSocketImpl& other)
    : SocketImpl(other), connection_(other.connection_) {
  StartUp();
  // Another thread may be updating the source's sample in GetOutgoingDatagramRate, so it is copied
  // under the source's lock.
  std::lock_guard<std::mutex> guard(other.rateLock_);
  rateSample_ = other.rateSample_;
}

WinsockSocketImpl::~WinsockSocketImpl() {
  // Drops only this object's share; the descriptor closes when the last clone lets go.
  Close();
  CleanUp();
}

void WinsockSocketImpl::StartUp() {
  StartUpGuard guard;
  // A failed start leaves the count unchanged, so the next object tries again.
  if (referenceCount == 0) {
    if (platform::StartSocketLibrary() != 0) {
      throw NotInitializedException("Unable to Allocate a usable Winsock Library.");
    }
    ++startUps;
  }
  ++referenceCount;
}

void WinsockSocketImpl::CleanUp() {
  StartUpGuard guard;
  // After reaching 0, a later StartUp starts the library again and counts another start-up.
  if (--referenceCount == 0) ++cleanUps;
}

int WinsockSocketImpl::GetReferenceCount() {
  StartUpGuard guard;
  return referenceCount;
}

unsigned WinsockSocketImpl::GetStartupCount() {
  StartUpGuard guard;
  return startUps;
}

unsigned WinsockSocketImpl::GetCleanupCount() {
  StartUpGuard guard;
  return cleanUps;
}

String WinsockSocketImpl::EndpointText() const {
  return GetAddress().ToString() + ":" + GetPort().ToString();
}

String WinsockSocketImpl::TimeoutText(const char* waitingFor) const {
  return String("Timed out after ") + Decimal(GetTimeout()) + " ms waiting " + waitingFor + " " +
         EndpointText() + ".";
}

void WinsockSocketImpl::Connect() {
  // A clone whose source is already connected connects no second time.
  if (IsConnected()) return;
  int descriptor;
  if (int error = platform::CreateStreamSocket(&descriptor); error != 0) {
    throw SocketException(String("Unable to create socket to ") + EndpointText() +
                          ErrorSuffix(error));
  }
  const int error = platform::ConnectStreamSocket(descriptor, GetAddress().GetOctets().Data(),
                                                  GetPort().Get(), GetTimeout());
  if (error != 0) {
    // The descriptor is closed before throwing, because no Connection owns it yet.
    platform::ShutdownAndClose(descriptor);
    SocketException failure(
        String("A call to connect() has failed during a socket initialization routine during "
               "connection to ") +
        EndpointText() + ErrorSuffix(error));
    if (error == ETIMEDOUT) failure += SocketException(TimeoutText("to connect to"));
    throw failure;
  }
  // OnConnected runs before connection_ is set: if a handshake throws, the Connection is
  // destroyed, its descriptor is closed, and IsConnected stays false.
  std::shared_ptr<Connection> made = MakeConnection(descriptor);
  OnConnected(*made);
  connection_ = std::move(made);
}

std::shared_ptr<WinsockSocketImpl::Connection> WinsockSocketImpl::MakeConnection(int descriptor) {
  return std::make_shared<Connection>(descriptor);
}

void WinsockSocketImpl::OnConnected(Connection&) {}

void WinsockSocketImpl::Close() { connection_.reset(); }

size_t WinsockSocketImpl::SendSome(Connection& connection, const unsigned char* bytes,
                                   size_t count) {
  size_t sent = 0;
  const int error = platform::SendSome(connection.Descriptor(), bytes, count, GetTimeout(), &sent);
  // A send that runs past GetTimeout throws with the endpoint and the limit in the message.
  if (error == ETIMEDOUT) throw SocketException(TimeoutText("to send to"));
  if (error != 0) {
    IOException failure("A call to send() has indicated that it has sent negative bytes.");
    failure += SocketException(String("Sending to ") + EndpointText() + " failed" +
                               ErrorSuffix(error));
    throw failure;
  }
  return sent;
}

size_t WinsockSocketImpl::ReceiveSome(Connection& connection, unsigned char* bytes,
                                      size_t count) {
  size_t received = 0;
  const int error =
      platform::ReceiveSome(connection.Descriptor(), bytes, count, GetTimeout(), &received);
  if (error == ETIMEDOUT) throw SocketException(TimeoutText("to receive from"));
  if (error != 0) {
    throw SocketException(String("A call to recv() has failed during a read from ") +
                          EndpointText() + ErrorSuffix(error));
  }
  return received;
}

void WinsockSocketImpl::Send(const Buffer& data) {
  EnsureConnected();
  const unsigned char* next = data.Data();
  size_t left = data.Length();
  // Sends in pieces of at most 64 KiB and continues after partial sends: 150000 bytes take at
  // least three calls (65536, 65536, 18928).
  while (left > 0) {
    const size_t sent = SendSome(*connection_, next, std::min(left, kSendPiece));
    next += sent;
    left -= sent;
  }
}

Buffer WinsockSocketImpl::Receive(unsigned count) {
  // Does not connect; it yields an empty buffer instead.
  if (count == 0 || !IsConnected()) return Buffer();
  Connection& connection = *connection_;
  // Calls the system only when the buffered bytes are used up. For example, with 100 bytes
  // buffered, Receive(30) returns 30 and Receive(200) then returns the other 70 with no system
  // call.
  if (connection.start_ == connection.end_) {
    // The buffer is allocated once per connection and is shared by every clone, which therefore
    // reads from one stream.
    if (!connection.buffer_) {
      connection.buffer_.reset(new (std::nothrow) unsigned char[Connection::kBufferSize]);
      if (!connection.buffer_) throw MemoryException("Memory Allocation Error in WinsockSocketImpl.");
    }
    connection.start_ = 0;
    connection.end_ = ReceiveSome(connection, connection.buffer_.get(), Connection::kBufferSize);
    // An empty buffer means the peer has closed.
    if (connection.end_ == 0) return Buffer();
  }
  const size_t taken = std::min<size_t>(count, connection.end_ - connection.start_);
  Buffer piece(connection.buffer_.get() + connection.start_, static_cast<unsigned>(taken));
  connection.start_ += taken;
  return piece;
}

String WinsockSocketImpl::GetHostName() {
  String name = platform::HostName();
  // Cuts the name to at most 5120 characters.
  if (name.Length() > kHostNameLimit) name = name.SubString(0, kHostNameLimit);
  return name;
}

IPAddress WinsockSocketImpl::Resolve(const String& host) {
  std::string dotted;
  // The platform gives the IPv4 address as dotted text, which IPAddress parses.
  if (platform::ResolveIPv4(Std(host), &dotted) != 0) {
    throw IOException(String("Invalid DNS lookup for : ") + host);
  }
  return IPAddress(Text(dotted));
}

String WinsockSocketImpl::ReverseLookup(const String& address) {
  std::string name;
  if (platform::ReverseLookupAddress(Std(address), &name) != 0) {
    throw IOException(String("Invalid DNS lookup for : ") + address);
  }
  return Text(name);
}

AttributeList WinsockSocketImpl::GetHostInfo() {
  const String host = GetHostName();
  std::string canonical;
  // A machine whose own name does not resolve (common in containers) is
  // still named, so that alert mail says which host it is.
  if (platform::CanonicalName(Std(host), &canonical) != 0) canonical = Std(host);
  AttributeList info;
  // The result holds one attribute whose name is the canonical host name and whose value is empty.
  info.Add(Text(canonical), String(), false);
  return info;
}

AttributeList WinsockSocketImpl::GetDomainInfo() {
  const AttributeList host = GetHostInfo();
  AttributeList domain;
  for (int i = 0; i < host.Count(); ++i) {
    const String& name = host.Get(i).GetName();
    // Takes everything after the first dot: "h.a.b" gives "a.b"; a name without a dot adds an
    // empty name.
    const String after = name.Contains('.') ? name.SubString(name.Find('.', 0) + 1, name.Length())
                                            : String();
    domain.Add(after, String(), false);
  }
  return domain;
}

std::vector<TcpConnectionEntry> WinsockSocketImpl::GetTcpConnections(int state) {
  std::vector<platform::TcpTableRow> rows;
  std::string badLine;
  if (int error = platform::ReadTcpTable(&rows, &badLine); error != 0) {
    IOException failure("Failure to get TCP table.");
    // EINVAL reports a table row that could not be read, and the row is quoted in the message;
    // other errors give only the errno.
    if (error == EINVAL) {
      // Quoted cut short: the text comes from outside.
      failure += IOException(String("Malformed row: ") + Text(badLine.substr(0, 200)));
    } else {
      failure += IOException(String("The TCP table could not be read; errno ") + Decimal(error));
    }
    throw failure;
  }
  std::vector<TcpConnectionEntry> entries;
  for (const platform::TcpTableRow& row : rows) {
    // Keeps rows in the state asked for, in the order ReadTcpTable returns them.
    if (row.state != state) continue;
    entries.push_back({Text(row.localAddress), Port(row.localPort), Text(row.remoteAddress),
                       Port(row.remotePort), row.state, row.pid, Text(row.processName)});
  }
  return entries;
}

List<NewString> WinsockSocketImpl::GetPortInfo(int state, WINSOCK_TCP_STATE_PARAMETER parameter,
                                               bool withProcessNames) {
  List<NewString> texts;
  for (const TcpConnectionEntry& entry : GetTcpConnections(state)) {
    texts.Append(NewString(entry.ToText(parameter, withProcessNames)));
  }
  return texts;
}

List<NewString> WinsockSocketImpl::GetListeningPorts(bool withProcessNames) {
  // The table's listening state yields the local ports; the established state below yields the
  // remote endpoints.
  return GetPortInfo(platform::TCP_TABLE_STATE_LISTEN, LOCAL_PORT, withProcessNames);
}

List<NewString> WinsockSocketImpl::GetEstablishedConnections(bool withProcessNames) {
  return GetPortInfo(platform::TCP_TABLE_STATE_ESTABLISHED, REMOTE_ENDPOINT, withProcessNames);
}

Integer WinsockSocketImpl::GetOutgoingDatagramCount() {
  uint64_t count;
  // Only the lower 32 bits are kept, and they are passed as an int with the same bits, so
  // GetOutgoingDatagramRate gets the same uint32_t back.
  if (platform::ReadOutRequests(&count) != 0) throw IOException("Failure to get IP statistics.");
  // The statistics record holds 32 bits; the rate takes differences of them.
  return Integer(static_cast<int>(static_cast<uint32_t>(count)));
}

DatagramRateSample WinsockSocketImpl::NextDatagramRate(const DatagramRateSample& last,
                                                       int64_t now, uint32_t count,
                                                       uint64_t upTimeSeconds) {
  // Two samples in the same second would divide by zero; the earlier sample is kept instead.
  if (now == last.time) return last;
  // A last count of 0 marks the first sample, so the rate is averaged over the system's up time.
  // For example, count 5000 after 3600 s of up time gives about 1.39 per second.
  const int64_t elapsed =
      last.count == 0 ? static_cast<int64_t>(upTimeSeconds) : now - last.time;
  // A clock set back, or an up time of 0, gives no rate: keep the last one.
  if (elapsed <= 0) return {now, count, last.rate};
  // Unsigned subtraction survives the counter wrapping: a last count of 4294967291 and a count of
  // 5 give 10. For example, 1000 then 1500 ten seconds later gives 50 per second.
  const int32_t difference = static_cast<int32_t>(count - last.count);
  return {now, count, static_cast<double>(difference) / static_cast<double>(elapsed)};
}

List<NewString> WinsockSocketImpl::GetOutgoingDatagramRate() {
  std::lock_guard<std::mutex> guard(rateLock_);
  const int64_t now = Time().GetSeconds();
  // Repeats NextDatagramRate's same-second test so that calls within one second skip reading the
  // statistics.
  if (now != rateSample_.time) {
    const uint32_t count = static_cast<uint32_t>(static_cast<int>(GetOutgoingDatagramCount()));
    rateSample_ =
        NextDatagramRate(rateSample_, now, count, platform::UpTimeMilliseconds() / 1000);
  }
  // The rate is returned as text in a list with one item.
  return List<NewString>(NewString(Double(rateSample_.rate).ToString()));
}

}  // namespace kw
