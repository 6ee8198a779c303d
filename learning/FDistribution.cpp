/*
 * Evaluates the F density from gamma-function values and integrates it piece by piece with the
 * base's adaptive Simpson rule. The comparison operators combine FStatistic with that integral as
 * one-sided tests at 2.5%.
 */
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

double FDistribution::Peak() const {
  const double a = count_ - 1.0;
  const double b = secondCount_ - 1.0;
  if (a <= 2.0 || b <= 0.0) return 0.0;
  // This is the mode formula: a = 4 and b = 10 give (2 / 4) * 10 / 12, about 0.417.
  return (a - 2.0) / a * b / (b + 2.0);
}

Double FDistribution::Integrate(Double a, Double b) const {
  if (a >= b) return 0.0;
  Double sum = 0.0;
  Double from = a;
  const auto cutAt = [&](double point) {
    // Cut points outside (from, b) are skipped, so the pieces stay in order and never overlap.
    if (point <= from || point >= b) return;
    sum += ContinuousFunction::Integrate(from, point);
    from = point;
  };
  cutAt(Peak());
  for (double point = 1.0; point < b; point *= 2.0) cutAt(point);
  return sum + ContinuousFunction::Integrate(from, b);
}

Double FDistribution::FStatistic(const FDistribution& other) const {
  CheckSufficientValues(other);
  return standardDeviation_ * standardDeviation_ /
         (other.standardDeviation_ * other.standardDeviation_);
}

bool FDistribution::operator<(const FDistribution& other) const {
  const Double f = other.FStatistic(*this);
  // Takes other's variance over this one's and tests the lower tail mass up to 1 / f against
  // 0.025.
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
