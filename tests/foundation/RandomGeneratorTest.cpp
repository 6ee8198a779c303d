/*
 * Tests pin how RandomGenerator turns the sequence seeded by std::srand into values. Step gives a
 * raw value from 0 to 32767, and Next scales it to the range 0 through max. Chance compares a draw
 * with a percentage. MakeList appends successive draws, optionally without duplicates. Each test
 * seeds first, so the expected results depend on that shared sequence and on the order of draws.
 */
#include "foundation/RandomGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// The expected failure text must match the thrown message character for character.
const char kRangeTooSmall[] =
    "IndexOutOfBoundsException  -  You must specify an upper limit high enough to accomodate a "
    "list of the size you requested if you want to avoid duplicates.";

TEST(RandomGeneratorTest, StepsCoverZeroTo32767) {
  std::srand(7);
  int lowest = 32767, highest = 0;
  // 200000 draws must stay within 0 to 32767 and come within 10 of both ends.
  for (int i = 0; i < 200000; ++i) {
    int r = RandomGenerator<int>::Step();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
  }
  EXPECT_LT(lowest, 10);
  EXPECT_GT(highest, 32757);
}

TEST(RandomGeneratorTest, DoublesAreStepsOfMaxOver32767) {
  std::srand(11);
  RandomGenerator<double> random;
  for (int i = 0; i < 2000; ++i) {
    double value = random.Next(0.4);
    ASSERT_GE(value, 0.0);
    ASSERT_LE(value, 0.4);
    // Multiplying back by 32767 / 0.4 must give a whole number, which shows that each double is a
    // step times max / 32767.
    double step = value * 32767 / 0.4;
    ASSERT_NEAR(std::round(step), step, 1e-6);
  }
}

TEST(RandomGeneratorTest, DrawsFollowTheSeed) {
  std::srand(42);
  int r = RandomGenerator<int>::Step();
  std::srand(42);
  EXPECT_EQ(r * 200.0 / 32767, RandomGenerator<double>().Next(200.0));
  std::srand(42);
  // Under the same seed, the integer draw for max 10 is (10 * step) / 32767, truncated. For
  // example, a step of 16383 gives 163830 / 32767, which truncates to 4.
  EXPECT_EQ((10 * r) / 32767, RandomGenerator<int>().Next(10));
  std::srand(42);
  EXPECT_EQ(3 * r, RandomGenerator<int>().Next(3 * 32767 + 5));
}

TEST(RandomGeneratorTest, IntegersStayWithinMax) {
  std::srand(3);
  RandomGenerator<int> random;
  std::set<int> seen;
  for (int i = 0; i < 5000; ++i) {
    int value = random.Next(5);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 5);
    seen.insert(value);
  }
  // 5 itself needs the top step, one draw in 32768.
  EXPECT_GE(seen.size(), 5u);
}

TEST(RandomGeneratorTest, ChanceComparesADrawOfAHundredWithThePercentage) {
  std::srand(5);
  RandomGenerator<double> random;
  int hits = 0;
  for (int i = 0; i < 4000; ++i) {
    ASSERT_FALSE(random.Chance(0.0));
    // A percentage above 100 always hits and 0 never does. 25 percent of 4000 draws should land
    // near 1000.
    ASSERT_TRUE(random.Chance(100.5));
    hits += random.Chance(25.0) ? 1 : 0;
  }
  EXPECT_NEAR(1000, hits, 150);
}

TEST(RandomGeneratorTest, MakeListAppendsDrawsInOrder) {
  std::srand(9);
  List<double> expected;
  // Five separate Next calls under seed 9 must give the same values, in the same order, as one
  // MakeList call.
  for (int i = 0; i < 5; ++i) expected.Append(RandomGenerator<double>().Next(1.0));
  std::srand(9);
  List<double> values = RandomGenerator<double>().MakeList(5, 1.0, false);
  EXPECT_TRUE(expected == values);
  EXPECT_EQ(0u, RandomGenerator<int>().MakeList(0, 10, true).Count());
}

TEST(RandomGeneratorTest, UniqueListOfTheWholeRange) {
  std::srand(13);
  List<int> values = RandomGenerator<int>().MakeList(2, 1, true);
  ASSERT_EQ(2u, values.Count());
  // Two unique values in 0 through 1 can only be 0 and 1, so their sum is 1.
  EXPECT_EQ(1, values.Data()[0] + values.Data()[1]);
  EXPECT_NE(values.Data()[0], values.Data()[1]);
  List<int> all = RandomGenerator<int>().MakeList(50, 49, true);
  std::set<int> distinct(all.begin(), all.end());
  EXPECT_EQ(50u, distinct.size());
}

TEST(RandomGeneratorTest, UniqueListLargerThanTheRangeFailsBeforeDrawing) {
  std::srand(17);
  int first = std::rand();
  std::srand(17);
  EXPECT_EQ(kRangeTooSmall, FailureOf([] { RandomGenerator<int>().MakeList(3, 1, true); }));
  EXPECT_EQ(kRangeTooSmall, FailureOf([] { RandomGenerator<double>().MakeList(3, 1.0, true); }));
  // rand must still return the value that follows the seed, which shows that neither failing call
  // drew anything.
  EXPECT_EQ(first, std::rand());
}

TEST(RandomGeneratorTest, UniqueListLargerThanTheStepsCanGiveFailsInsteadOfLooping) {
  // 40000 is below max + 1, but a draw has only 32768 possible values.
  EXPECT_EQ(kRangeTooSmall,
            FailureOf([] { RandomGenerator<double>().MakeList(40000, 1e6, true); }));
  EXPECT_EQ(kRangeTooSmall, FailureOf([] { RandomGenerator<int>().MakeList(40000, 1000000, true); }));
}

}  // namespace
}  // namespace kw
