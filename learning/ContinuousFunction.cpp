#include "learning/ContinuousFunction.h"

#include <algorithm>
#include <cmath>

#include "foundation/Exception.h"
#include "learning/StatisticalConstants.h"

namespace kw {

Double ContinuousFunction::Integrate(Double a, Double b) const {
  return Integrate(a, b, kIntegrationTolerance, kIntegrationDepth);
}

Double ContinuousFunction::Integrate(Double a, Double b, Double tolerance, int depth) const {
  if (a >= b) return 0.0;
  const Double h = b / 2 - a / 2;
  const Double middle = a + h;
  const Double whole = h * (F(a) + 4 * F(middle) + F(b)) / 3;
  if (depth - 1 < 0) return whole;
  Double sum = Integrate(a, middle, tolerance, 0) + Integrate(middle, b, tolerance, 0);
  Double error = (whole - sum).Abs();
  if (error >= tolerance) {
    sum = Integrate(a, middle, tolerance / 2, depth - 1) +
          Integrate(middle, b, tolerance / 2, depth - 1);
    error = (whole - sum).Abs();
    if (depth == 1 && tolerance < error) {
      throw InvalidArgumentException(String(
          "Could not approximate function to the tolerance level specified in a call to "
          "ContinuousFunction::Integrate."));
    }
  }
  return sum;
}

// A step of 1 / 2^63 vanishes beside any x far from 0 (x + h == x), which
// made every such derivative 0; the step is therefore scaled to x: the cube
// root of the double's epsilon for the first difference, the fourth root for
// the difference of differences.
Double ContinuousFunction::Derivative(Double x) const {
  const Double h = 6.0554544523933395e-06 * std::max(1.0, std::fabs(x));
  return (F(x + h) - F(x - h)) / (2 * h);
}

Double ContinuousFunction::SecondDerivative(Double x) const {
  const Double h = 1.2207031250000000e-04 * std::max(1.0, std::fabs(x));
  return (Derivative(x + h) - Derivative(x - h)) / (2 * h);
}

}  // namespace kw
