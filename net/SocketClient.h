#pragma once

// A protocol client over one Socket: Connect names the server, Transact
// reads a line and writes a command until the request is done.
//
//   SocketClient client;
//   client.Connect(URL(String("smtp://127.0.0.1:2525")));  // nothing sent yet
//   client.Transact(request);                              // connects on the first read
//
// One thread at a time uses a client.

#include <cstdint>
#include <optional>

#include "net/ProtocolClient.h"
#include "net/Socket.h"
#include "net/URL.h"

namespace kw {

class SocketClient : public ProtocolClient {
 public:
  SocketClient() = default;
  SocketClient* Clone() const override { return new SocketClient(*this); }

  // Replaces the socket by one for location (host resolved, port taken from
  // it); nothing is sent or received yet.
  void Connect(const URL& location);
  // While request is not done: reads one line (the greeting first, then the
  // reply to the previous command) and puts the next command. Nothing is
  // read after the last command.
  Response Transact(Request& request) override;

  // The longest one connect, send or receive waits (ms), kept across Connect.
  void SetTimeout(uint32_t milliseconds);

 protected:
  Socket& GetSocket() { return socket_; }

 private:
  Socket socket_;
  std::optional<uint32_t> timeout_;
};

}  // namespace kw
