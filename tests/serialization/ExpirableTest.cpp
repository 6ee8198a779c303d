/*
 * Tests Expirable, the lifetime record. A new record is eternal, with lifetime 0 and the Continue
 * directive. Setting a lifetime makes it mortal and counts down from its creation time. An expiry
 * in the past reads as expired with zero seconds left, unless the record is eternal. Reset starts
 * the same period again from the current time.
 */
#include "serialization/Expirable.h"

#include <gtest/gtest.h>

#include "foundation/Time.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(ExpirableTest, NewRecordIsEternal) {
  const Expirable record;
  EXPECT_TRUE(record.IsEternal());
  EXPECT_FALSE(record.IsExpired());
  EXPECT_EQ(record.GetExpiredUseDirective(), EXPIRED_CONTINUE);
  EXPECT_EQ(record.GetLifetime(), 0);
}

TEST(ExpirableTest, LifetimeMakesItMortal) {
  Expirable record;
  record.SetLifetime(12);
  EXPECT_FALSE(record.IsEternal());
  EXPECT_EQ(record.GetLifetime(), 12);
  // The range 11 to 12 allows one second to pass between SetLifetime and this check.
  EXPECT_GE(record.SecondsToExpiry(), 11);
  EXPECT_LE(record.SecondsToExpiry(), 12);
  EXPECT_FALSE(record.IsExpired());
  const int64_t now = Time().GetSeconds();
  EXPECT_LE(record.GetCreated().GetSeconds(), now);
}

TEST(ExpirableTest, PastExpiryIsExpiredWithNoSecondsLeft) {
  Expirable record;
  record.SetLifetime(0);
  // An expiry at 10 seconds lies long before the current time. Because SetLifetime(0) has already
  // made the record mortal, it counts as expired.
  record.SetExpires(Time(uint32_t{10}));
  EXPECT_TRUE(record.IsExpired());
  EXPECT_EQ(record.SecondsToExpiry(), 0);
  record.SetEternal(true);
  EXPECT_FALSE(record.IsExpired());
}

TEST(ExpirableTest, ResetKeepsThePeriodFromNow) {
  Expirable record;
  record.SetCreated(Time(uint32_t{100}));
  record.SetExpires(Time(uint32_t{40}));  // a period of 60, backwards
  // Created at 100 and expires at 40 still give a lifetime of 60. Reset moves the creation time to
  // now.
  record.Reset();
  EXPECT_EQ(record.GetLifetime(), 60);
  // The extra second allows the clock to tick between Reset and this reading.
  EXPECT_GE(record.GetCreated().GetSeconds() + 1, Time().GetSeconds());
}

TEST(ExpirableTest, DirectiveNames) {
  EXPECT_EQ(Expirable::DirectiveName(EXPIRED_CONTINUE), "Continue");
  EXPECT_EQ(Expirable::DirectiveName(EXPIRED_DISCARD), "Discard");
}

}  // namespace
}  // namespace kw
