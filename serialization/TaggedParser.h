#pragma once

// The common base of the tagged syntaxes ("SERIALIZE" and "XMLParser"), in
// which every value carries its own frame and values nest:
//
//   attribute:       Wrap(name) + Wrap(value)
//   attribute list:  Wrap over the items Wrap(attribute), in list order
//
// The frame of a value is given by ValueFraming: here the tags of the
// properties ("<String>value</String>" for "StringTag" in "XMLParser");
// "SERIALIZE" frames with a length prefix instead. Lists are framed with the
// "ListTag" and their items with the "AttributeTag" (in "SERIALIZE" every
// frame is the same length prefix), so a list written here reads back whole.
//
// Reading walks views of the text: a list of n items is read in one pass.

#include <cstddef>
#include <string>
#include <string_view>

#include "serialization/SerializationParser.h"

namespace kw {

class TaggedParser : public SerializationParser {
 public:
  TaggedParser* Clone() const override { return new TaggedParser(*this); }

  // "OpenTagOpen" + property key + "OpenTagClose".
  String OpenTag(const String& key) const;
  // "CloseTagOpen" + property key + "CloseTagClose".
  String CloseTag(const String& key) const;

  String Wrap(const String& value, const String& tagKey) const override;
  // An empty text gives an empty value. Otherwise the value is the text
  // between the first opening tag and the first closing tag after it (values
  // of one tag do not nest), and text becomes what follows the closing tag.
  // A missing tag fails with ItemNotFoundException "SubString \"<tag>\" not
  // found."; text is then unchanged.
  String Unwrap(String& text, const String& tagKey) const override;
  String WriteAttribute(const Attribute& attribute) const override;
  // An empty text is an empty attribute; otherwise the name and then the
  // value are unwrapped.
  Attribute ReadAttribute(const String& text) const override;
  // Unwraps the list, then reads its items as attributes until none is left
  // (an empty item is an empty attribute); the first of a name wins. An item
  // holding more than a name and a value fails with IncompatibleTypeException
  // "Cannot handle non-attributes in attribute list.".
  AttributeList ReadAttributeList(const String& text) const override;
  String WriteAttributeList(const AttributeList& attributes) const override;

  // ReadAttributeList of a view, for callers that hold the text elsewhere.
  AttributeList ReadAttributeListView(std::string_view text) const;
  // Appends WriteAttributeList(attributes) to out.
  void AppendAttributeList(std::string& out, const AttributeList& attributes) const;

 protected:
  // How one value is framed: between two tags, or behind a length prefix.
  class ValueFraming {
   public:
    static ValueFraming Tags(std::string open, std::string close);
    static ValueFraming LengthPrefix(std::string separator);

    size_t WrappedLength(size_t valueLength) const;
    // Each writes at out and returns the end of what it wrote.
    char* WriteOpening(char* out, size_t valueLength) const;
    char* WriteClosing(char* out) const;
    char* Write(char* out, std::string_view value) const;
    // Takes the first value off the front of text (see Unwrap).
    std::string_view Take(std::string_view& text) const;

   private:
    bool lengthPrefixed_ = false;
    std::string open_;  // the separator of a length prefix
    std::string close_;
  };

  // The frames of the three levels of an attribute list.
  struct ListFramings {
    ValueFraming list;
    ValueFraming item;
    ValueFraming text;
  };

  TaggedParser() = default;
  explicit TaggedParser(const char* key) : SerializationParser(key) {}
  // The frame of a value of tagKey.
  virtual ValueFraming FramingFor(const String& tagKey) const;
  // Takes the frames of the lists from the properties.
  void Initialised() override;
  const ListFramings& Framings() const;
  // FramingFor(tagKey), from the frames taken at initialisation when it is
  // one of theirs.
  ValueFraming KnownFramingFor(const String& tagKey) const;

 private:
  struct ListPlan;
  // Takes a name and a value off the front of text; an empty text is an
  // empty attribute.
  Attribute TakeAttribute(std::string_view& text) const;
  // Measures the written form of attributes, level by level.
  ListPlan Plan(const AttributeList& attributes) const;
  char* Write(char* out, const ListPlan& plan) const;

  ListFramings framings_;
};

}  // namespace kw
