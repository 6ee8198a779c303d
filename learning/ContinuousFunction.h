#pragma once

// A function of one number with numeric integration (adaptive Simpson's rule)
// and numeric derivatives. Subclasses supply F; the arithmetic is that of
// Double, whose division fails with DivisionByZeroException on a zero divisor.
//
//   LinearFunction line(0.0, 1.0, 0.0, 2.0);   // through (0, 0) and (1, 2)
//   double area = line.Integrate(0.0, 1.0);    // 1

#include "foundation/Double.h"
#include "foundation/Object.h"

namespace kw {

class ContinuousFunction : public Object {
 public:
  ~ContinuousFunction() override = default;
  ContinuousFunction* Clone() const override = 0;

  // The integral from a to b by adaptive Simpson's rule with tolerance 0.0001
  // and depth limit 50; 0 when a >= b. Fails with InvalidArgumentException
  // when the deepest level still misses the tolerance.
  virtual Double Integrate(Double a, Double b) const;
  // The function's value at x.
  virtual Double F(Double x) const = 0;

  Double operator()(Double x) const { return F(x); }
  // The central difference (F(x + h) - F(x - h)) / 2h, with h scaled to x.
  Double Derivative(Double x) const;
  // The same rule applied to Derivative.
  Double SecondDerivative(Double x) const;

 protected:
  ContinuousFunction() = default;
  ContinuousFunction(const ContinuousFunction&) = default;
  ContinuousFunction& operator=(const ContinuousFunction&) = default;

  // Simpson's rule on [a, b], refined while the halves disagree with the
  // whole by tolerance or more and depth is left.
  Double Integrate(Double a, Double b, Double tolerance, int depth) const;
};

}  // namespace kw
