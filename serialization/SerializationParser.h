#pragma once

// A serialization parser fixes the concrete syntax in which values,
// attributes and attribute lists are written and read. This base is the
// plain syntax: "name=value" items joined by ";", values as they are:
//
//   SerializationParser plain;
//   plain.WriteAttributeList(list);          // "a=1;b=2"
//   plain.ReadAttributeList("a=1;b=2");      // {a = 1, b = 2}
//
// The syntax settings are the parser's properties (an attribute table keyed
// by the names below), filled by Init on first lookup. Each parser's Init
// adds only its own rows; looking up an absent key fails with
// ItemNotFoundException.
//
// Parsers are normally the shared prototypes of the ParserFactory, whose
// properties are filled before they are handed out; all operations are const
// and may then be called from any thread. A parser made elsewhere fills its
// properties on first use and is used by one thread until then.

#include <string>
#include <string_view>

#include "serialization/Attribute.h"
#include "serialization/AttributeList.h"

namespace kw {

// Property keys; each constant holds its own name.
inline constexpr char ItemSeparator[] = "ItemSeparator";
inline constexpr char NameValSeparator[] = "NameValSeparator";
inline constexpr char PropertySeparator[] = "PropertySeparator";
inline constexpr char OpenTagOpen[] = "OpenTagOpen";
inline constexpr char OpenTagClose[] = "OpenTagClose";
inline constexpr char CloseTagOpen[] = "CloseTagOpen";
inline constexpr char CloseTagClose[] = "CloseTagClose";
inline constexpr char StringTag[] = "StringTag";
inline constexpr char ListTag[] = "ListTag";
inline constexpr char AttributeTag[] = "AttributeTag";

class SerializationParser : public Serializable {
 public:
  // The base parser: name and type name empty.
  SerializationParser() = default;
  SerializationParser* Clone() const override { return new SerializationParser(*this); }

  // Adds this parser's property rows (keeping rows already present).
  virtual void Init();
  // Runs Init now unless it has run; afterwards the parser is only read.
  void EnsureInitialised() const;
  // The value of property key; fails with ItemNotFoundException when absent.
  virtual String GetProperty(const String& key) const;
  // The text form of one value; tagKey names the kind of value ("StringTag").
  virtual String Wrap(const String& value, const String& tagKey) const;
  // Takes the first value off the front of text, returns it and leaves the
  // rest in text. The base takes the whole text.
  virtual String Unwrap(String& text, const String& tagKey) const;
  // Wrap(name), then, when the value is not empty, "NameValSeparator" and
  // Wrap(value).
  virtual String WriteAttribute(const Attribute& attribute) const;
  // Splits text at the first "NameValSeparator" and unwraps both pieces; a
  // missing value is empty, an empty text an empty attribute.
  virtual Attribute ReadAttribute(const String& text) const;
  // Splits text at every "ItemSeparator" and reads each piece as an
  // attribute; the first of a name wins. An empty text is an empty list.
  virtual AttributeList ReadAttributeList(const String& text) const;
  // The attributes in list order, joined by "ItemSeparator".
  virtual String WriteAttributeList(const AttributeList& attributes) const;

 protected:
  // A parser registered under key: name and type name key.
  explicit SerializationParser(const char* key);
  // Called once after Init, for parsers that derive settings from their
  // properties.
  virtual void Initialised() {}
  // Adds the row key = value unless key is present.
  void AddProperty(const char* key, const char* value);
  // The rows, filled first when needed.
  const AttributeList& Properties() const;
  std::string PropertyText(const char* key) const;

 private:
  mutable AttributeList properties_;
  mutable bool initialised_ = false;
};

}  // namespace kw
