#pragma once

// The F distribution of the ratio of two sample variances, with the F test.
// The degrees of freedom are (count - 1) and (second count - 1).

#include "learning/StatisticalDistribution.h"

namespace kw {

class FDistribution : public StatisticalDistribution {
 public:
  // Mean and standard deviation 0.
  FDistribution(Double count, Double secondCount)
      : StatisticalDistribution(0.0, 0.0, count), secondCount_(secondCount) {}
  // Mean, standard deviation and size of first; the size of second.
  FDistribution(const StatisticsCalculator<double>& first,
                const StatisticsCalculator<double>& second)
      : StatisticalDistribution(first), secondCount_(second.Size()) {}
  FDistribution* Clone() const override { return new FDistribution(*this); }

  Double GetSecondCount() const { return secondCount_; }

  // The F density; 0 for x <= 0.
  Double F(Double x) const override;

  // After CheckSufficientValues: this sd^2 / other sd^2.
  Double FStatistic(const FDistribution& other) const;

  // One-sided F tests at 2.5%; == is neither < nor >.
  bool operator<(const FDistribution& other) const;
  bool operator>(const FDistribution& other) const;
  bool operator==(const FDistribution& other) const;
  bool operator!=(const FDistribution& other) const { return !(*this == other); }

 private:
  Double secondCount_;
};

}  // namespace kw
