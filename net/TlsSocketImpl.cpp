/*
 * Adds TLS to the Winsock connection. MakeConnection makes every connection a TlsConnection, and
 * OnConnected opens a platform TLS session on the connected descriptor. SendSome and ReceiveSome
 * go through that session, with GetTimeout() as the wait for each call. Failures become
 * SocketException: a timeout gets the timeout text, and other failures name the server, port,
 * endpoint and reason.
 */
#include "net/TlsSocketImpl.h"

#include <cerrno>
#include <string>

#include "foundation/Exception.h"
#include "net/NetworkSettings.h"
#include "platform/TlsSession.h"

namespace kw {
namespace {

std::string StdText(const String& text) {
  // An empty String yields an empty std::string without reading its data.
  return text.Length() == 0 ? std::string() : std::string(text.Data(), text.Length());
}

}  // namespace

// A connection with its TLS session, ended before the descriptor closes.
class TlsSocketImpl::TlsConnection : public Connection {
 public:
  using Connection::Connection;
  // The destructor body runs before the base Connection destructor, so the session ends first.
  ~TlsConnection() override { session.reset(); }
  std::unique_ptr<platform::TlsSession> session;
};

TlsSocketImpl::TlsConnection& TlsSocketImpl::Tls(Connection& connection) {
  // The cast holds only because MakeConnection creates every connection of this class as a
  // TlsConnection.
  return static_cast<TlsConnection&>(connection);
}

std::shared_ptr<WinsockSocketImpl::Connection> TlsSocketImpl::MakeConnection(int descriptor) {
  return std::make_shared<TlsConnection>(descriptor);
}

void TlsSocketImpl::Fail(int error, const std::string& reason, const char* waitingFor) const {
  if (error == ETIMEDOUT) throw SocketException(TimeoutText(waitingFor));
  throw SocketException(String("TLS with ") + serverName_ + String(":") + GetPort().ToString() +
                        String(" (") + EndpointText() + String(") failed: ") +
                        String(reason.c_str()));
}

void TlsSocketImpl::OnConnected(Connection& connection) {
  std::string failure;
  Tls(connection).session =
      platform::TlsSession::Open(connection.Descriptor(), StdText(serverName_),
                                 StdText(NetworkSettings::GetExtraCAFile()), GetTimeout(), &failure);
  if (!Tls(connection).session) {
    // The "timed out" text maps to ETIMEDOUT, so a handshake timeout is reported as other timeouts
    // are; any other failure is treated as EIO.
    Fail(failure == "timed out" ? ETIMEDOUT : EIO, failure, "for the TLS handshake with");
  }
}

size_t TlsSocketImpl::SendSome(Connection& connection, const unsigned char* bytes, size_t count) {
  size_t sent = 0;
  std::string failure;
  const int error = Tls(connection).session->Send(bytes, count, GetTimeout(), &sent, &failure);
  if (error == ETIMEDOUT) Fail(error, failure, "to send to");
  // A send error other than a timeout is thrown as an IOException carrying a SocketException with
  // the TLS reason.
  if (error != 0) {
    IOException wrapped("A call to send() has indicated that it has sent negative bytes.");
    wrapped += SocketException(String("TLS with ") + serverName_ + String(":") +
                               GetPort().ToString() + String(" failed: ") + String(failure.c_str()));
    throw wrapped;
  }
  return sent;
}

size_t TlsSocketImpl::ReceiveSome(Connection& connection, unsigned char* bytes, size_t count) {
  size_t received = 0;
  std::string failure;
  const int error = Tls(connection).session->Receive(bytes, count, GetTimeout(), &received, &failure);
  // Every receive error, timeout or not, goes through Fail.
  if (error != 0) Fail(error, failure, "to receive from");
  return received;
}

}  // namespace kw
