#pragma once

// An anonymous pipe as a data source: bytes put in at the write end come out
// at the read end, in order.
//
//   Pipe pipe;
//   pipe.Append(Buffer("ping"));
//   Buffer got = pipe.Read(4);            // "ping"
//
// Both ends are close-on-exec: a child process receives a pipe end only
// when it is handed over as its standard input or output (ExternalProcess),
// so no other child keeps a pipe open by accident.
//
// Reads block until data arrive or every write end is closed (then they
// return nothing). Writing to a pipe whose read end is closed fails with
// IOException and never raises a signal. Not copyable; used by one thread at
// a time (one reader and one writer thread may share it).

#include "concurrency/Handle.h"
#include "net/DataSource.h"

namespace kw {

class Pipe : public DataSource {
 public:
  // Fails with NotInitializedException "Cound not create Pipe.".
  Pipe();
  // Copying throws NotImplementedException "Pipe::operator=() not implemented.".
  Pipe(const Pipe& other);
  Pipe& operator=(const Pipe& other);
  // Closes the read end, then the write end; a failing close is reported on
  // standard error as IOException "Could not close read Handle in Pipe." or
  // "Could not close write Handle in Pipe.".
  ~Pipe() override;
  // Throws NotImplementedException "Pipe::operator=() not implemented.".
  Pipe* Clone() const override;

  // One read of at most count bytes; nothing once every write end is closed.
  // Failure: IOException "Could not read from Pipe.".
  Buffer Read(unsigned count) override;
  // Reads until a read returns nothing, i.e. until every write end is closed.
  Buffer ReadAll() override;
  // Writes all of data. Failure: IOException "Could not write to Pipe.".
  void Append(const Buffer& data) override;
  // Throws NotImplementedException "Pipe::Reset() has not been implemented.".
  void Reset() override;

  Handle& GetReadHandle() { return read_; }
  Handle& GetWriteHandle() { return write_; }
  // Closes one end early (with the failure texts of the destructor, thrown).
  void CloseRead();
  void CloseWrite();

 private:
  Handle read_;
  Handle write_;
};

}  // namespace kw
