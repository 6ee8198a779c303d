#pragma once

// Facts about the machine and the calling thread.

#include <cstdint>
#include <string>

namespace kw::platform {

// The machine's own host name (gethostname); empty when the system refuses
// to tell. Any thread.
std::string HostName();

// The system's identifier of the calling thread (gettid, asked once per
// thread). Any thread.
uint64_t CurrentThreadId();

}  // namespace kw::platform
