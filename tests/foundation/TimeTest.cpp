/*
 * Checks the Time value type against the clock, its text and calendar forms, and its arithmetic.
 * Most tests build Time(0u) and then call Set with an int64 second count, because the unsigned
 * constructor cannot hold negative counts or counts above 32 bits. The default constructor reads
 * the process clock instead. Failures are compared as full exception text through FailureOf.
 */
#include "foundation/Time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "foundation/Exception.h"
#include "platform/ProcessClock.h"
#include "tests/testing/TextTesting.h"
#include "tests/testing/TimeZone.h"

namespace kw {
namespace {

using namespace kw::test;

// ToString prints only the low 32 bits, as an unsigned number. So 0x100000005 loses its high bit
// and shows 5, and -1 shows all 32 bits set, 4294967295.
TEST(TimeTest, TextIsTheLowThirtyTwoBits) {
  EXPECT_EQ(Time(86400u).ToString(), "86400");
  EXPECT_EQ(Time(0u).ToString(), "0");
  Time t(0u);
  t.Set(0x100000005LL);
  EXPECT_EQ(t.ToString(), "5");
  t.Set(-1);
  EXPECT_EQ(t.ToString(), "4294967295");
  t.Set(3000000000LL);
  EXPECT_EQ(t.ToString(), "3000000000");
}

// Parsing skips leading whitespace, takes an optional sign and stops at the first non-digit, so
// "12abc" gives 12 and "abc" gives 0. The static reader and the String constructor must agree on
// every case.
TEST(TimeTest, FromStringReadsTheLeadingNumber) {
  const struct {
    const char* text;
    int64_t seconds;
  } cases[] = {
      {"86400", 86400}, {"12abc", 12}, {"abc", 0}, {" -5", -5},
      {"3000000000", 3000000000LL}, {"4294967295", 4294967295LL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Time::FromString(String(c.text)).GetSeconds(), c.seconds);
    EXPECT_EQ(Time(String(c.text)).GetSeconds(), c.seconds);
  }
}

// Counts from 0 to 4294967295 fit in the 32 bits the text keeps, so they survive ToString followed
// by FromString unchanged.
TEST(TimeTest, TextReadsBackUntilTheThirtyTwoBitsRunOut) {
  for (const int64_t seconds : {int64_t{0}, int64_t{1700000000}, int64_t{2147483648},
                                int64_t{4294967295}}) {
    SCOPED_TRACE(seconds);
    Time t(0u);
    t.Set(seconds);
    EXPECT_EQ(Time::FromString(t.ToString()), t);
  }
}

TEST(TimeTest, NowIsTheClock) {
  // The default constructor and SetNow each read now, so both must fall between these two
  // std::time readings.
  const int64_t before = std::time(nullptr);
  Time now;
  Time later(0u);
  later.SetNow();
  const int64_t after = std::time(nullptr);
  EXPECT_GE(now.GetSeconds(), before);
  EXPECT_LE(later.GetSeconds(), after);
  EXPECT_LE(now, later);
}

// A replay sets the process clock: now is the recorded time.
TEST(TimeTest, NowFollowsAVirtualProcessClock) {
  {
    // Under the virtual clock, the default constructor and SetNow return the same fixed count, so
    // the clock does not advance between reads.
    platform::ScopedVirtualClock clock(1767225600);
    EXPECT_EQ(Time().GetSeconds(), 1767225600);
    Time later(0u);
    later.SetNow();
    EXPECT_EQ(later.GetSeconds(), 1767225600);
  }
  const int64_t real = std::time(nullptr);
  EXPECT_GE(Time().GetSeconds(), real);  // back on the real clock
}

// The text is the asctime layout without its newline, followed by a fixed " +0000". Single-digit
// days are padded with a space, and -1 is the last second of 1969.
TEST(TimeTest, GMTStringIsAsctimeWithOffset) {
  const struct {
    int64_t seconds;
    const char* text;
  } cases[] = {
      {0, "Thu Jan  1 00:00:00 1970 +0000"},
      {1199243045, "Wed Jan  2 03:04:05 2008 +0000"},
      {-1, "Wed Dec 31 23:59:59 1969 +0000"},
      {253402300799LL, "Fri Dec 31 23:59:59 9999 +0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Time t(0u);
    t.Set(c.seconds);
    EXPECT_EQ(t.MakeGMTString(), c.text);
  }
}

// The two limits fail at different steps. INT64_MAX cannot be broken into a calendar at all.
// 253402300800, one second after the last case that formats, breaks down but cannot be formatted,
// and the message names the call that failed.
TEST(TimeTest, GMTStringFailures) {
  const struct {
    int64_t seconds;
    const char* message;
  } cases[] = {
      {INT64_MAX, "Error during a call to gmtime_s in Time::MakeGMTString()."},
      {253402300800LL, "Error during a call to asctime_s in Time::MakeGMTString()."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Time t(0u);
    t.Set(c.seconds);
    EXPECT_EQ(FailureOf<IOException>([&] { t.MakeGMTString(); }),
              "IOException  -  " + std::string(c.message));
  }
}

class TimeInZoneTest : public testing::Test {
 protected:
  // Pins the local zone to UTC for every test in this fixture, so the local forms match the GMT
  // ones.
  test::ScopedTimeZone zone_{"UTC"};
};

TEST_F(TimeInZoneTest, LocalFormsInUTC) {
  Time t(0u);
  t.Set(1199243045);
  EXPECT_EQ(t.ToLocalString(), "Wed Jan  2 03:04:05 2008");
  // GetMonth counts January as 1, and tm_year counts from 1900, so 108 is 2008.
  EXPECT_EQ(t.GetHour(), 3);
  EXPECT_EQ(t.GetMinute(), 4);
  EXPECT_EQ(t.GetSecond(), 5);
  EXPECT_EQ(t.GetDayOfMonth(), 2);
  EXPECT_EQ(t.GetMonth(), 1);
  EXPECT_EQ(t.LocalCalendar().tm_year, 108);
}

TEST(TimeZoneTest, LocalFormsFollowTheZone) {
  // EST5 is five hours behind UTC. Second 0 is therefore 19:00 on the previous day in local time,
  // while MakeGMTString still shows the epoch.
  test::ScopedTimeZone zone("EST5");
  Time t(0u);
  EXPECT_EQ(t.ToLocalString(), "Wed Dec 31 19:00:00 1969");
  EXPECT_EQ(t.GetHour(), 19);
  EXPECT_EQ(t.GetDayOfMonth(), 31);
  EXPECT_EQ(t.GetMonth(), 12);
  EXPECT_EQ(t.MakeGMTString(), "Thu Jan  1 00:00:00 1970 +0000");
}

TEST_F(TimeInZoneTest, LocalFormsFailBeyondTheirRange) {
  Time t(0u);
  t.Set(INT64_MAX);
  EXPECT_THROW(t.ToLocalString(), IOException);
  EXPECT_THROW(t.GetHour(), IOException);
  // One second past the last formattable time, the calendar is still valid. GetMonth returns
  // January, and only the text form throws.
  t.Set(253402300800LL);
  EXPECT_THROW(t.ToLocalString(), IOException);
  EXPECT_EQ(t.GetMonth(), 1);
}

TEST(TimeTest, SecondsArithmeticAndOrder) {
  Time t(100u);
  EXPECT_EQ((t + 5).GetSeconds(), 105);
  EXPECT_EQ((t - 200).GetSeconds(), -100);
  EXPECT_EQ((t + Time(50u)).GetSeconds(), 150);
  EXPECT_EQ((t - Time(50u)).GetSeconds(), 50);
  // Trace: 100 + 10 - 5 gives 105, then 105 - 5 + 1 gives 101. Plain integers and Time operands
  // can be mixed.
  t += 10;
  t -= Time(5u);
  EXPECT_EQ(t.GetSeconds(), 105);
  t -= 5;
  t += Time(1u);
  EXPECT_EQ(t, Time(101u));
  EXPECT_NE(t, Time(100u));
  EXPECT_LT(Time(1u), Time(2u));
  EXPECT_LE(Time(2u), Time(2u));
  EXPECT_GT(Time(3u), Time(2u));
  EXPECT_GE(Time(3u), Time(3u));
  Time top(0u);
  // The test expects adding 1 past INT64_MAX to wrap to INT64_MIN rather than throw.
  top.Set(INT64_MAX);
  top += 1;
  EXPECT_EQ(top.GetSeconds(), INT64_MIN);
}

TEST(TimeTest, CloneIsAnEqualCopy) {
  Time t(1234u);
  const std::unique_ptr<Time> copy(t.Clone());
  EXPECT_EQ(*copy, t);
}

}  // namespace
}  // namespace kw
