/*
 * Tests FromUTC, which splits a signed 32-bit seconds count into day, month, year, hour, minute
 * and second in the local time zone, and ToUTC, which joins such fields back. The fixture holds TZ
 * at UTC through a ScopedTimeZone member for its tests, and one test uses "EST5" instead. Each
 * field starts at -9 so one FromUTC leaves unwritten shows in a failure; the cases run to INT_MIN
 * and INT_MAX, and ToUTC's wider return is checked against the 32 bits it stores.
 */
#include "exports/TimeExports.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/testing/TimeZone.h"

namespace {

using namespace kw::test;

struct Fields {
  // -9 is no valid value of any field, so it shows one that was not written.
  int32_t day = -9, month = -9, year = -9, hour = -9, minute = -9, second = -9;
};

Fields Convert(int32_t t) {
  Fields f;
  FromUTC(t, &f.day, &f.month, &f.year, &f.hour, &f.minute, &f.second);
  return f;
}

class TimeExportsTest : public testing::Test {
 protected:
  // Lives as long as each fixture test, so every TEST_F runs in UTC.
  kw::test::ScopedTimeZone zone_{"UTC"};
};

TEST_F(TimeExportsTest, FromUTCGivesCalendarFields) {
  const struct {
    int32_t t;
    Fields fields;
  } cases[] = {
      {0, {1, 1, 1970, 0, 0, 0}},
      {1199243045, {2, 1, 2008, 3, 4, 5}},
      {-1, {31, 12, 1969, 23, 59, 59}},
      {INT_MAX, {19, 1, 2038, 3, 14, 7}},
      {INT_MIN, {13, 12, 1901, 20, 45, 52}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    const Fields f = Convert(c.t);
    EXPECT_EQ(f.day, c.fields.day);
    EXPECT_EQ(f.month, c.fields.month);
    EXPECT_EQ(f.year, c.fields.year);
    EXPECT_EQ(f.hour, c.fields.hour);
    EXPECT_EQ(f.minute, c.fields.minute);
    EXPECT_EQ(f.second, c.fields.second);
  }
}

TEST_F(TimeExportsTest, ToUTCIsTheInverse) {
  for (const int32_t t : {0, 1, 1199243045, -1, INT_MAX, INT_MIN, 951782400 /* 2000-02-29 */}) {
    SCOPED_TRACE(t);
    const Fields f = Convert(t);
    // 12345 is not among the results, so a missing write shows; both the returned value and the
    // stored one must equal t.
    int32_t back = 12345;
    EXPECT_EQ(ToUTC(f.day, f.month, f.year, f.hour, f.minute, f.second, &back), t);
    EXPECT_EQ(back, t);
  }
}

TEST_F(TimeExportsTest, ToUTCKeepsTheLowBitsAndNormalisesFields) {
  int32_t t = 0;
  // 2106-02-07 06:28:16 UTC is 2^32 seconds.
  EXPECT_EQ(ToUTC(7, 2, 2106, 6, 28, 16, &t), 4294967296LL);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(ToUTC(32, 12, 1969, 0, 0, 0, &t), 0);  // 32 December is 1 January
  // A null out-parameter is skipped and the value is still returned.
  EXPECT_EQ(ToUTC(1, 1, 1970, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(ToUTC(1, INT_MIN, INT_MIN, 0, 0, 0, &t), -1);
  EXPECT_EQ(t, -1);
}

TEST(TimeExportsZoneTest, FieldsAreLocalTime) {
  // In POSIX TZ form, "EST5" is five hours behind UTC with no daylight time, so second 0 is 19:00
  // on 31 December 1969, and ToUTC reads its fields as that local time.
  kw::test::ScopedTimeZone zone("EST5");
  const Fields f = Convert(0);
  EXPECT_EQ(f.year, 1969);
  EXPECT_EQ(f.hour, 19);
  int32_t t = -7;
  EXPECT_EQ(ToUTC(31, 12, 1969, 19, 0, 0, &t), 0);
  EXPECT_EQ(t, 0);
}

TEST_F(TimeExportsTest, NullOutParametersAreSkipped) {
  int32_t year = 0;
  // Only the year pointer is given; the null ones are skipped.
  FromUTC(0, nullptr, nullptr, &year, nullptr, nullptr, nullptr);
  EXPECT_EQ(year, 1970);
}

}  // namespace
