// Feeds arbitrary bytes to the readers of the "SERIALIZE" text: the
// attribute-list reader, the item walk of SerializedObject, Decapsulate and
// the object layout (an AttributeList read back through Deserialize). Every
// input must either read or fail with an exception of the library; a list
// that reads must be written back and read again unchanged.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/Exception.h"
#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"
#include "serialization/SerializeParser.h"
#include "serialization/SerializedObject.h"

namespace {

void ReadListAndRoundTrip(const kw::SerializeParser& parser, std::string_view text) {
  kw::AttributeList list;
  try {
    list = parser.ReadAttributeListView(text);
  } catch (const kw::Exception&) {
    return;
  }
  const kw::String written = parser.WriteAttributeList(list);
  if (parser.ReadAttributeList(written) != list) __builtin_trap();
}

void WalkItems(std::string_view text) {
  kw::SerializedObject items(text);
  try {
    while (items.HasMore()) items.Next();
  } catch (const kw::Exception&) {
  }
}

void Decapsulate(std::string_view text) {
  kw::SerializedObject object(text);
  try {
    object.Decapsulate();
  } catch (const kw::Exception&) {
  }
}

void ReadObject(std::string_view text) {
  kw::AttributeList object;
  try {
    object.Deserialize(kw::SerializedObject(text));
  } catch (const kw::Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto* parser = dynamic_cast<const kw::SerializeParser*>(
      kw::ParserFactory::Instance().GetParser(kw::String("SERIALIZE")));
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadListAndRoundTrip(*parser, text);
  WalkItems(text);
  Decapsulate(text);
  ReadObject(text);
  return 0;
}
