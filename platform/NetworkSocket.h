#pragma once

// TCP over IPv4 and name lookups: the stand-in for the Windows socket
// library. Every function returns 0 or the errno of the failure (name
// lookups: a nonzero code, see below) and retries EINTR itself. A time limit
// of 0 ms means no limit; a wait that runs out gives ETIMEDOUT.
//
// Sockets made here are close-on-exec (child processes do not inherit them)
// and never raise SIGPIPE: a send to a peer that has gone fails with EPIPE.
// One descriptor is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kw::platform {

// The socket library's start-up. Linux needs none; this only lets tests plan
// a failure (FAULT_SOCKET_STARTUP). Returns 0 or a nonzero failure code.
int StartSocketLibrary();

// A TCP socket for IPv4.
int CreateStreamSocket(int* descriptor);
// Connects to address (four octets, first one first) and port (host order),
// waiting at most timeoutMs.
int ConnectStreamSocket(int descriptor, const unsigned char address[4], uint16_t port,
                        uint32_t timeoutMs);
// One send of at most count bytes, once the socket can take some within
// timeoutMs; *sent is what it took.
int SendSome(int descriptor, const void* bytes, size_t count, uint32_t timeoutMs, size_t* sent);
// One receive of at most count bytes, once some arrived within timeoutMs;
// *received = 0 when the peer closed in order.
int ReceiveSome(int descriptor, void* bytes, size_t count, uint32_t timeoutMs, size_t* received);
// Shuts the socket down both ways and closes it.
int ShutdownAndClose(int descriptor);

// Name lookups (getaddrinfo, getnameinfo). They return 0, or a nonzero code
// when nothing was found or the lookup failed (FAULT_NAME_RESOLUTION plans a
// failure).
// The first IPv4 address of host, in dotted form.
int ResolveIPv4(const std::string& host, std::string* dotted);
// The name registered for an IPv4 or IPv6 address text.
int ReverseLookupAddress(const std::string& address, std::string* name);
// The canonical name of host.
int CanonicalName(const std::string& host, std::string* name);

// Whether the name lookups above may run (on by default). Off, each fails at
// once with EAI_NONAME, as a lookup without an answer does, and asks no name
// server: a replay of a recorded host turns them off, for it sends nothing
// off the host (and this machine's name servers do not know the recorded
// host's peers). Process-wide.
void SetNameLookupsEnabled(bool enabled);
bool NameLookupsEnabled();

// Name lookups off for a scope; the destructor restores the former state.
class ScopedNoNameLookups {
 public:
  ScopedNoNameLookups() : wereEnabled_(NameLookupsEnabled()) { SetNameLookupsEnabled(false); }
  ~ScopedNoNameLookups() { SetNameLookupsEnabled(wereEnabled_); }
  ScopedNoNameLookups(const ScopedNoNameLookups&) = delete;
  ScopedNoNameLookups& operator=(const ScopedNoNameLookups&) = delete;

 private:
  bool wereEnabled_;
};

// Milliseconds since the system started, sleep included (CLOCK_BOOTTIME), on
// the process clock (see ProcessClock).
uint64_t UpTimeMilliseconds();

}  // namespace kw::platform
