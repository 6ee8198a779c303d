#pragma once

// Student's t distribution with count - 1 degrees of freedom, with the t test
// of two means (the z test when both samples have more than 30 values).

#include "learning/StatisticalDistribution.h"

namespace kw {

class TDistribution : public StatisticalDistribution {
 public:
  TDistribution(Double mean, Double standardDeviation, Double count)
      : StatisticalDistribution(mean, standardDeviation, count) {}
  explicit TDistribution(const StatisticsCalculator<double>& sample)
      : StatisticalDistribution(sample) {}
  TDistribution* Clone() const override { return new TDistribution(*this); }

  // The t density with v = count - 1 (pi = 3.14159).
  Double F(Double x) const override;

  // After CheckSufficientValues: the pooled two-sample t statistic of
  // this mean - other mean - difference.
  Double TStatistic(const TDistribution& other, Double difference) const;

  // Tests at 2.5% with t = TStatistic(other, 2 * this sd) against a t
  // distribution of (count - 1) + (other count - 1) values; with more than 30
  // values on both sides, the same comparison of two normal distributions.
  bool operator==(const TDistribution& other) const;
  bool operator!=(const TDistribution& other) const { return !(*this == other); }
  bool operator<(const TDistribution& other) const;
  bool operator>(const TDistribution& other) const;

 private:
  bool BothLarge(const TDistribution& other) const;
  // The integral from a to b, taken apart at 0 when 0 lies inside.
  Double Mass(Double a, Double b) const;
  TDistribution Pooled(const TDistribution& other) const;
};

}  // namespace kw
