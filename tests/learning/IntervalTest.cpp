/*
 * Checks a closed interval: both ends count as inside, the width is high minus low, equality needs
 * both ends equal, and the default interval is 0..0.
 */
#include "learning/Interval.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(IntervalTest, ContainsBothEnds) {
  Interval range(-2.0, 4.0);
  EXPECT_TRUE(range.Contains(-2.0));
  EXPECT_TRUE(range.Contains(4.0));
  EXPECT_TRUE(range.Contains(0.5));
  // A value just past the high end is already outside; no tolerance is applied.
  EXPECT_FALSE(range.Contains(4.0000001));
  EXPECT_FALSE(range.Contains(-2.5));
  EXPECT_EQ(6.0, range.Width());
}

TEST(IntervalTest, EqualWhenBothEndsAreEqual) {
  EXPECT_EQ(Interval(1.0, 2.0), Interval(1.0, 2.0));
  EXPECT_NE(Interval(1.0, 2.0), Interval(1.0, 3.0));
  EXPECT_NE(Interval(0.0, 2.0), Interval(1.0, 2.0));
  EXPECT_EQ(Interval(), Interval(0.0, 0.0));
}

}  // namespace
}  // namespace kw
