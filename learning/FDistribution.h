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
  // The integral of the density from a to b, taken in pieces: cut at the
  // density's peak and at 1, 2, 4, ... Whole, a range reaching far above the
  // peak would be sampled in the tail alone and its mass missed.
  Double Integrate(Double a, Double b) const override;

  // After CheckSufficientValues: this sd^2 / other sd^2.
  Double FStatistic(const FDistribution& other) const;

  // One-sided F tests at 2.5%; == is neither < nor >.
  bool operator<(const FDistribution& other) const;
  bool operator>(const FDistribution& other) const;
  bool operator==(const FDistribution& other) const;
  bool operator!=(const FDistribution& other) const { return !(*this == other); }

 private:
  // Where the density is highest (0 for 2 or fewer first degrees of freedom).
  double Peak() const;

  Double secondCount_;
};

}  // namespace kw
