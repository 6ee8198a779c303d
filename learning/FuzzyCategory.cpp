/*
 * Implements a triangular fuzzy category over an interval. The constructor rejects empty or
 * reversed intervals. Membership rises linearly from 0 at the low end to 1 at the centre and falls
 * back to 0 at the high end, while WidthAt and Area measure the triangle cut at a membership
 * level. The arithmetic and string operators always throw.
 */
#include "learning/FuzzyCategory.h"

#include "foundation/Exception.h"

namespace kw {

FuzzyCategory::FuzzyCategory(const NewString& name, Double low, Double high)
    : name_(name), interval_(low, high) {
  // This check keeps halfWidth positive, so Membership never divides by zero.
  if (low >= high) {
    throw IncompatibleTypeException(String(
        "The high value cannot be lower than or equal to the low value in a Fuzzy Category."));
  }
}

Double FuzzyCategory::Center() const {
  return interval_.GetLow() + (interval_.GetHigh() - interval_.GetLow()) / 2;
}

Double FuzzyCategory::Membership(Double x) const {
  if (!interval_.Contains(x)) return 0.0;
  const Double centre = Center();
  const Double halfWidth = (interval_.GetHigh() - interval_.GetLow()) / 2;
  // With [0, 10] and x = 2.5, the centre is 5 and the result is (5 - 2.5 - 0) / 5 = 0.5. At x = 10
  // it is (5 - 5 - 0) / 5 = 0.
  return (centre - (centre - x).Abs() - interval_.GetLow()) * (1.0 / halfWidth);
}

Double FuzzyCategory::WidthAt(Double level) const {
  return (interval_.GetHigh() - interval_.GetLow()) * (1.0 - level);
}

Double FuzzyCategory::Area(Double level) const { return WidthAt(level) * level; }

bool FuzzyCategory::Overlaps(const FuzzyCategory& other) const {
  return interval_.Contains(other.interval_.GetLow()) ||
         interval_.Contains(other.interval_.GetHigh());
}

FuzzyCategory FuzzyCategory::operator+(const FuzzyCategory&) const {
  throw NotImplementedException(String("FuzzyCategory::operator+ not implemented."));
}

FuzzyCategory FuzzyCategory::operator-(const FuzzyCategory&) const {
  throw NotImplementedException(String("FuzzyCategory::operator- not implemented."));
}

FuzzyCategory& FuzzyCategory::operator+=(const FuzzyCategory&) {
  throw NotImplementedException(String("FuzzyCategory::operator+= not implemented."));
}

FuzzyCategory::operator NewString() const {
  throw NotImplementedException(String("FuzzyCategory::operator NewString() not implemented."));
}

}  // namespace kw
