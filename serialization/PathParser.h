#pragma once

// The "PathParser" syntax of Path: components separated by a backslash, each
// "name=value" (the plain syntax otherwise).

#include "serialization/SerializationParser.h"

namespace kw {

class PathParser : public SerializationParser {
 public:
  PathParser() : SerializationParser("PathParser") {}
  PathParser* Clone() const override { return new PathParser(*this); }

  // "ItemSeparator" = "\", "PropertySeparator" = ";", "NameValSeparator" = "=".
  void Init() override;
};

}  // namespace kw
