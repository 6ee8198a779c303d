#pragma once

// The membership degrees of one number in the categories of one fuzzy set,
// in category order: a Vector under its own type.

#include "learning/Vector.h"

namespace kw {

class FuzzyValue : public Vector {
 public:
  FuzzyValue() = default;
  explicit FuzzyValue(const Vector& memberships) : Vector(memberships) {}
  FuzzyValue(const FuzzyValue& other) = default;
  FuzzyValue& operator=(const FuzzyValue& other) = default;
  FuzzyValue& operator=(const Vector& memberships) {
    Vector::operator=(memberships);
    return *this;
  }
  FuzzyValue* Clone() const override { return new FuzzyValue(*this); }
};

}  // namespace kw
