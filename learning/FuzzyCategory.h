#pragma once

// A named triangular fuzzy category over [low, high]: membership 0 at both
// ends and 1 at the centre. Categories compare by their centres.
//
//   FuzzyCategory warm("C1", 0.0, 10.0);
//   warm.Membership(2.5);   // 0.5

#include "foundation/NewString.h"
#include "learning/Interval.h"

namespace kw {

class FuzzyCategory : public Object {
 public:
  FuzzyCategory() = default;
  // Fails with IncompatibleTypeException when low >= high.
  FuzzyCategory(const NewString& name, Double low, Double high);
  FuzzyCategory* Clone() const override { return new FuzzyCategory(*this); }

  const NewString& GetName() const { return name_; }
  const Interval& GetInterval() const { return interval_; }

  // low + (high - low) / 2.
  Double Center() const;
  // 1 - |x - centre| / half-width inside the interval, 0 outside.
  Double Membership(Double x) const;
  // The width of the triangle at a membership level: (high - low) * (1 - level).
  Double WidthAt(Double level) const;
  // WidthAt(level) * level.
  Double Area(Double level) const;
  // This interval contains other's low or other's high. (A category that
  // strictly contains this one does not overlap it by this test.)
  bool Overlaps(const FuzzyCategory& other) const;

  bool operator==(const FuzzyCategory& other) const { return Center() == other.Center(); }
  bool operator!=(const FuzzyCategory& other) const { return Center() != other.Center(); }
  bool operator<(const FuzzyCategory& other) const { return Center() < other.Center(); }
  bool operator>(const FuzzyCategory& other) const { return Center() > other.Center(); }
  bool operator<=(const FuzzyCategory& other) const { return Center() <= other.Center(); }
  bool operator>=(const FuzzyCategory& other) const { return Center() >= other.Center(); }

  // Not supported: each fails with NotImplementedException.
  FuzzyCategory operator+(const FuzzyCategory& other) const;
  FuzzyCategory operator-(const FuzzyCategory& other) const;
  FuzzyCategory& operator+=(const FuzzyCategory& other);
  explicit operator NewString() const;

 private:
  NewString name_;
  Interval interval_;
};

}  // namespace kw
