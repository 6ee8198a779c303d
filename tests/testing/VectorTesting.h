#pragma once

// Test helpers for vectors of doubles: making a Vector from a list of
// numbers or from random draws, converting between Vector and std::vector,
// and comparing values
// bit for bit (so that -0.0 differs from 0.0 and a NaN equals itself).

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

#include "learning/Vector.h"

namespace kw::test {

using Values = std::vector<double>;

inline Vector VectorOf(std::initializer_list<double> values) {
  Vector vector;
  for (double value : values) vector.Append(value);
  return vector;
}

inline Vector ToVector(const Values& values) {
  return Vector(values.data(), static_cast<unsigned>(values.size()));
}

inline Values ToValues(const Vector& vector) {
  return vector.Count() == 0 ? Values() : Values(vector.Values(), vector.Values() + vector.Count());
}

// count values drawn uniformly from [low, high) with engine.
inline Values RandomValues(std::mt19937_64& engine, size_t count, double low, double high) {
  std::uniform_real_distribution<double> draw(low, high);
  Values values(count);
  for (double& value : values) value = draw(engine);
  return values;
}

inline ::testing::AssertionResult SameBits(const Values& expected, const Values& actual) {
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure() << "lengths " << expected.size() << " and " << actual.size();
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    if (std::memcmp(&expected[i], &actual[i], sizeof(double)) != 0) {
      return ::testing::AssertionFailure()
             << "element " << i << ": " << expected[i] << " vs " << actual[i];
    }
  }
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SameBits(const Vector& expected, const Vector& actual) {
  return SameBits(ToValues(expected), ToValues(actual));
}

}  // namespace kw::test
