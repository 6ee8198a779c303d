/*
 * Tests check that HeapAllocate gives a writable block even for size 0 and that HeapRelease
 * accepts null. They also check that a ScopedFault on FAULT_HEAP_ALLOCATION fails just one
 * allocation.
 */
#include "foundation/RuntimeHeap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/FaultInjection.h"

namespace kw {
namespace {

TEST(RuntimeHeapTest, AllocatesUsableBlocks) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{4096}}) {
    SCOPED_TRACE(size);
    void* block = HeapAllocate(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, size);
    HeapRelease(block);
  }
  HeapRelease(nullptr);
}

TEST(RuntimeHeapTest, APlannedFaultMakesAnAllocationUnavailable) {
  ScopedFault fault(FAULT_HEAP_ALLOCATION);
  EXPECT_EQ(HeapAllocate(16), nullptr);
  void* block = HeapAllocate(16);
  // Only the first allocation fails; the next one succeeds while the fault scope is still open.
  EXPECT_NE(block, nullptr);
  HeapRelease(block);
}

}  // namespace
}  // namespace kw
