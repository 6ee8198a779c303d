/*
 * Wraps malloc and free; allocation fails on demand through fault injection, and zero-byte
 * requests get one byte.
 */
#include "foundation/RuntimeHeap.h"

#include <cstdlib>

#include "platform/FaultInjection.h"

namespace kw {

void* HeapAllocate(size_t bytes) {
  if (FaultDue(FAULT_HEAP_ALLOCATION)) return nullptr;
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void HeapRelease(void* block) { std::free(block); }

}  // namespace kw
