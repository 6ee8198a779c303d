#pragma once

// The link-layer (hardware) addresses of the machine's network interfaces
// (getifaddrs): the stand-in for the adapter information query.

#include <string>
#include <vector>

namespace kw::platform {

// The address bytes of every interface except loopback, in the order the
// system lists them; interfaces with a zero-length address are left out.
// Returns 0 or errno.
int ListHardwareAddresses(std::vector<std::string>* addresses);

}  // namespace kw::platform
