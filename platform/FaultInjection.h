#pragma once

// Lets tests make chosen platform operations fail, so that the failure paths
// above the platform layer can be exercised. A planned fault applies to the
// calling thread only and fails exactly one operation.
//
//   ScopedFault noMemory(FAULT_HEAP_ALLOCATION);     // the next allocation fails
//   ScopedFault secondOne(FAULT_HEAP_ALLOCATION, 1); // the one after it fails

namespace kw {

enum FAULT_KIND {
  FAULT_HEAP_ALLOCATION,       // HeapAllocate and the OLE string allocations
  FAULT_CODE_PAGE_CONVERSION,  // MultiByteToWideChar and WideCharToMultiByte
  FAULT_SOCKET_STARTUP,        // the socket library's start-up (WinsockSocketImpl)
  FAULT_NAME_RESOLUTION,       // host name lookups: getaddrinfo and getnameinfo
  FAULT_KIND_COUNT
};

// Plans one failure of kind after `skip` successful operations of that kind;
// the destructor restores whatever plan was in force before.
class ScopedFault {
 public:
  explicit ScopedFault(FAULT_KIND kind, unsigned skip = 0);
  ~ScopedFault();
  ScopedFault(const ScopedFault&) = delete;
  ScopedFault& operator=(const ScopedFault&) = delete;

 private:
  FAULT_KIND kind_;
  long previous_;
};

// For platform operations: true when the operation now starting is to fail.
bool FaultDue(FAULT_KIND kind);

}  // namespace kw
