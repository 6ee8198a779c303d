#pragma once

// A prepared list of protocol commands that a client plays against a server
// one at a time.
//
//   while (!request.IsDone()) socket.Put(request.NextCommand());

#include "foundation/Buffer.h"
#include "foundation/Object.h"

namespace kw {

class Request : public Object {
 public:
  Request* Clone() const override = 0;
  // Fills the command list.
  virtual void BuildCommands() = 0;
  // True when no command is left (builds the list on first use).
  virtual bool IsDone() = 0;
  // The next command; past the end IndexOutOfBoundsException.
  virtual Buffer NextCommand() = 0;
};

}  // namespace kw
