#include "net/FormData.h"

#include "serialization/ParserFactory.h"

namespace kw {
namespace {

SerializationParser& QueryString() {
  return *ParserFactory::Instance().GetParser(String("QueryStringParser"));
}

}  // namespace

FormData::FormData(const AttributeList& pairs) : pairs_(pairs), size_(ToBuffer().Length()) {}

FormData::FormData(const Buffer& text)
    : pairs_(QueryString().ReadAttributeList(String(text))), size_(text.Length()) {}

Buffer FormData::ToBuffer() const {
  const String text = QueryString().WriteAttributeList(pairs_);
  return Buffer(text.Data(), text.Length());
}

}  // namespace kw
