#include "learning/FDistribution.h"

#include "learning/GammaFunction.h"

namespace kw {

Double FDistribution::F(Double x) const {
  if (x <= 0.0) return 0.0;
  const Double a = count_ - 1.0;
  const Double b = secondCount_ - 1.0;
  const GammaFunction gamma;
  const Double ratio = a / b;
  const Double scale = gamma.F((a + b) / 2) / (gamma.F(a / 2) * gamma.F(b / 2));
  return scale * (ratio ^ (a / 2)) * (x ^ (a / 2 - 1.0)) /
         ((1.0 + ratio * x) ^ ((a + b) / 2));
}

Double FDistribution::FStatistic(const FDistribution& other) const {
  CheckSufficientValues(other);
  return standardDeviation_ * standardDeviation_ /
         (other.standardDeviation_ * other.standardDeviation_);
}

bool FDistribution::operator<(const FDistribution& other) const {
  const Double f = other.FStatistic(*this);
  return Integrate(0.0, 1.0 / f) >= 0.025;
}

bool FDistribution::operator>(const FDistribution& other) const {
  const Double f = FStatistic(other);
  return 1.0 - Integrate(0.0, f) >= 0.025;
}

bool FDistribution::operator==(const FDistribution& other) const {
  return !(*this < other) && !(*this > other);
}

}  // namespace kw
