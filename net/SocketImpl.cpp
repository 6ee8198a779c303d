/*
 * Holds the endpoint, an optional timeout and an optional deadline. Read and ReadAll loop over the
 * subclass's Receive, checking the deadline before each receive. GetTimeout cuts each wait to what
 * remains of the deadline.
 */
#include "net/SocketImpl.h"

#include <algorithm>
#include <cstdint>

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "net/NetworkSettings.h"

namespace kw {

namespace {

// The most a read reserves before data arrives: a large count must not cost
// a large allocation when little comes.
constexpr unsigned kReadReserve = 64 * 1024;

}  // namespace

SocketImpl::SocketImpl() : address_(String("127.0.0.1")), port_(0) {}

void SocketImpl::SetEndpoint(const IPAddress& address, const Port& port) {
  address_ = address;
  port_ = port;
}

bool SocketImpl::EnsureConnected() {
  if (!IsConnected()) Connect();
  return true;
}

Buffer SocketImpl::Read(unsigned count) {
  EnsureConnected();
  // The reserve is capped, e.g. Read(1000000) reserves 65536 bytes.
  TextBuilder collected(std::min(count, kReadReserve));
  while (collected.Length() < count) {
    CheckDeadline();
    const Buffer piece = Receive(count - static_cast<unsigned>(collected.Length()));
    // An empty piece means the peer closed, so fewer than count bytes can be returned.
    if (!piece.NotEmpty()) break;
    collected.Add(piece);
  }
  return collected.ToBuffer();
}

Buffer SocketImpl::ReadAll() {
  EnsureConnected();
  TextBuilder collected;
  for (;;) {
    CheckDeadline();
    const Buffer piece = Receive(kReadReserve);
    if (!piece.NotEmpty()) break;
    collected.Add(piece);
  }
  return collected.ToBuffer();
}

uint32_t SocketImpl::GetTimeout() const {
  const uint32_t limit = timeout_.has_value() ? *timeout_ : NetworkSettings::GetTimeLimit();
  if (!deadline_.has_value()) return limit;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      *deadline_ - std::chrono::steady_clock::now());
  // At least 1 ms: a wait past the deadline then ends as a timed-out wait.
  const int64_t remaining = std::max<int64_t>(1, left.count());
  // A limit of 0 never wins here. With a limit of 5000 and 1200.3 ms left, ceil gives 1201, which
  // is returned; with 10000 ms left, 5000 is returned.
  if (limit != 0 && limit < remaining) return limit;
  // A deadline further off than UINT32_MAX ms is clamped to UINT32_MAX.
  return static_cast<uint32_t>(std::min<int64_t>(remaining, UINT32_MAX));
}

void SocketImpl::CheckDeadline() const {
  if (deadline_.has_value() && std::chrono::steady_clock::now() >= *deadline_) {
    TextBuilder text;
    text.Add("The time limit of the exchange with ").Add(address_.ToString()).Add(':')
        .AddNumber(port_.Get()).Add(" ran out.");
    throw SocketException(text.ToString());
  }
}

}  // namespace kw
