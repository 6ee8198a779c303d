#pragma once

// The "XMLParser" syntax: values between tags, "<String>hello</String>".
// Attribute lists are written as
//   <List><Attribute><String>name</String><String>value</String></Attribute>...</List>
// Elements of one tag do not nest and nothing is escaped, so a value that
// holds the closing tag of its element cannot be read back whole. The
// object layout of Serializable cannot be written in this syntax.

#include "serialization/TaggedParser.h"

namespace kw {

class XMLParser : public TaggedParser {
 public:
  XMLParser() : TaggedParser("XMLParser") {}
  XMLParser* Clone() const override { return new XMLParser(*this); }

  // The tag characters and the tags "String", "List" and "Attribute".
  void Init() override;
};

}  // namespace kw
