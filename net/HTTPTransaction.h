#pragma once

// The older request/response pair. It is kept only to refuse its use:
// constructing one throws NotImplementedException; use HTTPStream.

#include "foundation/Object.h"
#include "net/HTTPRequest.h"
#include "net/URL.h"

namespace kw {

class HTTPTransaction : public Object {
 public:
  [[noreturn]] explicit HTTPTransaction(const URL& location);
  [[noreturn]] explicit HTTPTransaction(const HTTPRequest& request);
  HTTPTransaction* Clone() const override { return new HTTPTransaction(*this); }
};

}  // namespace kw
