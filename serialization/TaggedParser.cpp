#include "serialization/TaggedParser.h"

#include <memory>
#include <utility>

#include "foundation/Exception.h"
#include "serialization/LengthPrefix.h"
#include "serialization/TextView.h"

namespace kw {
namespace {

[[noreturn]] void ThrowNotFound(std::string_view sub) {
  throw ItemNotFoundException(String("SubString \"") + TextOf(sub) + String("\" not found."));
}

}  // namespace

// The frames of the three levels of an attribute list.
struct TaggedParser::ListFramings {
  ValueFraming list;
  ValueFraming item;
  ValueFraming text;
};

TaggedParser::ValueFraming TaggedParser::ValueFraming::Tags(std::string open, std::string close) {
  ValueFraming framing;
  framing.open_ = std::move(open);
  framing.close_ = std::move(close);
  return framing;
}

TaggedParser::ValueFraming TaggedParser::ValueFraming::LengthPrefix(std::string separator) {
  ValueFraming framing;
  framing.lengthPrefixed_ = true;
  framing.open_ = std::move(separator);
  return framing;
}

size_t TaggedParser::ValueFraming::WrappedLength(size_t valueLength) const {
  if (lengthPrefixed_) return LengthPrefixedSize(valueLength, open_.size());
  return open_.size() + valueLength + close_.size();
}

void TaggedParser::ValueFraming::AppendOpening(std::string& out, size_t valueLength) const {
  if (lengthPrefixed_) {
    char digits[20];
    out.append(digits, FormatDecimal(valueLength, digits));
  }
  out.append(open_);
}

void TaggedParser::ValueFraming::AppendClosing(std::string& out) const { out.append(close_); }

void TaggedParser::ValueFraming::Append(std::string& out, std::string_view value) const {
  AppendOpening(out, value.size());
  out.append(value);
  AppendClosing(out);
}

std::string_view TaggedParser::ValueFraming::Take(std::string_view& text) const {
  if (lengthPrefixed_) return TakeLengthPrefixed(text, open_);
  if (text.empty()) return text;
  const size_t open = text.find(open_);
  if (open == std::string_view::npos) ThrowNotFound(open_);
  const size_t start = open + open_.size();
  const size_t close = text.find(close_, start);
  if (close == std::string_view::npos) ThrowNotFound(close_);
  const std::string_view value = text.substr(start, close - start);
  text.remove_prefix(close + close_.size());
  return value;
}

TaggedParser::ValueFraming TaggedParser::FramingFor(const String& tagKey) const {
  return ValueFraming::Tags(std::string(ViewOf(OpenTag(tagKey))),
                            std::string(ViewOf(CloseTag(tagKey))));
}

TaggedParser::ListFramings TaggedParser::Framings() const {
  return ListFramings{FramingFor(String(ListTag)), FramingFor(String(AttributeTag)),
                      FramingFor(String(StringTag))};
}

String TaggedParser::OpenTag(const String& key) const {
  return GetProperty(String(OpenTagOpen)) + GetProperty(key) + GetProperty(String(OpenTagClose));
}

String TaggedParser::CloseTag(const String& key) const {
  return GetProperty(String(CloseTagOpen)) + GetProperty(key) + GetProperty(String(CloseTagClose));
}

String TaggedParser::Wrap(const String& value, const String& tagKey) const {
  std::string out;
  FramingFor(tagKey).Append(out, ViewOf(value));
  return TextOf(out);
}

String TaggedParser::Unwrap(String& text, const String& tagKey) const {
  std::string_view rest = ViewOf(text);
  String value = TextOf(FramingFor(tagKey).Take(rest));
  text = TextOf(rest);
  return value;
}

String TaggedParser::WriteAttribute(const Attribute& attribute) const {
  const ValueFraming framing = FramingFor(String(StringTag));
  std::string out;
  framing.Append(out, ViewOf(attribute.GetName()));
  framing.Append(out, ViewOf(attribute.GetValue()));
  return TextOf(out);
}

Attribute TaggedParser::ReadAttribute(const String& text) const {
  if (!text.NotEmpty()) return Attribute();
  const ValueFraming framing = FramingFor(String(StringTag));
  std::string_view rest = ViewOf(text);
  const std::string_view name = framing.Take(rest);
  const std::string_view value = framing.Take(rest);
  return Attribute(TextOf(name), TextOf(value));
}

AttributeList TaggedParser::ReadAttributeList(const String& text) const {
  return ReadAttributeListView(ViewOf(text));
}

AttributeList TaggedParser::ReadAttributeListView(std::string_view text) const {
  const ListFramings framings = Framings();
  std::string_view items = framings.list.Take(text);
  AttributeList attributes;
  while (!items.empty()) {
    std::string_view item = framings.item.Take(items);
    const std::string_view name = framings.text.Take(item);
    const std::string_view value = framings.text.Take(item);
    if (!item.empty()) {
      throw IncompatibleTypeException(String("Cannot handle non-attributes in attribute list."));
    }
    attributes.Adopt(std::make_unique<Attribute>(TextOf(name), TextOf(value)), false);
  }
  return attributes;
}

String TaggedParser::WriteAttributeList(const AttributeList& attributes) const {
  std::string out;
  AppendAttributeList(out, attributes);
  return TextOf(out);
}

// Measures every level first, so that the text is written in one pass into
// a block of its exact final size.
void TaggedParser::AppendAttributeList(std::string& out, const AttributeList& attributes) const {
  const ListFramings framings = Framings();
  auto attributeLength = [&](const Attribute& attribute) {
    return framings.text.WrappedLength(attribute.GetName().Length()) +
           framings.text.WrappedLength(attribute.GetValue().Length());
  };
  size_t itemsLength = 0;
  for (int i = 0; i < attributes.Count(); ++i) {
    itemsLength += framings.item.WrappedLength(attributeLength(attributes.Get(i)));
  }
  out.reserve(out.size() + framings.list.WrappedLength(itemsLength));
  framings.list.AppendOpening(out, itemsLength);
  for (int i = 0; i < attributes.Count(); ++i) {
    const Attribute& attribute = attributes.Get(i);
    framings.item.AppendOpening(out, attributeLength(attribute));
    framings.text.Append(out, ViewOf(attribute.GetName()));
    framings.text.Append(out, ViewOf(attribute.GetValue()));
    framings.item.AppendClosing(out);
  }
  framings.list.AppendClosing(out);
}

}  // namespace kw
