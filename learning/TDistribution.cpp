/*
 * Compares two sample means by a pooled two-sample t statistic measured against a t density. When
 * both samples have more than 30 values, it compares normal distributions of the same means and
 * deviations instead. Each t comparison first checks both counts against the minimum sample size.
 * It then integrates a zero-mean, unit-deviation TDistribution whose count is the sum of the two
 * samples' counts less one each.
 */
#include "learning/TDistribution.h"

#include "learning/GammaFunction.h"
#include "learning/StatisticalConstants.h"
#include "learning/ZDistribution.h"

namespace kw {
namespace {

// Keeps only the mean and deviation; the count is dropped, so the two-argument constructor's count
// applies.
ZDistribution Normal(const StatisticalDistribution& d) {
  return ZDistribution(d.GetMean(), d.GetStandardDeviation());
}

}  // namespace

Double TDistribution::F(Double x) const {
  const Double v = count_ - 1.0;
  const GammaFunction gamma;
  const Double scale = gamma.F((v + 1.0) / 2) / ((v * kStatisticsPi).Sqrt() * gamma.F(v / 2));
  return scale * ((1.0 + x * x / v) ^ (-(v + 1.0) / 2));
}

Double TDistribution::TStatistic(const TDistribution& other, Double difference) const {
  CheckSufficientValues(other);
  const Double& countA = count_;
  const Double& countB = other.count_;
  // Counts 10 and 10 with deviations 1 and 1 give pooled variance 1. A mean gap of 3 tested for
  // difference 2 then gives t = 1 / sqrt(0.2) = 2.24.
  const Double pooled = ((countA - 1.0) * standardDeviation_ * standardDeviation_ +
                         (countB - 1.0) * other.standardDeviation_ * other.standardDeviation_) /
                        (countA + countB - 2.0);
  return (mean_ - other.mean_ - difference) /
         (pooled.Sqrt() * (1.0 / countA + 1.0 / countB).Sqrt());
}

bool TDistribution::BothLarge(const TDistribution& other) const {
  return count_ > 30.0 && other.count_ > 30.0;
}

TDistribution TDistribution::Pooled(const TDistribution& other) const {
  return TDistribution(0.0, 1.0, (count_ - 1.0) + (other.count_ - 1.0));
}

bool TDistribution::operator==(const TDistribution& other) const {
  if (BothLarge(other)) return Normal(*this) == Normal(other);
  const Double t = TStatistic(other, Difference()).Abs();
  // True when less than 2.5% of the pooled density lies outside [-|t|, |t|].
  return 1.0 - Pooled(other).Integrate(-t, t) < 0.025;
}

// The density's mass sits around 0. Over [t, 100000] the adaptive rule's
// first samples (t, 50000, 100000) miss it whenever t < 0 and report a tail
// of about 0; integrating the two sides of 0 apart puts the peak at an end,
// where the rule finds it.
Double TDistribution::Mass(Double a, Double b) const {
  if (a < 0.0 && b > 0.0) return Integrate(a, 0.0) + Integrate(0.0, b);
  return Integrate(a, b);
}

bool TDistribution::operator<(const TDistribution& other) const {
  if (BothLarge(other)) return Normal(*this) < Normal(other);
  const Double t = TStatistic(other, Difference());
  return Pooled(other).Mass(-kStatisticsOuterBound, t) >= 0.025;
}

bool TDistribution::operator>(const TDistribution& other) const {
  if (BothLarge(other)) return Normal(*this) > Normal(other);
  const Double t = TStatistic(other, Difference());
  return Pooled(other).Mass(t, kStatisticsOuterBound) >= 0.025;
}

}  // namespace kw
