/*
 * Tests a fuzzy set, which can be made as evenly spaced overlapping categories from a range and a
 * count, or grown by adding categories. It also checks memberships of numbers and of texts,
 * defuzzification and equality. ExpectCategories checks that the categories are named C0, C1 and
 * so on, in order, with the given intervals.
 */
#include "learning/FuzzySet.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

void ExpectCategories(const FuzzySet& set, std::initializer_list<std::pair<double, double>> ranges) {
  // ASSERT_EQ stops the helper before the loop could index past the end of the category list.
  ASSERT_EQ(ranges.size(), set.CategoryCount());
  unsigned i = 0;
  for (const auto& range : ranges) {
    const FuzzyCategory& category = set.GetCategories().Data()[i];
    SCOPED_TRACE(i);
    EXPECT_EQ("C" + std::to_string(i), StdText(String(category.GetName())));
    EXPECT_EQ(Interval(range.first, range.second), category.GetInterval());
    ++i;
  }
}

TEST(FuzzySetTest, MakeCategoriesShiftsEachByHalfAStep) {
  FuzzySet three(0.0, 12.0, 3);
  // Over 0..12 the step is 12. Each category spans one and a half steps (18), the first starts
  // half a step below the range at -6, and each next one starts half a step later: -6..12, 0..18,
  // 6..24.
  ExpectCategories(three, {{-6, 12}, {0, 18}, {6, 24}});
  // The set keeps the requested 0..12 as its interval, although its categories reach from -6 to
  // 24.
  EXPECT_EQ(Interval(0.0, 12.0), three.GetInterval());
  EXPECT_EQ(12.0, three.Width());
  FuzzySet five(0.0, 8.0, 5);
  // Five categories over 0..8 use a step of 4, so they span 6 and start 2 apart from -2.
  ExpectCategories(five, {{-2, 4}, {0, 6}, {2, 8}, {4, 10}, {6, 12}});
  // Two or three categories take the whole range as their step, four or
  // five half of it.
  FuzzySet two(0.0, 10.0, 2);
  ExpectCategories(two, {{-5, 10}, {0, 15}});
  FuzzySet four(0.0, 8.0, 4);
  ExpectCategories(four, {{-2, 4}, {0, 6}, {2, 8}, {4, 10}});
}

TEST(FuzzySetTest, MakeCategoriesChecksItsArguments) {
  EXPECT_EQ("InvalidArgumentException  -  Fuzzy sets must contain at least two categories.",
            FailureOf([] { FuzzySet(0.0, 10.0, 1); }));
  EXPECT_EQ("InvalidArgumentException  -  The lower boundary specified for a fuzzy set is higher "
            "than or equal to the higher boundary.",
            FailureOf([] { FuzzySet(10.0, 0.0, 3); }));
  EXPECT_EQ("InvalidArgumentException  -  The lower boundary specified for a fuzzy set is higher "
            "than or equal to the higher boundary.",
            FailureOf([] { FuzzySet(5.0, 5.0, 3); }));
}

TEST(FuzzySetTest, AddedCategoriesMustOverlapAndWidenTheSet) {
  FuzzySet set;
  set.AddCategory(FuzzyCategory("a", 2.0, 5.0));
  // The empty set's interval starts at 0..0, so adding 2..5 keeps the low end at 0.
  EXPECT_EQ(Interval(0.0, 5.0), set.GetInterval());
  set.AddCategory(FuzzyCategory("b", -1.0, 3.0));
  EXPECT_EQ(Interval(-1.0, 5.0), set.GetInterval());
  EXPECT_EQ("InvalidArgumentException  -  Categories must overlap when calling "
            "FuzzySet::AddCategory().",
            FailureOf([&] { set.AddCategory(FuzzyCategory("c", 4.0, 6.0)); }));
  EXPECT_EQ(2u, set.CategoryCount());
}

