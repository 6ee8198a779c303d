/*
 * Sets the angle-bracket tag characters and the tag names that TaggedParser uses to build its
 * framings.
 */
#include "serialization/XMLParser.h"

namespace kw {

void XMLParser::Init() {
  AddProperty(NameValSeparator, "=");
  AddProperty(OpenTagOpen, "<");
  AddProperty(OpenTagClose, ">");
  AddProperty(CloseTagOpen, "</");
  AddProperty(CloseTagClose, ">");
  AddProperty(StringTag, "String");
  AddProperty(ListTag, "List");
  AddProperty(AttributeTag, "Attribute");
}

}  // namespace kw
