#include "platform/HostInfo.h"

#include <limits.h>
#include <unistd.h>

namespace kw::platform {

String HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return String();
  return String(name);
}

uint64_t CurrentThreadId() { return static_cast<uint64_t>(::gettid()); }

}  // namespace kw::platform
