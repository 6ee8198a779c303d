#pragma once

// The connection behind a Socket: an endpoint (address and port) and the
// operations a concrete implementation provides. Read, ReadAll and Put are
// built on Receive and Send.
//
// One object is used by one thread at a time.

#include <chrono>
#include <cstdint>
#include <optional>

#include "foundation/Buffer.h"
#include "foundation/IPAddress.h"
#include "foundation/Object.h"
#include "foundation/String.h"
#include "net/Port.h"
#include "serialization/AttributeList.h"

namespace kw {

class SocketImpl : public Object {
 public:
  // Endpoint 127.0.0.1, port 0.
  SocketImpl();
  SocketImpl(const SocketImpl& other) = default;
  SocketImpl& operator=(const SocketImpl& other) = default;
  ~SocketImpl() override = default;

  // A new implementation with the same endpoint and state; the caller owns it.
  SocketImpl* Clone() const override = 0;
  // Destroys this object.
  virtual void Release() { delete this; }
  // GetHostInfo with each name cut to the text after its first ".".
  virtual AttributeList GetDomainInfo() = 0;
  // Attributes naming the local host; the first one's name is its name.
  virtual AttributeList GetHostInfo() = 0;
  virtual IPAddress GetAddress() const { return address_; }
  virtual Port GetPort() const { return port_; }
  // The local host name.
  virtual String GetHostName() = 0;
  // The address of a host name.
  virtual IPAddress Resolve(const String& host) = 0;
  // One receive of at most count bytes; empty once the peer has closed.
  virtual Buffer Receive(unsigned count) = 0;
  // Sends all of data (connecting first when not connected).
  virtual void Send(const Buffer& data) = 0;
  virtual bool IsConnected() const = 0;
  // Opens the connection to the endpoint; nothing when already connected.
  virtual void Connect() = 0;

  void SetEndpoint(const IPAddress& address, const Port& port);
  // Connects when not connected; true.
  bool EnsureConnected();
  // Up to count bytes: receives until count bytes are in or the peer closed.
  Buffer Read(unsigned count);
  // Everything until the peer closes.
  Buffer ReadAll();
  void Put(const Buffer& data) {
    CheckDeadline();
    Send(data);
  }

  // The longest one connect, send or receive waits (ms); unless set here,
  // NetworkSettings' time limit at the time of the wait.
  uint32_t GetTimeout() const;
  void SetTimeout(uint32_t milliseconds) { timeout_ = milliseconds; }
  // A limit on everything still to come on this socket (the time limit of a
  // whole exchange): each wait is cut to what remains of it, and once it has
  // passed, reads and writes fail with SocketException. Without it, a peer
  // that sends a byte now and then would hold a read for ever.
  void SetDeadline(std::chrono::steady_clock::time_point deadline) { deadline_ = deadline; }

 protected:
  // SocketException when the deadline has passed.
  void CheckDeadline() const;

 private:
  IPAddress address_;
  Port port_;
  std::optional<uint32_t> timeout_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

}  // namespace kw
