/*
 * Checks Integer as a 32-bit value: parsing text, decimal and printf-style formatting, reading
 * hexadecimal, arithmetic that wraps at 32 bits, power computed through double, and conversions to
 * Buffer. Failures are checked by the exact text of the thrown exception.
 */
#include "foundation/Integer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "foundation/Exception.h"
#include "foundation/NewString.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Leading whitespace and one sign are skipped, reading stops at the first non-digit, and values
// out of range clamp. So "- 5" gives 0 because of the space, "0x1F" stops at the x, and
// "99999999999" gives INT_MAX. The constructor and Parse read text the same way.
TEST(IntegerTest, TextIsReadAsAtoiReadsIt) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"12abc", 12}, {"abc", 0},       {"", 0},
      {"  -42", -42}, {"+7", 7},       {"\t\n 9", 9},
      {"- 5", 0},     {"0x1F", 0},     {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},        {"99999999999", INT_MAX},
      {"-99999999999999999999999", INT_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(static_cast<int>(Integer(String(c.text))), c.value);
    EXPECT_EQ(static_cast<int>(Integer::Parse(String(c.text))), c.value);
  }
}

// The String holds five bytes, but reading ends at the zero byte, which gives 12.
TEST(IntegerTest, ReadingStopsAtAnEmbeddedZeroByte) {
  EXPECT_EQ(Integer::Parse(String("12\0" "34", 5)), 12);
}

// ParseLong clamps to the 64-bit range instead of the 32-bit one.
TEST(IntegerTest, LongReadingKeepsSixtyFourBits) {
  EXPECT_EQ(Integer::ParseLong(String("3000000000")), 3000000000LL);
  EXPECT_EQ(Integer::ParseLong(String("-9223372036854775808")), LLONG_MIN);
  EXPECT_EQ(Integer::ParseLong(String("99999999999999999999")), LLONG_MAX);
}

// An Integer converts directly to NewString, and INT_MIN prints in full.
TEST(IntegerTest, DecimalTextAndNewStringForm) {
  const NewString text = Integer(-40);
  EXPECT_EQ(text, "-40");
  EXPECT_EQ(Integer(0).ToString(), "0");
  EXPECT_EQ(Integer(-123).ToString(), "-123");
  EXPECT_EQ(Integer(INT_MIN).ToString(), "-2147483648");
  EXPECT_EQ(Integer(INT_MAX).ToString(), "2147483647");
}

