/*
 * Implements the tagged syntaxes over string views. ValueFraming frames one value either between
 * an opening and a closing tag, or behind a decimal length and a separator. The parser keeps three
 * framings (list, item, text), built from its properties in Initialised and read through
 * Framings(), which calls EnsureInitialised before returning them. Writing measures the exact
 * final size first and then fills one block through WriteText. Reading takes values off the front
 * of a view, so each level of a list is walked once.
 */
#include "serialization/TaggedParser.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/Exception.h"
#include "serialization/LengthPrefix.h"
#include "serialization/TextView.h"

namespace kw {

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
  // A length-prefixed value has no closing part, and the width of its prefix grows with the number
  // of digits, so LengthPrefixedSize computes the size from the value length and the separator
  // length; a tag framing such as "<String>" and "</String>" gives 8 + n + 9.
  if (lengthPrefixed_) return LengthPrefixedSize(valueLength, open_.size());
  return open_.size() + valueLength + close_.size();
}

char* TaggedParser::ValueFraming::WriteOpening(char* out, size_t valueLength) const {
  // Only a length prefix writes the length, ahead of the separator: for the value "ab" and the
  // separator "-" this writes "2-".
  if (lengthPrefixed_) out = WriteDecimal(out, valueLength);
  return std::copy(open_.begin(), open_.end(), out);
}

char* TaggedParser::ValueFraming::WriteClosing(char* out) const {
  return std::copy(close_.begin(), close_.end(), out);
}

char* TaggedParser::ValueFraming::Write(char* out, std::string_view value) const {
  out = WriteOpening(out, value.size());
  out = std::copy(value.begin(), value.end(), out);
  return WriteClosing(out);
}

std::string_view TaggedParser::ValueFraming::Take(std::string_view& text) const {
  if (lengthPrefixed_) return TakeLengthPrefixed(text, open_);
  // An empty text gives an empty value without any search for tags, so an empty input never
  // throws.
  if (text.empty()) return text;
  const size_t open = text.find(open_);
  // Any text before the opening tag is skipped.
  if (open == std::string_view::npos) ThrowSubStringNotFound(open_);
  const size_t start = open + open_.size();
  // The search for the closing tag starts after the opening tag, so the value ends at the first
  // closing tag that follows.
  const size_t close = text.find(close_, start);
  if (close == std::string_view::npos) ThrowSubStringNotFound(close_);
  const std::string_view value = text.substr(start, close - start);
  // The text is moved past the closing tag only after both tags have been found, so a throw above
  // leaves it unchanged.
  text.remove_prefix(close + close_.size());
  return value;
}

TaggedParser::ValueFraming TaggedParser::FramingFor(const String& tagKey) const {
  return ValueFraming::Tags(std::string(ViewOf(OpenTag(tagKey))),
                            std::string(ViewOf(CloseTag(tagKey))));
}

void TaggedParser::Initialised() {
  // This is aggregate initialisation, so the order must follow ListFramings' members: list, item,
  // text. FramingFor is virtual, so a subclass's framing is what gets cached here.
  framings_ = ListFramings{FramingFor(String(ListTag)), FramingFor(String(AttributeTag)),
                           FramingFor(String(StringTag))};
}

const TaggedParser::ListFramings& TaggedParser::Framings() const {
  EnsureInitialised();
  return framings_;
}

TaggedParser::ValueFraming TaggedParser::KnownFramingFor(const String& tagKey) const {
  const ListFramings& framings = Framings();
  // The three known tags reuse the cached framings. Any other key builds a new framing from the
  // properties on every call.
  if (tagKey == StringTag) return framings.text;
  if (tagKey == ListTag) return framings.list;
  if (tagKey == AttributeTag) return framings.item;
  return FramingFor(tagKey);
}

String TaggedParser::OpenTag(const String& key) const {
  // Three property lookups are joined. With XMLParser's properties, the key "StringTag" gives "<"
  // + "String" + ">".
  return GetProperty(String(OpenTagOpen)) + GetProperty(key) + GetProperty(String(OpenTagClose));
}

String TaggedParser::CloseTag(const String& key) const {
  return GetProperty(String(CloseTagOpen)) + GetProperty(key) + GetProperty(String(CloseTagClose));
}

String TaggedParser::Wrap(const String& value, const String& tagKey) const {
  const ValueFraming framing = KnownFramingFor(tagKey);
  // WriteText allocates exactly WrappedLength characters, so Write must fill every one of them.
  return WriteText(framing.WrappedLength(value.Length()),
                   [&](char* out) { framing.Write(out, ViewOf(value)); });
}

