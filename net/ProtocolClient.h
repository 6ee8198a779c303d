#pragma once

// A client that plays a Request against a server.

#include "foundation/Object.h"
#include "net/Request.h"
#include "net/Response.h"

namespace kw {

class ProtocolClient : public Object {
 public:
  ProtocolClient* Clone() const override = 0;
  // Runs request's commands; the server's replies as read.
  virtual Response Transact(Request& request) = 0;
};

}  // namespace kw
