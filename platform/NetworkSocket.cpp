/*
 * Wraps IPv4 TCP sockets and name lookups, with timeouts built on poll. Connect, send and receive
 * wait for readiness with poll and then make a non-blocking call, so a timeout limits each step.
 * Socket failures come back as errno values, while lookups return getaddrinfo's EAI_ codes. Name
 * lookups can be switched off process-wide, and FaultDue lets tests force startup and resolution
 * failures.
 */
#include "platform/NetworkSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/FaultInjection.h"
#include "platform/ProcessClock.h"

namespace kw::platform {

namespace {

std::atomic<bool> nameLookupsEnabled{true};

// The one errno mapper of this file: the failure code of a call that
// returned result (0 when it did not fail).
int ErrorOf(long result) { return result < 0 ? (errno != 0 ? errno : EIO) : 0; }

// Runs call until it is not interrupted; its last result.
template <typename Call>
auto RetryInterrupted(Call call) {
  // errno is cleared before each try, so ErrorOf sees the call's own code and falls back to EIO
  // only when a failing call set none.
  for (;;) {
    errno = 0;
    auto result = call();
    if (!(result < 0 && errno == EINTR)) return result;
  }
}

// Waits until descriptor is ready for events; ETIMEDOUT when timeoutMs (not
// 0) passes first.
int AwaitReady(int descriptor, short events, uint32_t timeoutMs) {
  pollfd entry{descriptor, events, 0};
  // A timeout of 0 means no limit (poll's -1). After an interrupted poll the full timeout starts
  // over.
  const int limit = timeoutMs == 0 ? -1 : static_cast<int>(timeoutMs);
  const int ready = RetryInterrupted([&] { return poll(&entry, 1, limit); });
  if (ready < 0) return ErrorOf(ready);
  // Error and hang-up states also count as ready; the call made next then reports the actual
  // error.
  return ready == 0 ? ETIMEDOUT : 0;
}

int SetBlocking(int descriptor, bool blocking) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0) return ErrorOf(flags);
  const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return ErrorOf(fcntl(descriptor, F_SETFL, wanted));
}

// A getaddrinfo result freed with its owner.
class AddressList {
 public:
  ~AddressList() {
    if (list_ != nullptr) freeaddrinfo(list_);
  }
  int Look(const std::string& host, int family, int flags) {
    // Disabled lookups look like an unknown name. The codes returned here are getaddrinfo EAI_
    // values, not errno.
    if (!NameLookupsEnabled()) return EAI_NONAME;
    if (FaultDue(FAULT_NAME_RESOLUTION)) return EAI_FAIL;
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    const int result = getaddrinfo(host.c_str(), nullptr, &hints, &list_);
    // A success with no entries becomes EAI_NONAME, so callers may use First() after a 0 result.
    if (result == 0 && list_ == nullptr) return EAI_NONAME;
    return result;
  }
  const addrinfo* First() const { return list_; }

 private:
  addrinfo* list_ = nullptr;
};

}  // namespace

// Nothing needs starting on this platform; only an injected fault makes this fail.
int StartSocketLibrary() { return FaultDue(FAULT_SOCKET_STARTUP) ? EIO : 0; }

int CreateStreamSocket(int* descriptor) {
  // SOCK_CLOEXEC keeps the descriptor from passing into programs started with exec.
  const int made = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (made < 0) return ErrorOf(made);
  *descriptor = made;
  return 0;
}

int ConnectStreamSocket(int descriptor, const unsigned char address[4], uint16_t port,
                        uint32_t timeoutMs) {
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  // The four bytes are copied as they are, so address must already be in network order, most
  // significant byte first.
  std::memcpy(&target.sin_addr, address, 4);
  // Connect without blocking so the wait can be limited, then block again.
  if (int error = SetBlocking(descriptor, false); error != 0) return error;
  int error = ErrorOf(connect(descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target));
  // An interrupted connect goes on in the background like a non-blocking one, so both cases wait
  // for writability and then read the outcome from SO_ERROR.
  if (error == EINPROGRESS || error == EINTR) {
    error = AwaitReady(descriptor, POLLOUT, timeoutMs);
    if (error == 0) {
      socklen_t length = sizeof error;
      if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) < 0) error = ErrorOf(-1);
    }
  }
  if (error != 0) return error;
  return SetBlocking(descriptor, true);
}

