/*
 * The plain syntax base. Its property table is filled lazily by Init. Wrap and Unwrap are the
 * hooks that subclasses override. Writing and reading attributes and attribute lists are built on
 * those hooks. ReadAttribute splits at the first NameValSeparator, and ReadAttributeList splits at
 * every ItemSeparator, both through TakePiece.
 */
#include "serialization/SerializationParser.h"

#include <utility>

#include "serialization/TextView.h"

namespace kw {
namespace {

// Splits off the text before the first separator; rest becomes what follows
// the separator. Without a separator (or with an empty one) the whole text
// is taken and rest becomes empty; found tells which happened.
std::string_view TakePiece(std::string_view& rest, std::string_view separator, bool& found) {
  // An empty separator counts as absent, since find("") would match at 0. For "a=1;b=2" with ";":
  // piece "a=1", rest "b=2", found true; next call piece "b=2", rest "", found false.
  const size_t end = separator.empty() ? std::string_view::npos : rest.find(separator);
  found = end != std::string_view::npos;
  const std::string_view piece = rest.substr(0, end);
  rest.remove_prefix(found ? end + separator.size() : rest.size());
  return piece;
}

}  // namespace

SerializationParser::SerializationParser(const char* key) {
  // The name and the type name are both key, under which the factory stores the parser.
  SetName(String(key));
  SetType(String(key));
}

void SerializationParser::Init() {
  AddProperty(ItemSeparator, ";");
  AddProperty(NameValSeparator, "=");
}

void SerializationParser::AddProperty(const char* key, const char* value) {
  properties_.Add(String(key), String(value), false);
}

void SerializationParser::EnsureInitialised() const {
  if (initialised_) return;
  auto* self = const_cast<SerializationParser*>(this);
  self->Init();
  // The flag is set before Initialised because Initialised reads the properties, and Properties
  // calls EnsureInitialised, which would otherwise run Init again.
  initialised_ = true;  // Initialised reads the properties
  try {
    self->Initialised();
  } catch (...) {
    // Clearing the flag makes the next use retry; rows that Init already added stay, since
    // AddProperty keeps present keys.
    initialised_ = false;
    throw;
  }
}

const AttributeList& SerializationParser::Properties() const {
  EnsureInitialised();
  return properties_;
}

String SerializationParser::GetProperty(const String& key) const {
  return Properties().Find(key).GetValue();
}

std::string SerializationParser::PropertyText(const char* key) const {
  return std::string(ViewOf(GetProperty(String(key))));
}

String SerializationParser::Wrap(const String& value, const String&) const { return value; }

String SerializationParser::Unwrap(String& text, const String&) const {
  // The base consumes all of text, leaving it empty.
  String value = std::move(text);
  text = String();
  return value;
}

String SerializationParser::WriteAttribute(const Attribute& attribute) const {
  const String tag(StringTag);
  String text = Wrap(attribute.GetName(), tag);
  // An empty value omits the separator; ReadAttribute then reads "a" back as a with an empty
  // value.
  if (attribute.GetValue().NotEmpty()) {
    text += GetProperty(String(NameValSeparator));
    text += Wrap(attribute.GetValue(), tag);
  }
  return text;
}

Attribute SerializationParser::ReadAttribute(const String& text) const {
  if (!text.NotEmpty()) return Attribute();
  const std::string separator = PropertyText(NameValSeparator);
  const String tag(StringTag);
  std::string_view rest = ViewOf(text);
  bool found = false;
  String name = TextOf(TakePiece(rest, separator, found));
  // Only the first separator splits, so "a=b=c" gives a and "b=c".
  String value = TextOf(rest);
  String readName = Unwrap(name, tag);
  // The name is unwrapped even without a separator; without one the value is empty and is not
  // unwrapped.
  String readValue = found ? Unwrap(value, tag) : String();
  return Attribute(std::move(readName), std::move(readValue));
}

AttributeList SerializationParser::ReadAttributeList(const String& text) const {
  AttributeList attributes;
  const std::string separator = PropertyText(ItemSeparator);
  std::string_view rest = ViewOf(text);
  // An empty text skips the loop. "a;" yields a and then an empty attribute, because the empty
  // text after the last separator is still read.
  bool found = !rest.empty();
  while (found) {
    const String piece = TextOf(TakePiece(rest, separator, found));
    attributes.Adopt(std::make_unique<Attribute>(ReadAttribute(piece)), false);
  }
  return attributes;
}

String SerializationParser::WriteAttributeList(const AttributeList& attributes) const {
  const String separator = GetProperty(String(ItemSeparator));
  std::string text;
  for (int i = 0; i < attributes.Count(); ++i) {
    // Separators go only between items, never after the last.
    if (i > 0) text.append(ViewOf(separator));
    text.append(ViewOf(WriteAttribute(attributes.Get(i))));
  }
  return TextOf(text);
}

}  // namespace kw
