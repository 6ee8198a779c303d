#include "platform/HostInfo.h"

#include <limits.h>
#include <unistd.h>

namespace kw::platform {

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return std::string();
  return std::string(name);
}

uint64_t CurrentThreadId() { return static_cast<uint64_t>(::gettid()); }

}  // namespace kw::platform
