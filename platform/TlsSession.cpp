/*
 * Sets up a verifying TLS 1.2+ client over a caller's connected TCP descriptor, then reads and
 * writes through it. Open builds the context and SSL object into a State, names the expected host,
 * makes the descriptor non-blocking and runs the handshake. The handshake, Receive and Send all go
 * through State::Run, which retries the OpenSSL call, polling whenever OpenSSL wants to read or
 * write. Run turns the outcome into a positive count, 0 for a closed peer, or -1 with an errno and
 * a failure text.
 */
#include "platform/TlsSession.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>

#include <cerrno>
#include <cstring>

namespace kw::platform {
namespace {

struct ContextFree {
  void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct SslFree {
  void operator()(SSL* ssl) const { SSL_free(ssl); }
};

// True for dotted IPv4 or textual IPv6; such hosts are matched against the certificate's IP
// entries instead of its DNS names.
bool IsAddressLiteral(const std::string& host) {
  unsigned char address[16];
  return inet_pton(AF_INET, host.c_str(), address) == 1 ||
         inet_pton(AF_INET6, host.c_str(), address) == 1;
}

// OpenSSL's reason for the last failure, with the verification result.
std::string Reason(SSL* ssl) {
  std::string reason;
  // Only the oldest queued error is reported; ERR_clear_error then drops the rest, so the queue
  // starts empty afterwards.
  const unsigned long code = ERR_get_error();
  if (code != 0) {
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    reason = text;
  }
  ERR_clear_error();
  if (ssl != nullptr) {
    const long verified = SSL_get_verify_result(ssl);
    if (verified != X509_V_OK) {
      reason += (reason.empty() ? "" : ": ");
      reason += X509_verify_cert_error_string(verified);
    }
  }
  return reason.empty() ? "the connection failed during TLS" : reason;
}

// Waits until descriptor is readable or writable; ETIMEDOUT when timeoutMs
// (not 0) passes first.
int Await(int descriptor, bool forWriting, uint32_t timeoutMs) {
  pollfd entry{descriptor, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
  // poll takes -1 as no limit, so a timeoutMs of 0 waits forever; after EINTR the poll restarts
  // with the full limit.
  const int limit = timeoutMs == 0 ? -1 : static_cast<int>(timeoutMs);
  for (;;) {
    const int ready = poll(&entry, 1, limit);
    if (ready > 0) return 0;
    if (ready == 0) return ETIMEDOUT;
    if (errno != EINTR) return errno;
  }
}

}  // namespace

struct TlsSession::State {
  std::unique_ptr<SSL_CTX, ContextFree> context;
  std::unique_ptr<SSL, SslFree> ssl;
  int descriptor = -1;

