/*
 * Tests a fuzzy category, a triangle of membership over an interval that peaks at the interval's
 * centre. It covers the refusal of an empty or reversed interval, a one-sided overlap check,
 * ordering by centre, and the operators the category leaves unimplemented. Results are compared
 * exactly, and failures are read back as text through FailureOf.
 */
#include "learning/FuzzyCategory.h"

#include <gtest/gtest.h>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(FuzzyCategoryTest, TriangleOverItsInterval) {
  FuzzyCategory category("C0", 0.0, 10.0);
  EXPECT_EQ(5.0, category.Center());
  struct Case {
    double x, membership;
  } cases[] = {{5.0, 1.0}, {0.0, 0.0}, {10.0, 0.0}, {2.5, 0.5}, {7.5, 0.5}, {11.0, 0.0}, {-1.0, 0.0}};
  // Over 0..10 the membership climbs from 0 at the low end to 1 at the centre 5, so 2.5 gives 0.5.
  // It falls back to 0 at 10, and values outside the interval give 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(c.membership, category.Membership(c.x));
  }
  // At height 0.5 the triangle runs from 2.5 to 7.5, a width of 5. At height 1.0 it has no width,
  // and the expected area there is zero.
  EXPECT_EQ(5.0, category.WidthAt(0.5));
  EXPECT_EQ(2.5, category.Area(0.5));
  EXPECT_EQ(0.0, category.Area(1.0));
}

TEST(FuzzyCategoryTest, NeedsLowBelowHigh) {
  const std::string refused =
      "IncompatibleTypeException  -  The high value cannot be lower than or equal to the low "
      "value in a Fuzzy Category.";
  // An equal pair of bounds is refused with the same message as a reversed pair.
  EXPECT_EQ(refused, FailureOf([] { FuzzyCategory("C", 3.0, 3.0); }));
  EXPECT_EQ(refused, FailureOf([] { FuzzyCategory("C", 4.0, 3.0); }));
}

TEST(FuzzyCategoryTest, OverlapLooksForTheOtherEndsInsideThisOne) {
  FuzzyCategory c0("C0", -2.0, 4.0), c1("C1", 0.0, 6.0), far("F", 5.0, 9.0), wide("W", -10.0, 10.0);
  EXPECT_TRUE(c1.Overlaps(c0));
  EXPECT_TRUE(c0.Overlaps(c1));
  EXPECT_FALSE(c0.Overlaps(far));
  // Wide (-10..10) holds both ends of c0, but c0 (-2..4) holds neither -10 nor 10.
  EXPECT_TRUE(wide.Overlaps(c0));
  EXPECT_FALSE(c0.Overlaps(wide));  // not symmetric
}

TEST(FuzzyCategoryTest, ComparesByCentre) {
  FuzzyCategory a("A", 0.0, 10.0), b("B", 4.0, 6.0), c("C", 2.0, 12.0);
  // A centres on 5 and b on 5, so they are equal although their intervals differ. C centres on 7,
  // so it ranks above a.
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_TRUE(a < c);
  EXPECT_TRUE(c > a);
  EXPECT_TRUE(a <= b);
  EXPECT_TRUE(a >= b);
  EXPECT_EQ("A", StdText(String(a.GetName())));
  EXPECT_EQ(Interval(0.0, 10.0), a.GetInterval());
}

TEST(FuzzyCategoryTest, ArithmeticAndTextAreNotSupported) {
  FuzzyCategory a("A", 0.0, 10.0), b("B", 4.0, 6.0);
  EXPECT_EQ("NotImplementedException  -  FuzzyCategory::operator+ not implemented.",
            FailureOf([&] { a + b; }));
  EXPECT_EQ("NotImplementedException  -  FuzzyCategory::operator- not implemented.",
            FailureOf([&] { a - b; }));
  EXPECT_EQ("NotImplementedException  -  FuzzyCategory::operator+= not implemented.",
            FailureOf([&] { a += b; }));
  EXPECT_EQ("NotImplementedException  -  FuzzyCategory::operator NewString() not implemented.",
            FailureOf([&] { (void)static_cast<NewString>(a); }));
}

}  // namespace
}  // namespace kw
