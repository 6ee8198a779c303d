#include "foundation/VersionNumber.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "foundation/Exception.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

VersionNumber Version(const char* text) { return VersionNumber(NewString(text)); }

TEST(VersionNumberTest, EmptyIsFourZeros) {
  const VersionNumber empty;
  EXPECT_EQ(empty.ToString(), "0.0.0.0");
  EXPECT_EQ(empty.ToNumber(), 0);
}

// Each segment reads its leading number, so "2x" is 2, and "y" or an empty segment is 0. 3000 *
// 1000000 is 3000000000, which overflows int to 3000000000 - 4294967296 = -1294967296.
TEST(VersionNumberTest, TextSegmentsAndNumber) {
  const struct {
    const char* text;
    const char* shown;
    int number;
  } cases[] = {
      {"1.2.3.4", "1.2.3.4", 1020304},
      {"10.0.0.1", "10.0.0.1", 10000001},
      {"1.2x.y.4", "1.2.0.4", 1020004},
      {"1..3.4", "1.0.3.4", 1000304},
      {" 7.-1.0.0", "7.-1.0.0", 6990000},
      {"1.2.3.100", "1.2.3.100", 1020400},
      {"3000.0.0.0", "3000.0.0.0", -1294967296},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const VersionNumber v = Version(c.text);
    EXPECT_EQ(v.ToString(), c.shown);
    EXPECT_EQ(v.ToNumber(), c.number);
  }
}

TEST(VersionNumberTest, AccessorsAndSetters) {
  VersionNumber v = Version("1.2.3.4");
  EXPECT_EQ(v.GetMajor(), 1);
  EXPECT_EQ(v.GetMinor(), 2);
  EXPECT_EQ(v.GetBuild(), 3);
  EXPECT_EQ(v.GetRevision(), 4);
  v.SetMajor(5);
  v.SetMinor(6);
  v.SetBuild(7);
  v.SetRevision(8);
  EXPECT_EQ(v.ToString(), "5.6.7.8");
  const VersionNumber copy(v);
  v.SetMajor(9);
  EXPECT_EQ(copy.ToString(), "5.6.7.8");
  const std::unique_ptr<VersionNumber> clone(copy.Clone());
  EXPECT_EQ(clone->ToString(), "5.6.7.8");
}

TEST(VersionNumberTest, OtherThanFourSegmentsFail) {
  // Three or five segments, no text, no dots, or a trailing dot that adds an empty fifth segment
  // all break the four-segment rule.
  for (const char* text : {"1.2.3", "1.2.3.4.5", "", "1234", "1.2.3.4."}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(FailureOf<IncompatibleTypeException>([&] { Version(text); }),
              "IncompatibleTypeException  -  "
              "Incompatible number of segments passed into VersionNumber::FromString.");
  }
}

TEST(VersionNumberTest, FailedReadingKeepsTheVersion) {
  VersionNumber v = Version("1.2.3.4");
  // A rejected FromString leaves all four segments as they were.
  EXPECT_THROW(v.FromString(String("9.9")), IncompatibleTypeException);
  EXPECT_EQ(v.ToString(), "1.2.3.4");
  v.FromString(String("4.3.2.1"));
  EXPECT_EQ(v.ToString(), "4.3.2.1");
}

TEST(VersionNumberTest, ComparisonsCompareTheNumbers) {
  EXPECT_TRUE(Version("1.2.3.4") > Version("1.2.3.3"));
  EXPECT_TRUE(Version("1.2.3.3") < Version("1.2.3.4"));
  EXPECT_TRUE(Version("1.2.3.4") >= Version("1.2.3.4"));
  // Both fold to 1020400, so they compare equal despite different segments.
  EXPECT_TRUE(Version("1.2.3.100") == Version("1.2.4.0"));
  EXPECT_FALSE(Version("1.2.3.100") > Version("1.2.4.0"));
  // 2000000 against 1000000 + 990000 + 9900 + 99 = 1999999.
  EXPECT_TRUE(Version("2.0.0.0") > Version("1.99.99.99"));
  EXPECT_TRUE(Version("1.2.3.4") != Version("1.2.3.5"));
}

}  // namespace
}  // namespace kw