// The sign is printed first and the format is applied to the magnitude, so %05d of -42 gives
// "-00042", six characters, and %x of INT_MIN gives "-80000000". %hd narrows to 16 bits: 70000 -
// 65536 = 4464. A format with no conversion comes back as written.
TEST(IntegerTest, FormatPrintsTheMagnitudeAfterASign) {
  const struct {
    int value;
    const char* format;
    const char* text;
  } cases[] = {
      {255, "%x", "ff"},           {-255, "%x", "-ff"},
      {42, "%05d", "00042"},       {-42, "%05d", "-00042"},
      {42, "[%d]", "[42]"},        {7, "100%% of %d", "100% of 7"},
      {255, "%X", "FF"},           {8, "%o", "10"},
      {65, "%c", "A"},             {3, "%+d", "+3"},
      {70000, "%hd", "4464"},      {5, "no number", "no number"},
      {INT_MIN, "%d", "-2147483648"}, {INT_MIN, "%x", "-80000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(Integer(c.value).Format(String(c.format)), c.text);
  }
}

// A width of 300 is cut to 255 characters.
TEST(IntegerTest, FormatKeepsAtMost255Characters) {
  EXPECT_EQ(Integer(1).Format(String("%300d")).Length(), 255);
}

// Any format other than exactly one conversion for an int is refused. That covers string and float
// conversions, %n, a * width, the l modifier, h with c, two conversions and an unfinished one.
TEST(IntegerTest, FormatRefusesConversionsThatAreNotForOneInteger) {
  for (const char* format : {"%s", "%d %d", "%f", "%n", "%*d", "%ld", "%", "%5", "%hc"}) {
    SCOPED_TRACE(format);
    EXPECT_EQ(FailureOf<InvalidArgumentException>([&] { Integer(1).Format(String(format)); }),
              "InvalidArgumentException  -  The format \"" + std::string(format) +
                  "\" passed to Integer::Format() is not an integer format.");
  }
}

// Gives the same text as Format with %x, so negative values show a minus sign rather than two's
// complement.
TEST(IntegerTest, HexTextIsFormatOfPercentX) {
  EXPECT_EQ(Integer(-255).ToHexString(), "-ff");
  EXPECT_EQ(Integer(0).ToHexString(), "0");
  EXPECT_EQ(Integer(0x7fffffff).ToHexString(), "7fffffff");
}

// Hex digits are read in either case, the empty string gives 0, and eight digits wrap into the
// sign, so "ffffffff" is -1 and "80000000" is INT_MIN. A few punctuation characters are also
// accepted, with the values listed.
TEST(IntegerTest, FromHexidecimalStringReadsDigitsAndTheOddRange) {
  const struct {
    const char* text;
    int value;
  } cases[] = {
      {"1F", 31},  {"fF", 255},      {"*", 10},       {"?", 15},
      {"", 0},     {"0", 0},         {"ffffffff", -1}, {"7fffffff", INT_MAX},
      {"80000000", INT_MIN},         {"aBcD", 0xabcd}, {"+", 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Integer::FromHexidecimalString(String(c.text)), c.value);
  }
}

// Any other character, including a 0x prefix, a space or a newline, throws
// IncompatibleTypeException.
TEST(IntegerTest, FromHexidecimalStringRejectsOtherCharacters) {
  for (const char* text : {"g", "1 2", ")", "@", "0x1F", "G", "ff\n"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(FailureOf<IncompatibleTypeException>(
                  [&] { Integer::FromHexidecimalString(String(text)); }),
              "IncompatibleTypeException  -  "
              "An invalid character has been passed to Integer::FromHexidecimalString().");
  }
}

// In C++, -7 % 2 is -1, which is neither 1 nor 0, so -7 counts as neither odd nor even; -8 % 2 is
// 0, so -8 is even.
TEST(IntegerTest, OddAndEvenFollowTheRemainderSign) {
  EXPECT_TRUE(Integer(7).IsOdd());
  EXPECT_FALSE(Integer(7).IsEven());
  EXPECT_FALSE(Integer(-7).IsOdd());
  EXPECT_FALSE(Integer(-7).IsEven());
  EXPECT_TRUE(Integer(-8).IsEven());
  EXPECT_TRUE(Integer(0).IsEven());
}

// The result is computed in double and cut toward zero, so 2^-1 is 0.5, which gives 0. Results
// outside int, such as 2^31 = 2147483648, 16^8 = 2^32 or 0^-1, come back as INT_MIN, while -2^31
// fits exactly.
TEST(IntegerTest, PowerTruncatesInDoublePrecision) {
  const struct {
    int base, exponent, value;
  } cases[] = {
      {2, 10, 1024},   {2, -1, 0},          {-2, 3, -8},  {-2, 2, 4},
      {1, -5, 1},      {-1, -3, -1},        {5, 0, 1},    {0, 0, 1},
      {0, 3, 0},       {0, -1, INT_MIN},    {2, 31, INT_MIN}, {2, 30, 1 << 30},
      {-2, 31, INT_MIN}, {3, 20, INT_MIN},  {10, 9, 1000000000},
      {2, INT_MIN, 0}, {16, 8, INT_MIN},    {7, 1000000, INT_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.base << " ^ " << c.exponent);
    EXPECT_EQ(Integer(c.base) ^ Integer(c.exponent), c.value);
  }
  // A plain int works on either side of ^.
  EXPECT_EQ(2 ^ Integer(3), 8);
  EXPECT_EQ(Integer(3) ^ 2, 9);
}

// Division and remainder by zero throw even when one operand is a plain int, and the left operand
// keeps its value.
TEST(IntegerTest, DivisionAndRemainderByZeroFail) {
  Integer seven(7);
  const Integer zero(0);
  const char* failure = "Exception  -  DivisionByZeroException";
  EXPECT_EQ(FailureOf<DivisionByZeroException>([&] { (void)(seven / zero); }), failure);
  EXPECT_EQ(FailureOf<DivisionByZeroException>([&] { (void)(seven % zero); }), failure);
  EXPECT_EQ(FailureOf<DivisionByZeroException>([&] { (void)(7 / zero); }), failure);
  EXPECT_EQ(FailureOf<DivisionByZeroException>([&] { (void)(seven % 0); }), failure);
  EXPECT_EQ(seven, 7);
}

// INT_MIN / -1 gives INT_MIN instead of trapping, and INT_MAX * 2 gives -2. Incrementing past
// INT_MAX wraps to INT_MIN, and Abs of INT_MIN stays INT_MIN because 2147483648 has no int form.
TEST(IntegerTest, ArithmeticWrapsAtThirtyTwoBits) {
  EXPECT_EQ(Integer(INT_MIN) / Integer(-1), INT_MIN);
  EXPECT_EQ(Integer(INT_MIN) % Integer(-1), 0);
  EXPECT_EQ(Integer(INT_MAX) * Integer(2), -2);
  Integer count(INT_MAX);
  ++count;
  EXPECT_EQ(count, INT_MIN);
  count += -1;
  EXPECT_EQ(count, INT_MAX);
  EXPECT_EQ(Integer(INT_MIN).Abs(), INT_MIN);
  EXPECT_EQ(Integer(-5).Abs(), 5);
}

// Division truncates toward zero, so -7 / 2 is -3. A double operand gives a double result, and -1
// does not equal 4294967295u even though both have the same 32 bits.
TEST(IntegerTest, OperatorsWorkWithPlainNumbers) {
  Integer a(7);
  EXPECT_EQ(a * 3, 21);
  EXPECT_EQ(3 * a, 21);
  EXPECT_EQ(a / 2, 3);
  EXPECT_EQ(-7 / Integer(2), -3);
  EXPECT_EQ(a % 4, 3);
  EXPECT_DOUBLE_EQ(a * 0.5, 3.5);
  EXPECT_DOUBLE_EQ(a / 2.0, 3.5);
  EXPECT_TRUE(a == 7u);
  EXPECT_FALSE(Integer(-1) == 4294967295u);
  EXPECT_TRUE(a != 8);
  EXPECT_TRUE(a < 8);
  a *= Integer(2);
  EXPECT_EQ(a, 14);
  EXPECT_EQ(a++, 14);
  EXPECT_EQ(a, 15);
  const int plain = a + 1;
  EXPECT_EQ(plain, 16);
}

// ToBuffer keeps one byte, the low one, so 0x1234 gives 0x34.
TEST(IntegerTest, ToBufferHoldsTheLowByte) {
  const Buffer one = Integer(0x1234).ToBuffer();
  ASSERT_EQ(one.Length(), 1u);
  EXPECT_EQ(one[0], 0x34);
  EXPECT_EQ(Integer(-1).ToBuffer()[0], 0xFF);
}

// A Buffer built from an Integer takes it as a length, and zero or negative lengths throw
// MemoryException.
TEST(IntegerTest, BufferOfIntegerLengthAndItsFailures) {
  EXPECT_EQ(Buffer(Integer(5)).Length(), 5u);
  EXPECT_EQ(FailureOf<MemoryException>([] { Buffer bad((Integer(-1))); }),
            "Memory Exception  -  Cannot allocate a buffer of negative length.");
  EXPECT_EQ(FailureOf<MemoryException>([] { Buffer bad((Integer(0))); }),
            "Memory Exception  -  Cannot allocate a buffer of zero length.");
}

}  // namespace
}  // namespace kw
