#pragma once

// The runtime heap (the C library's malloc and free): the allocator of the
// code-page conversions' working blocks and of OLE strings. Allocation can be
// made to fail in tests (FAULT_HEAP_ALLOCATION).

#include <cstddef>

namespace kw {

// A block of at least `bytes` bytes, or null when it is not available.
void* HeapAllocate(size_t bytes);
// Releases a block of HeapAllocate; null is ignored.
void HeapRelease(void* block);

}  // namespace kw
