#pragma once

// The socket implementation for "https": TLS 1.2 or later over the TCP
// connection of WinsockSocketImpl. The server must prove it is serverName
// with a certificate the system trusts or NetworkSettings' extra CA file
// names; otherwise connecting fails with a SocketException naming
// address:port and the reason.
//
//   Socket secure(URL(String("https://updates.example/")));   // picks this
//
// Handshake, reads and writes wait at most GetTimeout() ms each. A clone
// shares the connection and its TLS session.

#include <memory>

#include "net/WinsockSocketImpl.h"

namespace kw {

class TlsSocketImpl : public WinsockSocketImpl {
 public:
  // serverName: the host the certificate must name (sent as SNI unless it
  // is an address literal).
  explicit TlsSocketImpl(const String& serverName) : serverName_(serverName) {}
  TlsSocketImpl(const TlsSocketImpl& other) = default;
  TlsSocketImpl* Clone() const override { return new TlsSocketImpl(*this); }

  const String& GetServerName() const { return serverName_; }

 protected:
  std::shared_ptr<Connection> MakeConnection(int descriptor) override;
  void OnConnected(Connection& connection) override;
  size_t SendSome(Connection& connection, const unsigned char* bytes, size_t count) override;
  size_t ReceiveSome(Connection& connection, unsigned char* bytes, size_t count) override;

 private:
  class TlsConnection;
  static TlsConnection& Tls(Connection& connection);
  [[noreturn]] void Fail(int error, const std::string& reason, const char* waitingFor) const;

  String serverName_;
};

}  // namespace kw
