#pragma once

// An endpoint that bytes are read from and written to: a file, a pipe, a
// socket, an external process. Streams sit in front of one (see
// OutputStream, InputStream); a DataSourceHandler owns one.
//
// A data source is used by one thread at a time.

#include "foundation/Buffer.h"
#include "foundation/Object.h"
#include "net/URL.h"

namespace kw {

class DataSource : public Object {
 public:
  DataSource() = default;
  explicit DataSource(const URL& location) : location_(location) {}
  DataSource(const DataSource& other) = default;
  DataSource& operator=(const DataSource& other) = default;
  ~DataSource() override = default;

  // A new object of the same class, copied from this one; the caller owns it
  // and gives it back with Release.
  DataSource* Clone() const override = 0;
  // Destroys this object.
  virtual void Release() { delete this; }
  // Everything that can be read now.
  virtual Buffer ReadAll() = 0;
  // At most count bytes; fewer (or none) at the end of the data.
  virtual Buffer Read(unsigned count) = 0;
  // Writes data; here the same as Append.
  virtual void Put(const Buffer& data) { Append(data); }
  // Appends data.
  virtual void Append(const Buffer& data) = 0;
  // Returns the endpoint to its start; endpoints that cannot throw
  // NotImplementedException.
  virtual void Reset() = 0;

  const URL& GetLocation() const { return location_; }
  void SetLocation(const URL& location) { location_ = location; }

  // Reads a byte at a time until the bytes read end with terminator, and
  // returns them, terminator included. When the source runs dry first, the
  // bytes read so far are returned. An empty terminator reads nothing.
  Buffer ReadUntil(const Buffer& terminator);

 private:
  URL location_;
};

}  // namespace kw