  // Runs operation until it neither wants to read nor to write; its result,
  // or -1 with *error ETIMEDOUT or EIO (*failure set).
  template <typename Operation>
  int Run(Operation operation, uint32_t timeoutMs, int* error, std::string* failure) {
    for (;;) {
      ERR_clear_error();
      const int result = operation();
      if (result > 0) return result;
      const int kind = SSL_get_error(ssl.get(), result);
      if (kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) {
        // WANT_WRITE waits for POLLOUT and WANT_READ for POLLIN; each wait gets the full limit, so
        // the limit bounds each wait, not the whole operation.
        const int waited = Await(descriptor, kind == SSL_ERROR_WANT_WRITE, timeoutMs);
        if (waited == ETIMEDOUT) {
          *error = ETIMEDOUT;
          *failure = "timed out";
          return -1;
        }
        continue;
      }
      if (kind == SSL_ERROR_ZERO_RETURN) return 0;
      // SSL_ERROR_SYSCALL with an empty error queue and errno 0 is an end without close_notify,
      // read as a clean end, like ZERO_RETURN.
      if (kind == SSL_ERROR_SYSCALL && ERR_peek_error() == 0 && errno == 0) return 0;
      *error = EIO;
      *failure = kind == SSL_ERROR_SYSCALL && ERR_peek_error() == 0 ? std::strerror(errno)
                                                                     : Reason(ssl.get());
      return -1;
    }
  }
};

TlsSession::TlsSession(std::unique_ptr<State> state) : state_(std::move(state)) {}

TlsSession::~TlsSession() = default;

std::unique_ptr<TlsSession> TlsSession::Open(int descriptor, const std::string& host,
                                             const std::string& extraCaFile, uint32_t timeoutMs,
                                             std::string* failure) {
  auto state = std::make_unique<State>();
  state->descriptor = descriptor;
  state->context.reset(SSL_CTX_new(TLS_client_method()));
  SSL_CTX* context = state->context.get();
  // Each setup failure reports OpenSSL's queued reason; no SSL object exists yet, so there is no
  // verification result to add.
  if (context == nullptr ||
      SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
      SSL_CTX_set_default_verify_paths(context) != 1 ||
      (!extraCaFile.empty() &&
       SSL_CTX_load_verify_locations(context, extraCaFile.c_str(), nullptr) != 1)) {
    *failure = Reason(nullptr);
    return nullptr;
  }
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
  // A close without close_notify reads as the end of the data; the HTTP
  // framing above tells a cut body from a whole one.
  SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
  state->ssl.reset(SSL_new(context));
  SSL* ssl = state->ssl.get();
  if (ssl == nullptr || SSL_set_fd(ssl, descriptor) != 1) {
    *failure = Reason(nullptr);
    return nullptr;
  }
  const bool literal = IsAddressLiteral(host);
  X509_VERIFY_PARAM* parameters = SSL_get0_param(ssl);
  // For a DNS name, both the verification host and SNI must succeed; the & of their 1/0 results is
  // 1 only when both are 1.
  const int named = literal ? X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str())
                            : SSL_set1_host(ssl, host.c_str()) &
                                  static_cast<int>(SSL_set_tlsext_host_name(ssl, host.c_str()));
  const int flags = fcntl(descriptor, F_GETFL);
  // Non-blocking mode lets Run poll with a limit instead of blocking inside OpenSSL; the
  // descriptor keeps this flag afterwards.
  if (named != 1 || flags < 0 || fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) < 0) {
    *failure = Reason(nullptr);
    return nullptr;
  }
  int error = 0;
  const int shaken = state->Run([&] { return SSL_connect(ssl); }, timeoutMs, &error, failure);
  if (shaken <= 0) {
    // Run gives 0 only for a closed peer; a -1 result has already set *failure.
    if (shaken == 0) *failure = "the peer closed the connection during the TLS handshake";
    return nullptr;
  }
  return std::unique_ptr<TlsSession>(new TlsSession(std::move(state)));
}

int TlsSession::Receive(void* bytes, size_t count, uint32_t timeoutMs, size_t* received,
                        std::string* failure) {
  int error = 0;
  // SSL_read takes an int count, so requests above 2^30 bytes are capped; asking for 3 GiB reads
  // at most 1 GiB.
  const int limited = count > 1u << 30 ? 1 << 30 : static_cast<int>(count);
  const int read = state_->Run([&] { return SSL_read(state_->ssl.get(), bytes, limited); },
                               timeoutMs, &error, failure);
  *received = read > 0 ? static_cast<size_t>(read) : 0;
  return read < 0 ? error : 0;
}

int TlsSession::Send(const void* bytes, size_t count, uint32_t timeoutMs, size_t* sent,
                     std::string* failure) {
  int error = 0;
  const int limited = count > 1u << 30 ? 1 << 30 : static_cast<int>(count);
  const int written = state_->Run([&] { return SSL_write(state_->ssl.get(), bytes, limited); },
                                  timeoutMs, &error, failure);
  *sent = written > 0 ? static_cast<size_t>(written) : 0;
  // Unlike Receive, a zero result is an error here: the peer closed before taking any bytes.
  if (written == 0) {
    *failure = "the peer closed the TLS session";
    return EIO;
  }
  return written < 0 ? error : 0;
}

}  // namespace kw::platform
