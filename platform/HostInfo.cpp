#include "platform/HostInfo.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

namespace kw::platform {

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return std::string();
  return std::string(name);
}

namespace {

// Each thread asks the system once; a forked child (whose one thread has a
// new identifier) asks again.
thread_local uint64_t threadId = 0;

[[maybe_unused]] const bool kForgottenInForkedChildren =
    (::pthread_atfork(nullptr, nullptr, [] { threadId = 0; }), true);

}  // namespace

uint64_t CurrentThreadId() {
  if (threadId == 0) threadId = static_cast<uint64_t>(::gettid());
  return threadId;
}

}  // namespace kw::platform
