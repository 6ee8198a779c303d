#pragma once

// A received HTTP head: the status line, the header lines, and any bytes
// that came after the head in the same read (none when the head was read
// exactly, as HTTPMessageReader does).

#include "foundation/Buffer.h"
#include "foundation/Object.h"
#include "net/HTTPHeader.h"
#include "net/HTTPStatusLine.h"

namespace kw {

class HTTPResponse : public Object {
 public:
  HTTPResponse() = default;
  HTTPResponse(const HTTPStatusLine& status, const HTTPHeader& header, const Buffer& remainder = Buffer())
      : status_(status), header_(header), remainder_(remainder) {}
  HTTPResponse* Clone() const override { return new HTTPResponse(*this); }

  const HTTPStatusLine& GetStatusLine() const { return status_; }
  const HTTPHeader& GetHeader() const { return header_; }
  const Buffer& GetRemainder() const { return remainder_; }

 private:
  HTTPStatusLine status_;
  HTTPHeader header_;
  Buffer remainder_;
};

}  // namespace kw
