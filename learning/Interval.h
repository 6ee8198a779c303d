/*
 * Stores a closed range as two bounds that can be set independently; nothing keeps low at or below
 * high, so with swapped bounds Width is negative and Contains is false for every x. Equality
 * compares both bounds exactly.
 */
#pragma once

// A closed range [low, high] of numbers.

#include "foundation/Double.h"
#include "foundation/Object.h"

namespace kw {

class Interval : public Object {
 public:
  Interval() = default;
  Interval(Double low, Double high) : low_(low), high_(high) {}
  Interval* Clone() const override { return new Interval(*this); }

  Double GetLow() const { return low_; }
  Double GetHigh() const { return high_; }
  void SetLow(Double low) { low_ = low; }
  void SetHigh(Double high) { high_ = high; }

  // low <= x <= high.
  bool Contains(Double x) const { return low_ <= x && x <= high_; }
  // high - low.
  Double Width() const { return high_ - low_; }

  bool operator==(const Interval& other) const {
    return low_ == other.low_ && high_ == other.high_;
  }
  bool operator!=(const Interval& other) const { return !(*this == other); }

 private:
  Double low_;
  Double high_;
};

}  // namespace kw
