#pragma once

// A distribution described by mean, standard deviation and sample count, with
// the sample-size rule of the hypothesis tests. The concrete kinds are
// ZDistribution (normal), FDistribution and TDistribution.

#include "learning/ContinuousFunction.h"
#include "learning/StatisticsCalculator.h"

namespace kw {

class StatisticalDistribution : public ContinuousFunction {
 public:
  // Not allowed: fails with NotInitializedException.
  StatisticalDistribution();
  // A practically unlimited sample: count 2^63.
  StatisticalDistribution(Double mean, Double standardDeviation);
  StatisticalDistribution(Double mean, Double standardDeviation, Double count);
  // The sample's mean, standard deviation and number of values (fails as
  // StandardDeviation fails with fewer than 2 values).
  explicit StatisticalDistribution(const StatisticsCalculator<double>& sample);
  StatisticalDistribution* Clone() const override = 0;

  Double GetMean() const { return mean_; }
  Double GetStandardDeviation() const { return standardDeviation_; }
  Double GetCount() const { return count_; }

  // ceil((1.645 + 1.645)^2 * (s1^2 + s2^2) / difference^2).
  Double MinimumSampleSize(const StatisticalDistribution& other, Double difference) const;
  // Fails with NotInitializedException unless both counts reach the minimum
  // sample size for a difference of twice this standard deviation.
  void CheckSufficientValues(const StatisticalDistribution& other) const;

 protected:
  // The difference a test looks for: factor * this standard deviation.
  Double Difference() const { return factor_ * standardDeviation_; }

  Double mean_;
  Double standardDeviation_;
  Double count_;
  Double factor_;
};

}  // namespace kw
