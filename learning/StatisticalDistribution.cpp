/*
 * Holds the state shared by the concrete distributions, and the check that two samples are large
 * enough for a hypothesis test between them.
 */
#include "learning/StatisticalDistribution.h"

#include "foundation/Exception.h"
#include "learning/StatisticalConstants.h"

namespace kw {

StatisticalDistribution::StatisticalDistribution() {
  throw NotInitializedException(
      String("Cannot call the default constructor of StatisticalDistribution."));
}

StatisticalDistribution::StatisticalDistribution(Double mean, Double standardDeviation)
    : StatisticalDistribution(mean, standardDeviation, Double::MaxValue()) {}

StatisticalDistribution::StatisticalDistribution(Double mean, Double standardDeviation,
                                                 Double count)
    : mean_(mean), standardDeviation_(standardDeviation), count_(count),
      factor_(kDistributionFactor) {}

StatisticalDistribution::StatisticalDistribution(const StatisticsCalculator<double>& sample)
    : StatisticalDistribution(sample.Mean(), sample.StandardDeviation(), sample.Size()) {}

Double StatisticalDistribution::MinimumSampleSize(const StatisticalDistribution& other,
                                                  Double difference) const {
  // With standard deviations 1 and 1 and difference 2: z = 3.29, z^2 = 10.8241, times 2 divided by
  // 4 gives 5.41, rounded up to 6.
  const Double z = 1.645 + 1.645;
  const Double variances = standardDeviation_ * standardDeviation_ +
                           other.standardDeviation_ * other.standardDeviation_;
  return (z * z * variances / (difference * difference)).Ceil();
}

void StatisticalDistribution::CheckSufficientValues(const StatisticalDistribution& other) const {
  // The difference is factor_ times this standard deviation. With equal deviations the minimum is
  // therefore ceil(10.8241 * 2 / 4) = 6 whatever their size, and each count must reach it.
  const Double minimum = MinimumSampleSize(other, Difference());
  if (count_ < minimum || other.count_ < minimum) {
    throw NotInitializedException(String(
        "Insufficient values available to make hypothesis test in a call to "
        "FDistribution::TestMeansEqualHypothesis()."));
  }
}

}  // namespace kw
