/*
 * Builds the line through two points and integrates it exactly.
 */
#include "learning/LinearFunction.h"

#include <algorithm>

namespace kw {

LinearFunction::LinearFunction(Double x1, Double x2, Double y1, Double y2)
    : slope_((y1 - y2) / (x1 - x2)), intercept_(y2 - slope_ * x2) {}

Double LinearFunction::Integrate(Double a, Double b) const {
  const Double fa = F(a);
  const Double fb = F(b);
  return (b - a) * std::min<double>(fa, fb) + (b - a) * (fb - fa).Abs() / 2;
}

}  // namespace kw
