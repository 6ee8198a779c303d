/*
 * Pins the behaviour of Vector, a sequence of doubles: its hexadecimal serialized form and exact
 * round trip, element-wise and scalar arithmetic with its length checks, dot product, magnitude,
 * normalising, comma-joined text and deep copies. Vectors are built with VectorOf. Expected
 * failures are compared as the text FailureOf returns, which is the exception kind and its message
 * joined by "  -  ".
 */
#include "learning/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "foundation/Double.h"
#include "serialization/AttributeList.h"
#include "tests/testing/TextTesting.h"
#include "tests/testing/VectorTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Reads the serialized "Values" member back as text through GetAllMembers, so tests see the stored
// text of the numbers.
std::string ValuesOf(const Vector& vector) {
  return StdText(vector.GetAllMembers(nullptr).Find(String("Values")).GetValue());
}

const char kDifferentSize[] =
    "IncompatibleTypeException  -  Different size vectors during a call to Vector::operator+()";

TEST(VectorTest, ValuesAreTheLittleEndianBytesInHexadecimal) {
  // Each double takes sixteen upper-case hex digits, so n values give 16n characters and an empty
  // vector gives empty text.
  EXPECT_EQ("000000000000F03F", ValuesOf(VectorOf({1.0})));
  EXPECT_EQ("", ValuesOf(Vector()));
  EXPECT_EQ("000000000000F03F0000000000000080", ValuesOf(VectorOf({1.0, -0.0})));
}

TEST(VectorTest, SerializedValuesReadBackBitForBit) {
  const double values[] = {0.1, -0.0, std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::infinity(), -1e300, 1.0 / 3.0};
  Vector original(values, 6);
  original.SetName(String("weights"));
  Vector read;
  // Serialize then Deserialize must keep the name and every bit, including negative zero, the
  // smallest subnormal, infinity, and values such as 0.1 and 1/3 that a short decimal text would
  // round.
  read.Deserialize(original.Serialize());
  ASSERT_EQ(6u, read.Count());
  // memcmp compares bits rather than values, so a -0.0 read back as 0.0 would fail here even
  // though == would accept it.
  EXPECT_EQ(0, std::memcmp(values, read.Values(), sizeof(values)));
  EXPECT_EQ("weights", StdText(read.GetName()));
}

TEST(VectorTest, ReadingValuesChecksTheHexText) {
  Vector vector;
  AttributeList members;
  members.Add(String("Values"), String("000000000000F03F0"));
  // Seventeen digits cannot split into whole bytes, so reading them throws an encoding failure.
  EXPECT_EQ("EncodingException  -  Encoded data is of invalid length for hex conversion.",
            FailureOf([&] { vector.SetAllMembers(members, nullptr); }));
  members.Add(String("Values"), String("000000000000F03F00"));  // a partial group is ignored
  vector.SetAllMembers(members, nullptr);
  EXPECT_TRUE(vector == VectorOf({1.0}));
  // Lower-case digits are rejected; only that something is thrown is checked, not which failure.
  members.Add(String("Values"), String("000000000000f03f"));
  EXPECT_NE("(nothing thrown)", FailureOf([&] { vector.SetAllMembers(members, nullptr); }));
}

TEST(VectorTest, ElementWiseArithmetic) {
  Vector a = VectorOf({1.0, 2.0, 4.0}), b = VectorOf({0.5, -1.0, 2.0});
  EXPECT_TRUE(a + b == VectorOf({1.5, 1.0, 6.0}));
  EXPECT_TRUE(a - b == VectorOf({0.5, 3.0, 2.0}));
  EXPECT_TRUE(a * b == VectorOf({0.5, -2.0, 8.0}));
  EXPECT_TRUE(a / b == VectorOf({2.0, -2.0, 2.0}));
  EXPECT_TRUE(a * 2.0 == VectorOf({2.0, 4.0, 8.0}));
  EXPECT_TRUE(a / 2.0 == VectorOf({0.5, 1.0, 2.0}));
  // Complement maps each x to 1 - x, so {1, 2, 4} gives {0, -1, -3}.
  EXPECT_TRUE(a.Complement() == VectorOf({0.0, -1.0, -3.0}));
  a += b;
  EXPECT_TRUE(a == VectorOf({1.5, 1.0, 6.0}));
  EXPECT_TRUE(a != b);
  // The (value, count) constructor fills count copies; with one argument it makes a single-element
  // vector.
  EXPECT_TRUE(Vector(0.2, 3) == VectorOf({0.2, 0.2, 0.2}));
  EXPECT_TRUE(Vector(0.99) == VectorOf({0.99}));
}

