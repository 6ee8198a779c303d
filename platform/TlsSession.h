#pragma once

// TLS (1.2 or later) over a connected TCP descriptor, through OpenSSL's
// libssl. The server is verified against the system's trust store plus an
// optional extra CA file, and its certificate must name the host: a DNS name
// (also sent as SNI) or, for an address literal, one of its IP entries.
//
//   std::string failure;
//   auto session = TlsSession::Open(descriptor, "updates.example", "", 30000, &failure);
//   if (!session) ... failure holds OpenSSL's reason
//
// Every wait (handshake, read, write) lasts at most the given time limit
// (0: none); running out gives ETIMEDOUT. A peer that closes without
// close_notify ends the data like a TCP close. The descriptor stays the
// caller's to close. One session is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kw::platform {

class TlsSession {
 public:
  // The handshake over descriptor for host; null with *failure set
  // ("timed out" when the limit ran out, else OpenSSL's reason).
  static std::unique_ptr<TlsSession> Open(int descriptor, const std::string& host,
                                          const std::string& extraCaFile, uint32_t timeoutMs,
                                          std::string* failure);
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;
  ~TlsSession();

  // One read of at most count bytes; *received = 0 once the peer closed.
  // Returns 0, ETIMEDOUT, or EIO with *failure set.
  int Receive(void* bytes, size_t count, uint32_t timeoutMs, size_t* received,
              std::string* failure);
  // One write of at most count bytes; *sent is what it took. Returns 0,
  // ETIMEDOUT, or EIO with *failure set.
  int Send(const void* bytes, size_t count, uint32_t timeoutMs, size_t* sent,
           std::string* failure);

 private:
  struct State;
  explicit TlsSession(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace kw::platform
