/*
 * Tests for StatisticsCalculator, a window of values that gives sum, mean, sample standard
 * deviation, min and max. An optional capacity makes Add drop the oldest value once the window is
 * full. RemoveAt and Clear lower the count, so later adds fit again. The tests also cover the edge
 * cases: an empty window and a window of one value, integer division, bounds errors, copy
 * independence, the 30-value sufficiency threshold and the standardized-distance helper.
 */
#include "learning/StatisticsCalculator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Adds the values in order with no capacity set, so every value is kept.
StatisticsCalculator<double> Holding(std::initializer_list<double> values) {
  StatisticsCalculator<double> calculator;
  for (double value : values) calculator.Add(value);
  return calculator;
}

TEST(StatisticsCalculatorTest, SummarisesTheTextbookSample) {
  StatisticsCalculator<double> sample = Holding({2, 4, 4, 4, 5, 5, 7, 9});
  EXPECT_EQ(40.0, sample.Sum());
  EXPECT_EQ(5.0, sample.Mean());
  // The deviation is the sample one: squared deviations 9+1+1+1+0+0+4+16 = 32, divided by n - 1 =
  // 7.
  EXPECT_DOUBLE_EQ(std::sqrt(32.0 / 7.0), sample.StandardDeviation());
  EXPECT_EQ(2.0, sample.Min());
  EXPECT_EQ(9.0, sample.Max());
}

TEST(StatisticsCalculatorTest, OneValueHasNoDeviationButIsItsOwnMinAndMax) {
  StatisticsCalculator<double> one = Holding({3.5});
  // The deviation needs at least two values, but Min and Max work with a single one.
  EXPECT_EQ("NotInitializedException  -  At least 2 elements are needed in order to calculate a "
            "standard deviation.",
            FailureOf([&] { one.StandardDeviation(); }));
  EXPECT_EQ(3.5, one.Min());
  EXPECT_EQ(3.5, one.Max());
}

TEST(StatisticsCalculatorTest, EmptyWindowHasNoMinOrMaxAndAMeanThatIsNotANumber) {
  StatisticsCalculator<double> empty;
  EXPECT_EQ("NotInitializedException  -  In order to find the Min, you values. The list is empty.",
            FailureOf([&] { empty.Min(); }));
  EXPECT_EQ("NotInitializedException  -  In order to find the Max, you values. The list is empty.",
            FailureOf([&] { empty.Max(); }));
  // A double mean over no values gives NaN instead of throwing, while Sum stays 0.
  EXPECT_TRUE(std::isnan(empty.Mean()));
  EXPECT_EQ(0.0, empty.Sum());
}

TEST(StatisticsCalculatorTest, IntegerMeanDividesWholeNumbersAndRefusesAnEmptyWindow) {
  StatisticsCalculator<int> numbers;
  numbers.Add(1);
  numbers.Add(2);
  // The integer mean truncates, so (1 + 2) / 2 = 1. With no values it throws division by zero
  // instead of returning NaN.
  EXPECT_EQ(1, numbers.Mean());
  StatisticsCalculator<int> empty;
  EXPECT_EQ("Exception  -  DivisionByZeroException", FailureOf([&] { empty.Mean(); }));
}

TEST(StatisticsCalculatorTest, CapacityKeepsTheLatestValues) {
  StatisticsCalculator<double> window;
  // With capacity 3, the fourth Add drops the oldest value (1.0), and the rest shift down an
  // index. After 5.0 the window holds 3, 4 and 5, which sum to 12.
  window.SetCapacity(3);
  for (double value : {1.0, 2.0, 3.0, 4.0}) window.Add(value);
  ASSERT_EQ(3u, window.Size());
  EXPECT_EQ(2.0, window[0]);
  EXPECT_EQ(3.0, window[1]);
  EXPECT_EQ(4.0, window[2]);
  window.Add(5.0);
  EXPECT_EQ(3.0, window[0]);
  EXPECT_EQ(12.0, window.Sum());
}

TEST(StatisticsCalculatorTest, RemovedValuesMakeRoomInTheWindow) {
  StatisticsCalculator<double> window;
  window.SetCapacity(2);
  window.Add(1.0);
  window.Add(2.0);
  // Removing 2.0 lowers the count to 1, so the next Add finds room. Indexes at or past Size(),
  // such as 2 here, throw for both RemoveAt and operator[].
  window.RemoveAt(1);
  window.Add(3.0);  // the count fell to 1, so nothing is dropped
  ASSERT_EQ(2u, window.Size());
  EXPECT_EQ(1.0, window[0]);
  EXPECT_EQ(3.0, window[1]);
  EXPECT_EQ("IndexOutOfBoundsException  -  Position out of object list bounds.",
            FailureOf([&] { window.RemoveAt(2); }));
  EXPECT_EQ("IndexOutOfBoundsException  -  Position out of object list bounds.",
            FailureOf([&] { window[2]; }));
}

TEST(StatisticsCalculatorTest, ClearEmptiesTheWindowAndItsCount) {
  StatisticsCalculator<double> window;
  window.SetCapacity(2);
  window.Add(1.0);
  window.Add(2.0);
  // Clear resets the count along with the values, so both new values fit under capacity 2: 7 + 8 =
  // 15.
  window.Clear();
  EXPECT_EQ(0u, window.Size());
  window.Add(7.0);
  window.Add(8.0);
  EXPECT_EQ(15.0, window.Sum());
}

TEST(StatisticsCalculatorTest, CopiesAreIndependent) {
  StatisticsCalculator<double> original = Holding({1.0, 2.0});
  StatisticsCalculator<double> copy(original);
  // The copy owns its own values: the original keeps size 2 while the copy sums 1+2+3 = 6.
  copy.Add(3.0);
  EXPECT_EQ(2u, original.Size());
  EXPECT_EQ(6.0, copy.Sum());
}

TEST(StatisticsCalculatorTest, SufficientDataNeedsThirtyValues) {
  StatisticsCalculator<int> numbers;
  // Twenty-nine values are one short; the thirtieth makes HasSufficientData_Minimum true.
  for (int i = 0; i < 29; ++i) numbers.Add(i);
  EXPECT_FALSE(numbers.HasSufficientData_Minimum());
  numbers.Add(29);
  EXPECT_TRUE(numbers.HasSufficientData_Minimum());
}

TEST(StatisticsCalculatorTest, StandardizedDistanceIsInStandardErrors) {
  // The expected 2 matches the difference 12 - 10 over a standard error of 4 / sqrt(16) = 1. A
  // zero third argument makes that error zero, and the call throws.
  EXPECT_DOUBLE_EQ(2.0, StatisticsCalculator<double>::StandardizedDistance(12.0, 10.0, 4.0, 16.0));
  EXPECT_EQ("Exception  -  DivisionByZeroException",
            FailureOf([] { StatisticsCalculator<double>::StandardizedDistance(1.0, 0.0, 0.0, 4.0); }));
}

}  // namespace
}  // namespace kw
