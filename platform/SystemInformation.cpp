/*
 * Reports time since boot through the process clock, and the kernel release from uname.
 */
#include "platform/SystemInformation.h"

#include <sys/utsname.h>

#include <cerrno>

#include "platform/ProcessClock.h"

namespace kw::platform {

uint64_t BootTimeMilliseconds() { return ProcessClock::UpTimeMilliseconds(); }

int ReadKernelVersion(KernelVersion* version) {
  utsname names{};
  if (::uname(&names) != 0) return errno;
  version->release = names.release;
  unsigned major = 0;
  // Only leading digits count: "6.1.0-18-amd64" gives 6, and a release not starting with a digit
  // gives 0.
  for (const char* c = names.release; *c >= '0' && *c <= '9'; ++c) major = major * 10 + static_cast<unsigned>(*c - '0');
  version->major = major;
  return 0;
}

}  // namespace kw::platform
