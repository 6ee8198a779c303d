// Feeds arbitrary text to the XML, query-string and HTTP-header parsers (the
// first byte picks one). A list or attribute that reads must be written and
// read back unchanged; what a parser refuses it refuses with an exception of
// the library. The plain syntaxes write a list of one attribute with an empty
// name and value as an empty text, which reads as no attribute at all: that
// list is the one they cannot write, and it is not checked.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/Exception.h"
#include "fuzz/FuzzSupport.h"
#include "serialization/Attribute.h"
#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"
#include "serialization/XMLParser.h"

namespace {

using kw::fuzz::Require;

bool IsOneEmptyAttribute(const kw::AttributeList& list) {
  return list.Count() == 1 && !list.Get(0).GetName().NotEmpty() &&
         !list.Get(0).GetValue().NotEmpty();
}

void ReadListAndRoundTrip(const kw::SerializationParser& parser, const kw::String& text,
                          bool plain) {
  kw::AttributeList list;
  try {
    list = parser.ReadAttributeList(text);
  } catch (const kw::Exception&) {
    return;
  }
  if (plain && IsOneEmptyAttribute(list)) return;
  Require(parser.ReadAttributeList(parser.WriteAttributeList(list)) == list,
          "a list read and written does not read back the same");
}

void ReadAttributeAndRoundTrip(const kw::SerializationParser& parser, const kw::String& text) {
  kw::Attribute attribute;
  try {
    attribute = parser.ReadAttribute(text);
  } catch (const kw::Exception&) {
    return;
  }
  Require(parser.ReadAttribute(parser.WriteAttribute(attribute)) == attribute,
          "an attribute read and written does not read back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kw::SerializationParser* const parsers[] = {
      kw::ParserFactory::Instance().GetParser(kw::String("XMLParser")),
      kw::ParserFactory::Instance().GetParser(kw::String("QueryStringParser")),
      kw::ParserFactory::Instance().GetParser(kw::String("HTTPHeaderParser")),
  };
  if (size == 0) return 0;
  const kw::SerializationParser& parser = *parsers[data[0] % 3];
  const bool plain = dynamic_cast<const kw::XMLParser*>(&parser) == nullptr;
  const kw::String text =
      kw::TextOf(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  ReadListAndRoundTrip(parser, text, plain);
  ReadAttributeAndRoundTrip(parser, text);
  return 0;
}
