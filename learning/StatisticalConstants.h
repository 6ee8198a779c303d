#pragma once

// The numbers that the statistics share.

namespace kw {

// The library's own values of e and pi, used by the densities.
inline constexpr double kStatisticsE = 2.71828;
inline constexpr double kStatisticsPi = 3.14159;
// The outer bound of the one-sided t comparisons (standing in for infinity).
inline constexpr double kStatisticsOuterBound = 100000.0;
// The integration tolerance of ContinuousFunction::Integrate.
inline constexpr double kIntegrationTolerance = 0.0001;
// The depth limit of the adaptive integration.
inline constexpr int kIntegrationDepth = 50;
// The multiple of a standard deviation that counts as a difference worth
// detecting in the hypothesis tests.
inline constexpr double kDistributionFactor = 2.0;

}  // namespace kw
