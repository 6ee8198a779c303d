#pragma once

// The straight line through two points, with an exact integral.

#include "learning/ContinuousFunction.h"

namespace kw {

class LinearFunction : public ContinuousFunction {
 public:
  // The line through (x1, y1) and (x2, y2). Two points with the same x fail
  // with DivisionByZeroException.
  LinearFunction(Double x1, Double x2, Double y1, Double y2);
  LinearFunction* Clone() const override { return new LinearFunction(*this); }

  // (b - a) * min(F(a), F(b)) + (b - a) * |F(b) - F(a)| / 2.
  Double Integrate(Double a, Double b) const override;
  // slope * x + intercept.
  Double F(Double x) const override { return slope_ * x + intercept_; }

  Double GetSlope() const { return slope_; }
  Double GetIntercept() const { return intercept_; }

 private:
  Double slope_;
  Double intercept_;
};

}  // namespace kw
