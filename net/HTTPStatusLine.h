#pragma once

// The first line of an HTTP response: "HTTP/1.1 404 Not Found" gives the
// version "HTTP/1.1", the code "404" and the reason "Not Found". Only 200
// counts as success, 100 as continue and 302 as a redirect.

#include "foundation/Buffer.h"
#include "foundation/Object.h"

namespace kw {

class HTTPStatusLine : public Object {
 public:
  HTTPStatusLine() = default;
  // The line without its line end: version up to the first blank, code up to
  // the second, reason after it (each empty when its blank is missing).
  explicit HTTPStatusLine(const Buffer& line);
  HTTPStatusLine* Clone() const override { return new HTTPStatusLine(*this); }

  const Buffer& GetVersion() const { return version_; }
  const Buffer& GetCode() const { return code_; }
  const Buffer& GetReason() const { return reason_; }

  bool IsSuccess() const { return code_ == Buffer("200"); }
  bool IsContinue() const { return code_ == Buffer("100"); }
  bool IsRedirect() const { return code_ == Buffer("302"); }
  // A 1xx code: a head that another head follows.
  bool IsInterim() const { return code_.Length() == 3 && code_[0] == '1'; }

 private:
  Buffer version_;
  Buffer code_;
  Buffer reason_;
};

}  // namespace kw