TEST(VectorTest, LengthsThatDoNotFitFail) {
  Vector two = VectorOf({1.0, 2.0}), three = VectorOf({1.0, 2.0, 3.0});
  // +, - and += check lengths first and throw the same operator+() message for all three.
  EXPECT_EQ(kDifferentSize, FailureOf([&] { two + three; }));
  EXPECT_EQ(kDifferentSize, FailureOf([&] { two - three; }));
  EXPECT_EQ(kDifferentSize, FailureOf([&] { two += three; }));
  EXPECT_EQ("IncompatibleTypeException  -  Vector lengths must be the same for dot products.",
            FailureOf([&] { two.Dot(three); }));
  // * and / run over the left vector's length and index the right one, so a shorter right side
  // fails on indexing and a longer one is cut off: {1, 2} times {1, 2, 3} gives {1, 4}.
  EXPECT_EQ("IndexOutOfBoundsException  -  Position out of object list bounds.",
            FailureOf([&] { three * two; }));
  EXPECT_EQ("IndexOutOfBoundsException  -  Position out of object list bounds.",
            FailureOf([&] { three / two; }));
  EXPECT_TRUE(two * three == VectorOf({1.0, 4.0}));  // over this vector's length
}

TEST(VectorTest, DotMagnitudeAndNormalize) {
  Vector v = VectorOf({3.0, 4.0});
  EXPECT_EQ(25.0, v.Dot(v));
  EXPECT_EQ(5.0, v.Magnitude());
  v.Normalize();
  // Normalize divides each entry in place by the magnitude 5.
  EXPECT_TRUE(v == VectorOf({0.6, 0.8}));
  // An empty vector has magnitude zero rather than failing.
  EXPECT_EQ(0.0, Vector().Magnitude());
}

TEST(VectorTest, TextJoinsTheNumbersWithCommas) {
  EXPECT_EQ("1,0.5,-2", StdText(VectorOf({1.0, 0.5, -2.0}).ToString()));
  EXPECT_EQ("0.1", StdText(String(VectorOf({0.1}))));
  EXPECT_EQ("", StdText(Vector().ToString()));
}

TEST(VectorTest, EachNumberInTheTextIsItsDoubleText) {
  // The longest texts a number can have, and the special values.
  const double values[] = {-2.2250738585072014e-308, -1.7976931348623157e308, 1.0 / 3.0, -0.0,
                           std::numeric_limits<double>::denorm_min(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  std::string expected;
  // Builds the expected text from Double::ToString per element, joined by commas with no spaces,
  // so the vector's text must use exactly that per-number format, including for -0, infinity and
  // NaN.
  for (unsigned i = 0; i < std::size(values); ++i) {
    if (i > 0) expected += ',';
    expected += StdText(Double::ToString(values[i]));
  }
  EXPECT_EQ(expected, StdText(Vector(values, std::size(values)).ToString()));
}

TEST(VectorTest, CopiesAreDeep) {
  Vector original = VectorOf({1.0, 2.0});
  // Changing the copy must leave the original as it was, so the copy owns its own values.
  Vector copy(original);
  copy += VectorOf({1.0, 1.0});
  EXPECT_TRUE(original == VectorOf({1.0, 2.0}));
  // Clone returns a new object that the caller owns, here through unique_ptr.
  std::unique_ptr<Vector> clone(original.Clone());
  EXPECT_TRUE(*clone == original);
}

}  // namespace
}  // namespace kw