TEST(FuzzySetTest, MembershipsOfANumberInEveryCategory) {
  FuzzySet set(0.0, 12.0, 3);
  FuzzyValue value = set.Memberships(3.0);
  ASSERT_EQ(3u, value.Count());
  // Centres are 3, 9 and 15. At 3, C0 is at its peak, C1 has climbed a third of the way from 0 to
  // its peak at 9, and C2 has not started yet, since it begins at 6.
  EXPECT_EQ(1.0, value.At(0));
  EXPECT_DOUBLE_EQ(1.0 / 3.0, value.At(1));
  EXPECT_EQ(0.0, value.At(2));
  // Only the categories with a nonzero membership are active, here C0 and C1.
  List<FuzzyCategory> active = set.ActiveCategories(value);
  ASSERT_EQ(2u, active.Count());
  EXPECT_EQ("C0", StdText(String(active.Data()[0].GetName())));
  EXPECT_EQ("C1", StdText(String(active.Data()[1].GetName())));
}

TEST(FuzzySetTest, TextsCountAsTheSumOfTheirBytesModuloTheWidth) {
  FuzzySet set(0.0, 5120.0, 3);
  NewString text;
  for (int i = 0; i < 52; ++i) text.Append('d');  // 52 * 100 = 5200
  // Byte 'd' is 100, so 52 of them sum to 5200, and 5200 modulo the width 5120 leaves 80.
  EXPECT_EQ(80, set.TextToNumber(text));
  EXPECT_TRUE(set.Memberships(text) == set.Memberships(Double(80.0)));
  // The bytes are summed as values from 0 to 255, so the high byte adds 255 rather than a negative
  // number.
  EXPECT_EQ(255 + 65, set.TextToNumber(NewString("\xff" "A")));
  EXPECT_EQ(0, set.TextToNumber(NewString("")));
}

TEST(FuzzySetTest, ASetWithoutCategoriesHasNoMemberships) {
  FuzzySet empty;
  const std::string refused = "NotInitializedException  -  Categories are not set in fuzzy set.";
  EXPECT_EQ(refused, FailureOf([&] { empty.Memberships(1.0); }));
  EXPECT_EQ(refused, FailureOf([&] { empty.Memberships(NewString("x")); }));
}

TEST(FuzzySetTest, DefuzzifyWeighsTheCentresByTheAreas) {
  FuzzySet set(0.0, 12.0, 3);  // centres 3, 9, 15
  // Two memberships of 0.5 and one appended 0 give half weight to C0 and to C1, and none to C2.
  FuzzyValue halfAndHalf(Vector(0.5, 2));
  halfAndHalf.Append(0.0);
  // The two weighted categories have equal width, so their areas at 0.5 are equal and the result
  // is the midpoint of 3 and 9.
  EXPECT_EQ(6.0, set.Defuzzify(halfAndHalf));
  EXPECT_EQ("Exception  -  DivisionByZeroException",
            FailureOf([&] { set.Defuzzify(FuzzyValue(Vector(0.0, 3))); }));
}

TEST(FuzzySetTest, EqualWithTheSameCategoriesAndInterval) {
  EXPECT_TRUE(FuzzySet(0.0, 12.0, 3) == FuzzySet(0.0, 12.0, 3));
  // Sets differ when they have different category counts, or when the same count is spread over a
  // different range.
  EXPECT_TRUE(FuzzySet(0.0, 12.0, 3) != FuzzySet(0.0, 12.0, 5));
  EXPECT_TRUE(FuzzySet(0.0, 12.0, 3) != FuzzySet(0.0, 10.0, 3));
}

TEST(FuzzySetTest, ArithmeticAndTextAreNotSupported) {
  FuzzySet a(0.0, 1.0, 2), b(0.0, 1.0, 2);
  EXPECT_EQ("NotImplementedException  -  FuzzySet::operator+() is not implemented.",
            FailureOf([&] { a + b; }));
  // The message for += names operator+().
  EXPECT_EQ("NotImplementedException  -  FuzzySet::operator+() is not implemented.",
            FailureOf([&] { a += b; }));
  EXPECT_EQ("NotImplementedException  -  FuzzySet::operator NewString() is not implemented.",
            FailureOf([&] { (void)static_cast<NewString>(a); }));
}

}  // namespace
}  // namespace kw
