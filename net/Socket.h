#pragma once

// A TCP connection as a data source: streams read and write through it.
//
//   Socket server(URL(String("smtp://127.0.0.1:2525")));  // host resolved here
//   server.Put(Buffer("HELO me\r\n"));                     // connects on first use
//   Buffer reply = server.ReadUntil(Buffer("\n"));
//
// The work is done by its implementation (a WinsockSocketImpl unless one is
// given). A copy clones the implementation, so both share one connection,
// closed when the last of them goes. One thread at a time uses a socket.

#include <chrono>
#include <memory>

#include "net/DataSource.h"
#include "net/SocketImpl.h"

namespace kw {

class Socket : public DataSource {
 public:
  // A WinsockSocketImpl with its default endpoint.
  Socket();
  // Takes implementation over (not null).
  explicit Socket(std::unique_ptr<SocketImpl> implementation);
  // The endpoint of location: its port, and its host resolved now. An
  // "https" location gets a TlsSocketImpl for its host.
  explicit Socket(const URL& location);
  // As above with a given implementation, whose endpoint is set.
  Socket(const URL& location, std::unique_ptr<SocketImpl> implementation);
  Socket(const Socket& other);
  Socket& operator=(const Socket& other);
  ~Socket() override = default;

  Socket* Clone() const override { return new Socket(*this); }
  Buffer ReadAll() override { return implementation_->ReadAll(); }
  Buffer Read(unsigned count) override { return implementation_->Read(count); }
  void Put(const Buffer& data) override { implementation_->Put(data); }
  // Refused: NotImplementedException.
  void Append(const Buffer& data) override;
  void Reset() override;

  void SetEndpoint(const IPAddress& address, const Port& port) {
    implementation_->SetEndpoint(address, port);
  }
  IPAddress GetAddress() const { return implementation_->GetAddress(); }
  Port GetPort() const { return implementation_->GetPort(); }
  // The longest one connect, send or receive waits (ms).
  void SetTimeout(uint32_t milliseconds) { implementation_->SetTimeout(milliseconds); }
  uint32_t GetTimeout() const { return implementation_->GetTimeout(); }
  // The limit of the whole exchange (see SocketImpl::SetDeadline).
  void SetDeadline(std::chrono::steady_clock::time_point deadline) {
    implementation_->SetDeadline(deadline);
  }
  SocketImpl& GetImplementation() { return *implementation_; }

 private:
  struct Releaser {
    void operator()(SocketImpl* implementation) const { implementation->Release(); }
  };
  using Owned = std::unique_ptr<SocketImpl, Releaser>;
  void SetEndpointOf(const URL& location);

  Owned implementation_;
};

}  // namespace kw
