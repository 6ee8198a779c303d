#pragma once

// Something bytes are read from: an InputStream, or a real reader that is
// not a stream. Holds the data source that the reading ends in, if any.
// Used by one thread at a time.

#include "foundation/Buffer.h"
#include "net/DataSourceHandler.h"

namespace kw {

class Reader : public DataSourceHandler {
 public:
  // A copy on the heap; the caller owns it and gives it back with Release.
  Reader* Clone() const override = 0;
  // Destroys this object.
  virtual void Release() { delete this; }
  // At most count bytes.
  virtual Buffer Read(unsigned count) = 0;
};

}  // namespace kw
