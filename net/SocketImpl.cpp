#include "net/SocketImpl.h"

#include <algorithm>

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
  TextBuilder collected(std::min(count, kReadReserve));
  while (collected.Length() < count) {
    const Buffer piece = Receive(count - static_cast<unsigned>(collected.Length()));
    if (!piece.NotEmpty()) break;
    collected.Add(piece);
  }
  return collected.ToBuffer();
}

Buffer SocketImpl::ReadAll() {
  EnsureConnected();
  TextBuilder collected;
  for (;;) {
    const Buffer piece = Receive(kReadReserve);
    if (!piece.NotEmpty()) break;
    collected.Add(piece);
  }
  return collected.ToBuffer();
}

uint32_t SocketImpl::GetTimeout() const {
  return timeout_.has_value() ? *timeout_ : NetworkSettings::GetTimeLimit();
}

}  // namespace kw
