/*
 * Sets the two separator properties that give header blocks their syntax.
 */
#include "serialization/HTTPHeaderParser.h"

namespace kw {

void HTTPHeaderParser::Init() {
  AddProperty(ItemSeparator, "\r\n");
  AddProperty(NameValSeparator, ": ");
}

}  // namespace kw
