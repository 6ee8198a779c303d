#include "learning/TDistribution.h"

#include "learning/GammaFunction.h"
#include "learning/StatisticalConstants.h"
#include "learning/ZDistribution.h"

namespace kw {
namespace {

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
  return 1.0 - Pooled(other).Integrate(-t, t) < 0.025;
}

bool TDistribution::operator<(const TDistribution& other) const {
  if (BothLarge(other)) return Normal(*this) < Normal(other);
  return Pooled(other).Integrate(-kStatisticsOuterBound, TStatistic(other, Difference())) >= 0.025;
}

bool TDistribution::operator>(const TDistribution& other) const {
  if (BothLarge(other)) return Normal(*this) > Normal(other);
  return Pooled(other).Integrate(TStatistic(other, Difference()), kStatisticsOuterBound) >= 0.025;
}

}  // namespace kw
