/*
 * Socket construction and copying. Each socket owns its implementation through Owned, which frees
 * it with Release() rather than delete. The URL constructors build a WinsockSocketImpl and resolve
 * the host while the socket is being constructed. A copy clones the source implementation and
 * applies the source endpoint to it. Append and Reset always throw NotImplementedException.
 */
#include "net/Socket.h"

#include "foundation/Exception.h"
#include "net/WinsockSocketImpl.h"

namespace kw {

Socket::Socket() : implementation_(new WinsockSocketImpl) {}

// release() moves ownership out of the default-deleter pointer, so that Owned frees it through
// Release().
Socket::Socket(std::unique_ptr<SocketImpl> implementation)
    : implementation_(implementation.release()) {}

Socket::Socket(const URL& location) : Socket(location, std::make_unique<WinsockSocketImpl>()) {}

Socket::Socket(const URL& location, std::unique_ptr<SocketImpl> implementation)
    : DataSource(location), implementation_(implementation.release()) {
  SetEndpointOf(location);
}

Socket::Socket(const Socket& other)
    : DataSource(other), implementation_(other.implementation_->Clone()) {
  implementation_->SetEndpoint(other.GetAddress(), other.GetPort());
}

Socket& Socket::operator=(const Socket& other) {
  if (this != &other) {
    // The copy is built before anything is assigned, so a Clone or SetEndpoint that throws leaves
    // this socket as it was. The old implementation is released when it is replaced below.
    Owned copy(other.implementation_->Clone());
    copy->SetEndpoint(other.GetAddress(), other.GetPort());
    DataSource::operator=(other);
    implementation_ = std::move(copy);
  }
  return *this;
}

void Socket::SetEndpointOf(const URL& location) {
  // Resolve runs now, so a host that cannot be resolved fails the constructor, before anything is
  // sent.
  implementation_->SetEndpoint(implementation_->Resolve(location.GetHost()),
                               Port(location.GetPort()));
}

void Socket::Append(const Buffer&) {
  throw NotImplementedException("Socket::Append() not yet implemented.");
}

void Socket::Reset() { throw NotImplementedException("Socket::Reset() has not been implemented."); }

}  // namespace kw
