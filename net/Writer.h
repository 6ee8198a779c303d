#pragma once

// Something bytes are written to: an OutputStream, or a real writer that is
// not a stream (ConsoleWriter). Holds the data source that the writing ends
// in, if any. Used by one thread at a time.

#include "foundation/Buffer.h"
#include "net/DataSourceHandler.h"

namespace kw {

class Writer : public DataSourceHandler {
 public:
  // A copy on the heap; the caller owns it and gives it back with Release.
  Writer* Clone() const override = 0;
  // Destroys this object.
  virtual void Release() { delete this; }
  // Writes data; returns what was passed on.
  virtual Buffer Write(const Buffer& data) = 0;
};

}  // namespace kw
