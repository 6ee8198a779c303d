#pragma once

// The normal distribution, with the z test of two means.
//
//   ZDistribution a(10.0, 1.0, 40.0), b(10.5, 1.2, 40.0);
//   bool same = a == b;   // means equal at the 2.5% level

#include "learning/StatisticalDistribution.h"

namespace kw {

class ZDistribution : public StatisticalDistribution {
 public:
  ZDistribution(Double mean, Double standardDeviation)
      : StatisticalDistribution(mean, standardDeviation) {}
  ZDistribution(Double mean, Double standardDeviation, Double count)
      : StatisticalDistribution(mean, standardDeviation, count) {}
  explicit ZDistribution(const StatisticsCalculator<double>& sample)
      : StatisticalDistribution(sample) {}
  ZDistribution* Clone() const override { return new ZDistribution(*this); }

  // The normal density, with e = 2.71828 and pi = 3.14159.
  Double F(Double x) const override;

  // After CheckSufficientValues: (other mean - this mean - difference) /
  // sqrt(this sd^2 / this count + other sd^2 / other count).
  Double ZStatistic(const ZDistribution& other, Double difference) const;

  // The comparisons test z = ZStatistic(other, 2 * this sd) against the
  // standard normal at 2.5%.
  bool operator==(const ZDistribution& other) const;
  bool operator!=(const ZDistribution& other) const { return !(*this == other); }
  bool operator<(const ZDistribution& other) const;
  bool operator>(const ZDistribution& other) const;
};

}  // namespace kw