int SendSome(int descriptor, const void* bytes, size_t count, uint32_t timeoutMs, size_t* sent) {
  for (;;) {
    if (int error = AwaitReady(descriptor, POLLOUT, timeoutMs); error != 0) return error;
    // MSG_DONTWAIT: poll may report room for fewer bytes than count.
    const ssize_t done = RetryInterrupted(
        [&] { return send(descriptor, bytes, count, MSG_NOSIGNAL | MSG_DONTWAIT); });
    // MSG_NOSIGNAL turns a closed peer into an EPIPE failure instead of a SIGPIPE. Any byte count,
    // a partial one too, is success; the caller sends the rest.
    if (done >= 0) {
      *sent = static_cast<size_t>(done);
      return 0;
    }
    // EAGAIN means the room that poll reported was taken meanwhile, so the loop waits again.
    if (errno != EAGAIN && errno != EWOULDBLOCK) return ErrorOf(done);
  }
}

int ReceiveSome(int descriptor, void* bytes, size_t count, uint32_t timeoutMs, size_t* received) {
  for (;;) {
    if (int error = AwaitReady(descriptor, POLLIN, timeoutMs); error != 0) return error;
    const ssize_t done =
        RetryInterrupted([&] { return recv(descriptor, bytes, count, MSG_DONTWAIT); });
    // A 0 result with 0 bytes in *received means the peer has closed its side.
    if (done >= 0) {
      *received = static_cast<size_t>(done);
      return 0;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) return ErrorOf(done);
  }
}

int ShutdownAndClose(int descriptor) {
  shutdown(descriptor, SHUT_RDWR);
  // An interrupted close still counts as closed.
  if (close(descriptor) == 0 || errno == EINTR) return 0;
  return errno;
}

int ResolveIPv4(const std::string& host, std::string* dotted) {
  AddressList addresses;
  if (int error = addresses.Look(host, AF_INET, 0); error != 0) return error;
  const auto* address = reinterpret_cast<const sockaddr_in*>(addresses.First()->ai_addr);
  char text[INET_ADDRSTRLEN];
  if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) == nullptr) return ErrorOf(-1);
  *dotted = text;
  return 0;
}

int ReverseLookupAddress(const std::string& address, std::string* name) {
  if (!NameLookupsEnabled()) return EAI_NONAME;
  if (FaultDue(FAULT_NAME_RESOLUTION)) return EAI_FAIL;
  sockaddr_storage storage{};
  socklen_t length;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
  // The text is tried as IPv4, then as IPv6; storage was zeroed, so the fields not set stay 0.
  if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    length = sizeof *v4;
  } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    length = sizeof *v6;
  } else {
    return EAI_NONAME;
  }
  char host[NI_MAXHOST];
  const int result = getnameinfo(reinterpret_cast<const sockaddr*>(&storage), length, host,
                                 sizeof host, nullptr, 0, NI_NAMEREQD);
  if (result != 0) return result;
  *name = host;
  return 0;
}

void SetNameLookupsEnabled(bool enabled) {
  nameLookupsEnabled.store(enabled, std::memory_order_relaxed);
}

bool NameLookupsEnabled() { return nameLookupsEnabled.load(std::memory_order_relaxed); }

int CanonicalName(const std::string& host, std::string* name) {
  AddressList addresses;
  if (int error = addresses.Look(host, AF_UNSPEC, AI_CANONNAME); error != 0) return error;
  const char* canonical = addresses.First()->ai_canonname;
  *name = canonical != nullptr && canonical[0] != '\0' ? canonical : host;
  return 0;
}

uint64_t UpTimeMilliseconds() { return ProcessClock::UpTimeMilliseconds(); }

}  // namespace kw::platform
