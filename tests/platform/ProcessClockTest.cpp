#include "platform/ProcessClock.h"

#include <gtest/gtest.h>

#include <ctime>

#include "platform/SystemInformation.h"

namespace kw::platform {
namespace {

TEST(ProcessClockTest, RealTimeUnlessAVirtualTimeIsSet) {
  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  EXPECT_FALSE(ProcessClock::IsVirtual());
  EXPECT_GE(ProcessClock::NowSeconds(), before);
  {
    ScopedVirtualClock clock(1767225600);
    EXPECT_TRUE(ProcessClock::IsVirtual());
    EXPECT_EQ(ProcessClock::NowSeconds(), 1767225600);
    ProcessClock::SetVirtualSeconds(1767225660);
    EXPECT_EQ(ProcessClock::NowSeconds(), 1767225660);
  }
  EXPECT_FALSE(ProcessClock::IsVirtual());
  EXPECT_GE(ProcessClock::NowSeconds(), before);
}

// A recorded host counts as started at the first virtual time; going back
// to real time and setting a virtual time again starts it afresh.
TEST(ProcessClockTest, VirtualUpTimeCountsFromTheFirstVirtualTime) {
  const uint64_t realUpTime = BootTimeMilliseconds();
  EXPECT_GT(realUpTime, 0u);
  {
    ScopedVirtualClock clock(5000);
    EXPECT_EQ(ProcessClock::UpTimeMilliseconds(), 0u);
    ProcessClock::SetVirtualSeconds(5090);
    EXPECT_EQ(ProcessClock::UpTimeMilliseconds(), 90000u);
    EXPECT_EQ(BootTimeMilliseconds(), 90000u);
    ProcessClock::SetVirtualSeconds(4000);  // before the start: no negative up time
    EXPECT_EQ(ProcessClock::UpTimeMilliseconds(), 0u);
  }
  {
    ScopedVirtualClock clock(9000);
    EXPECT_EQ(ProcessClock::UpTimeMilliseconds(), 0u);
  }
  EXPECT_GE(BootTimeMilliseconds(), realUpTime);
}

}  // namespace
}  // namespace kw::platform
