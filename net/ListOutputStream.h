#pragma once

// An OutputStream for object lists: ToBuffer gives the list's serialization
// text as bytes. Streams transform byte blocks only, so its Operate is not
// implemented and plain byte writes through it fail.
//
//   Buffer bytes = ListOutputStream().ToBuffer(monitors);

#include "net/OutputStream.h"

namespace kw {

class ObjectList;

class ListOutputStream : public OutputStream {
 public:
  ListOutputStream* Clone() const override { return new ListOutputStream(*this); }

  // The "SERIALIZE" text of list, as bytes.
  Buffer ToBuffer(const ObjectList& list) const;
  // Always NotImplementedException "ListOutputStream::Operate requires
  // changing the model for streams to be templates."
  Buffer Operate(const Buffer& block) override;
};

}  // namespace kw
