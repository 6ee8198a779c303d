#pragma once

// Facts about the running system: time since boot and the kernel version.
// The stand-ins for the tick count and the operating-system version query.

#include <cstdint>
#include <string>

namespace kw::platform {

// Milliseconds since the system started, suspended time included
// (CLOCK_BOOTTIME), on the process clock (see ProcessClock).
uint64_t BootTimeMilliseconds();

// The running kernel (uname).
struct KernelVersion {
  unsigned major = 0;    // the leading number of the release
  std::string release;   // "6.1.0-18-amd64"
};

// Fills *version. Returns 0 or errno.
int ReadKernelVersion(KernelVersion* version);

}  // namespace kw::platform
