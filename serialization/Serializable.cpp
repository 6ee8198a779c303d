/*
 * Writes an object as text of two sections and rebuilds it from that text. Serialize takes the
 * class's property list, adds TYPE, NAME and the lifetime, then writes the properties and the
 * members through the layout parser. Both are stored as attributes "MEM" and "PROP" of one list.
 * Deserialize reverses this in two steps: Split reads the sections, then DeserializeSections
 * passes the properties to ReadPropertyList, applies the standard ones and hands the members to
 * SetAllMembers. Every entry point first resolves its parser through ObjectLayoutParser.
 */
#include "serialization/Serializable.h"

#include <memory>
#include <string>
#include <utility>

#include "foundation/Exception.h"
#include "foundation/Time.h"
#include "serialization/AttributeList.h"
#include "serialization/ParserFactory.h"
#include "serialization/SerializeParser.h"
#include "serialization/TextView.h"

namespace kw {
namespace {

// Section and property keys; the reader looks up exactly these texts, so renaming one makes
// earlier texts unreadable.
constexpr const char* kMembers = "MEM";
constexpr const char* kProperties = "PROP";
constexpr const char* kType = "TYPE";
constexpr const char* kName = "NAME";
constexpr const char* kEternal = "Eternal";
constexpr const char* kCreated = "Created";
constexpr const char* kExpires = "Expires";
constexpr const char* kDirective = "Expired Use Directive";

// The value of the section or property key of list; a missing one fails
// with ItemNotFoundException naming it.
const String& ValueOf(const AttributeList& list, const char* key, const char* where) {
  const int position = list.IndexOf(String(key));
  if (position < 0) {
    throw ItemNotFoundException(String("\"") + String(key) + String("\" not found in the ") +
                                String(where) + String(" of a serialized object."));
  }
  // The reference points into list, so list must outlive its use.
  return list.Get(position).GetValue();
}

}  // namespace

const SerializeParser* Serializable::ObjectLayoutParser(const SerializationParser* parser) {
  // A null parser means "SERIALIZE"; any other must derive from SerializeParser. The message names
  // Serialize even when Deserialize is the caller.
  const SerializationParser& chosen = ParserFactory::ParserOrDefault(parser);
  const auto* layout = dynamic_cast<const SerializeParser*>(&chosen);
  if (layout == nullptr) {
    throw IncompatibleTypeException(
        String("An incompatible type has been passed in a call to Serializable::Serialize."));
  }
  return layout;
}

SerializedObject Serializable::Serialize() const { return Serialize(nullptr); }

SerializedObject Serializable::Serialize(const SerializationParser* parser) const {
  const SerializeParser* layout = ObjectLayoutParser(parser);
  AttributeList properties = GetPropertyList();
  properties.Add(String(kType), type_);
  properties.Add(String(kName), name_);
  // An eternal object writes only Eternal=T; a mortal one writes Created, Expires and the
  // directive, which ApplyProperties expects when Eternal is absent.
  if (IsEternal()) {
    properties.Add(String(kEternal), String("T"));
  } else {
    properties.Add(String(kCreated), GetCreated().ToString());
    properties.Add(String(kExpires), GetExpires().ToString());
    properties.Add(String(kDirective), DirectiveName(GetExpiredUseDirective()));
  }
  // The properties are written before the members, the order a stream-bound parser needs.
  String propertyText = layout->WriteList(properties);
  // The lambda defers GetAllMembers so that WriteMembers decides when nested objects write their
  // lists.
  String memberText = layout->WriteMembers([&] { return GetAllMembers(layout); });
  AttributeList sections;
  // Split finds the sections by name, so their order in the text does not matter to it.
  sections.Adopt(std::make_unique<Attribute>(String(kMembers), std::move(memberText)));
  sections.Adopt(std::make_unique<Attribute>(String(kProperties), std::move(propertyText)));
  std::string text;
  layout->AppendAttributeList(text, sections);
  return SerializedObject(std::move(text));
}

void Serializable::Deserialize(const SerializedObject& text) { Deserialize(nullptr, text); }

void Serializable::Deserialize(const SerializationParser* parser, const SerializedObject& text) {
  const SerializeParser* layout = ObjectLayoutParser(parser);
  AttributeList properties;
  AttributeList members;
  Split(layout, text, properties, members);
  DeserializeSections(layout, properties, members);
}

void Serializable::DeserializeSections(const SerializationParser* parser,
                                       const AttributeList& properties,
                                       const AttributeList& members) {
  const SerializeParser* layout = ObjectLayoutParser(parser);
  ReadPropertyList(properties);
  ApplyProperties(properties);
  SetAllMembers(members, layout);
}

void Serializable::Split(const SerializationParser* parser, const SerializedObject& serialized,
                         AttributeList& properties, AttributeList& members) {
  const SerializeParser* layout = ObjectLayoutParser(parser);
  // propertyText and memberText refer into sections, which lives until the function returns.
  const AttributeList sections = layout->ReadAttributeListView(serialized.View());
  const String& propertyText = ValueOf(sections, kProperties, "sections");
  const String& memberText = ValueOf(sections, kMembers, "sections");
  // Both sections must be present, or ValueOf throws before either list is read.
  properties = layout->ReadList(propertyText);
  members = layout->ReadList(memberText);
}

const String& Serializable::TypeOf(const AttributeList& properties) {
  return ValueOf(properties, kType, "properties");
}

void Serializable::ApplyProperties(const AttributeList& properties) {
  SetType(TypeOf(properties));
  SetName(ValueOf(properties, kName, "properties"));
  const int eternal = properties.IndexOf(String(kEternal));
  // Eternal with any value other than "T" makes the object mortal, yet Created and Expires are not
  // read in that case.
  if (eternal >= 0) {
    SetEternal(properties.Get(eternal).GetValue() == "T");
    return;
  }
  // A text without "Eternal" was written by a mortal object.
  SetEternal(false);
  // A mortal text must carry Created and Expires, or ItemNotFoundException names the missing one.
  SetCreated(Time::FromString(ValueOf(properties, kCreated, "properties")));
  SetExpires(Time::FromString(ValueOf(properties, kExpires, "properties")));
  // The directive is optional; an absent or unknown name leaves the current directive unchanged.
  const int position = properties.IndexOf(String(kDirective));
  if (position < 0) return;
  const String& directive = properties.Get(position).GetValue();
  if (directive == DirectiveName(EXPIRED_CONTINUE)) SetExpiredUseDirective(EXPIRED_CONTINUE);
  if (directive == DirectiveName(EXPIRED_DISCARD)) SetExpiredUseDirective(EXPIRED_DISCARD);
}

// The base hooks below are empty, so a class without members writes an empty MEM list.
AttributeList Serializable::GetAllMembers(const SerializationParser*) const {
  return AttributeList();
}

void Serializable::SetAllMembers(const AttributeList&, const SerializationParser*) {}

AttributeList Serializable::GetPropertyList() const { return AttributeList(); }

void Serializable::ReadPropertyList(const AttributeList&) {}

}  // namespace kw
