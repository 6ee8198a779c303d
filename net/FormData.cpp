/*
 * Form bodies keep parsed pairs plus, once a field is added, the exact text in insertion order,
 * which ToBuffer then prefers over rewriting the pairs.
 */
#include "net/FormData.h"

#include "foundation/TextBuilder.h"
#include "serialization/ParserFactory.h"

namespace kw {
namespace {

SerializationParser& QueryString() {
  return *ParserFactory::Instance().GetParser(String("QueryStringParser"));
}

}  // namespace

FormData::FormData(const AttributeList& pairs) : pairs_(pairs) { size_ = ToBuffer().Length(); }

FormData::FormData(const Buffer& text)
    : pairs_(QueryString().ReadAttributeList(String(text))), size_(text.Length()) {}

void FormData::AddField(const String& name, const String& value) {
  // On the first added field the existing pairs are written once, so they stay ahead of new ones;
  // e.g. pairs a=1 then AddField("b", "2") give "a=1&b=2".
  if (!ordered_ && pairs_.Count() > 0) orderedText_ = QueryString().WriteAttributeList(pairs_);
  ordered_ = true;
  AttributeList field;
  field.Add(name, value);
  TextBuilder text;
  text.Add(orderedText_);
  if (orderedText_.Length() > 0) text.Add('&');
  text.Add(QueryString().WriteAttributeList(field));
  orderedText_ = text.ToString();
  pairs_.Add(name, value);
  size_ = orderedText_.Length();
}

Buffer FormData::ToBuffer() const {
  if (ordered_) return Buffer(orderedText_.Data(), orderedText_.Length());
  const String text = QueryString().WriteAttributeList(pairs_);
  return Buffer(text.Data(), text.Length());
}

}  // namespace kw