String TaggedParser::Unwrap(String& text, const String& tagKey) const {
  std::string_view rest = ViewOf(text);
  // Take moves only the local view; text is assigned after Take returns, so a throw leaves the
  // caller's text untouched.
  String value = TextOf(KnownFramingFor(tagKey).Take(rest));
  text = TextOf(rest);
  return value;
}

String TaggedParser::WriteAttribute(const Attribute& attribute) const {
  const ValueFraming& framing = Framings().text;
  const std::string_view name = ViewOf(attribute.GetName());
  const std::string_view value = ViewOf(attribute.GetValue());
  // The inner Write returns the end of the name, and that is where the value is written.
  return WriteText(framing.WrappedLength(name.size()) + framing.WrappedLength(value.size()),
                   [&](char* out) { framing.Write(framing.Write(out, name), value); });
}

Attribute TaggedParser::TakeAttribute(std::string_view& text) const {
  if (text.empty()) return Attribute();
  const ValueFraming& framing = Framings().text;
  const std::string_view name = framing.Take(text);
  const std::string_view value = framing.Take(text);
  return Attribute(TextOf(name), TextOf(value));
}

Attribute TaggedParser::ReadAttribute(const String& text) const {
  std::string_view rest = ViewOf(text);
  return TakeAttribute(rest);
}

AttributeList TaggedParser::ReadAttributeList(const String& text) const {
  return ReadAttributeListView(ViewOf(text));
}

AttributeList TaggedParser::ReadAttributeListView(std::string_view text) const {
  const ListFramings& framings = Framings();
  // Anything after the list's frame is ignored, because text is a local view that is not returned.
  std::string_view items = framings.list.Take(text);
  AttributeList attributes;
  while (!items.empty()) {
    // Each item is cut out first and the name and value are taken from it alone, so anything still
    // left in the item means the item held more than one attribute.
    std::string_view item = framings.item.Take(items);
    Attribute attribute = TakeAttribute(item);
    if (!item.empty()) {
      throw IncompatibleTypeException(String("Cannot handle non-attributes in attribute list."));
    }
    attributes.Adopt(std::make_unique<Attribute>(std::move(attribute)), false);
  }
  return attributes;
}

// The attributes of a list with the length of each one's written form
// (name and value, without the item frame), and the length of the items
// together and of the whole list.
struct TaggedParser::ListPlan {
  const ListFramings& framings;
  // Each attribute is paired with the length of its name and value written as text frames. The
  // pointers point into the AttributeList, so the plan is only valid while that list is unchanged.
  std::vector<std::pair<const Attribute*, size_t>> attributes;
  size_t itemsLength = 0;
  size_t length = 0;
};

TaggedParser::ListPlan TaggedParser::Plan(const AttributeList& attributes) const {
  // The framings are bound by reference, so the plan must not outlive this parser.
  ListPlan plan{Framings(), {}, 0, 0};
  plan.attributes.reserve(attributes.Count());
  for (int i = 0; i < attributes.Count(); ++i) {
    const Attribute& attribute = attributes.Get(i);
    // For example, in XMLParser the name "a" and the value "b" each take 8 + 1 + 9 = 18, giving
    // 36; the item tags add 11 + 12, giving 59.
    const size_t length = plan.framings.text.WrappedLength(attribute.GetName().Length()) +
                          plan.framings.text.WrappedLength(attribute.GetValue().Length());
    plan.attributes.emplace_back(&attribute, length);
    plan.itemsLength += plan.framings.item.WrappedLength(length);
  }
  plan.length = plan.framings.list.WrappedLength(plan.itemsLength);
  return plan;
}

char* TaggedParser::Write(char* out, const ListPlan& plan) const {
  const ListFramings& framings = plan.framings;
  // The list and item openings receive the length of their contents because a length prefix writes
  // it; tag framings ignore it.
  out = framings.list.WriteOpening(out, plan.itemsLength);
  for (const auto& [attribute, length] : plan.attributes) {
    out = framings.item.WriteOpening(out, length);
    out = framings.text.Write(out, ViewOf(attribute->GetName()));
    out = framings.text.Write(out, ViewOf(attribute->GetValue()));
    out = framings.item.WriteClosing(out);
  }
  return framings.list.WriteClosing(out);
}

// Every level is measured first, so the text is written in one pass into a
// block of its exact final size.
String TaggedParser::WriteAttributeList(const AttributeList& attributes) const {
  const ListPlan plan = Plan(attributes);
  return WriteText(plan.length, [&](char* out) { Write(out, plan); });
}

void TaggedParser::AppendAttributeList(std::string& out, const AttributeList& attributes) const {
  const ListPlan plan = Plan(attributes);
  const size_t start = out.size();
  // The string is resized before data() is taken, because resizing may move its storage; Write
  // then fills exactly the new tail.
  out.resize(start + plan.length);
  Write(out.data() + start, plan);
}

}  // namespace kw
