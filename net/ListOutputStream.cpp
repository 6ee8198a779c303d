/*
 * Serializes object lists to text bytes. Operate always throws, so any byte block written through
 * this stream fails.
 */
#include "net/ListOutputStream.h"

#include "foundation/Exception.h"
#include "serialization/ObjectList.h"

namespace kw {

Buffer ListOutputStream::ToBuffer(const ObjectList& list) const {
  return list.Serialize().ToString().GetBuffer();
}

Buffer ListOutputStream::Operate(const Buffer&) {
  throw NotImplementedException(
      String("ListOutputStream::Operate requires changing the model for streams to be templates."));
}

}  // namespace kw
