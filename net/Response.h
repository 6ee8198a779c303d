#pragma once

// What a protocol client's transaction returns: the server's replies as
// read, one text per reply line with its line end, in order.

#include "foundation/List.h"
#include "foundation/NewString.h"
#include "foundation/Object.h"

namespace kw {

class Response : public Object {
 public:
  Response() = default;
  explicit Response(List<NewString> lines) : lines_(std::move(lines)) {}
  Response* Clone() const override { return new Response(*this); }

  const List<NewString>& GetLines() const { return lines_; }

 private:
  List<NewString> lines_;
};

}  // namespace kw
