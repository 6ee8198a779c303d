/*
 * Tests the per-thread fault plan. A ScopedFault arms one fault kind, and FaultDue then reports
 * true once, after a given count of calls of that kind. Plans nest, and the enclosing plan comes
 * back when an inner scope ends. A plan made on one thread does not affect FaultDue on another.
 */
#include "platform/FaultInjection.h"

#include <gtest/gtest.h>

#include <thread>

namespace kw {
namespace {

TEST(FaultInjectionTest, NothingFailsWithoutAPlan) {
  for (int kind = 0; kind < FAULT_KIND_COUNT; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(FaultDue(static_cast<FAULT_KIND>(kind)));
  }
}

TEST(FaultInjectionTest, APlannedFaultFailsOneOperationAfterTheSkippedOnes) {
  ScopedFault fault(FAULT_HEAP_ALLOCATION, 2);
  // Calls of another kind do not advance the count, so two heap calls are still skipped
  // afterwards.
  EXPECT_FALSE(FaultDue(FAULT_CODE_PAGE_CONVERSION));  // other kinds are not counted
  EXPECT_FALSE(FaultDue(FAULT_HEAP_ALLOCATION));
  EXPECT_FALSE(FaultDue(FAULT_HEAP_ALLOCATION));
  EXPECT_TRUE(FaultDue(FAULT_HEAP_ALLOCATION));
  // The fault fires only once; later calls of the same kind succeed again.
  EXPECT_FALSE(FaultDue(FAULT_HEAP_ALLOCATION));
}

TEST(FaultInjectionTest, ThePlanEndsWithItsScopeAndNestsBack) {
  {
    ScopedFault outer(FAULT_CODE_PAGE_CONVERSION, 1);
    {
      // Without a count the plan fails the very first call.
      ScopedFault inner(FAULT_CODE_PAGE_CONVERSION);
      EXPECT_TRUE(FaultDue(FAULT_CODE_PAGE_CONVERSION));
    }
    // The outer plan resumes with its count of 1 unused: one call is skipped, then the next one
    // fails.
    EXPECT_FALSE(FaultDue(FAULT_CODE_PAGE_CONVERSION));
    EXPECT_TRUE(FaultDue(FAULT_CODE_PAGE_CONVERSION));
  }
  {
    // A plan that never fires leaves nothing armed once its scope ends.
    ScopedFault unused(FAULT_CODE_PAGE_CONVERSION, 5);
  }
  EXPECT_FALSE(FaultDue(FAULT_CODE_PAGE_CONVERSION));
}

TEST(FaultInjectionTest, APlanAppliesToItsOwnThreadOnly) {
  ScopedFault fault(FAULT_HEAP_ALLOCATION);
  bool dueElsewhere = true;
  std::thread other([&] { dueElsewhere = FaultDue(FAULT_HEAP_ALLOCATION); });
  other.join();
  EXPECT_FALSE(dueElsewhere);
  EXPECT_TRUE(FaultDue(FAULT_HEAP_ALLOCATION));
}

}  // namespace
}  // namespace kw
