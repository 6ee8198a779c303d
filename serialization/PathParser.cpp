/*
 * Fills the path syntax rows; a row already present is kept.
 */
#include "serialization/PathParser.h"

namespace kw {

void PathParser::Init() {
  AddProperty(ItemSeparator, "\\");
  AddProperty(PropertySeparator, ";");
  AddProperty(NameValSeparator, "=");
}

}  // namespace kw
