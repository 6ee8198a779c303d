/*
 * Collects the hardware address of each non-loopback link-layer (AF_PACKET) entry that getifaddrs
 * lists, as raw bytes rather than text, and frees the list before returning.
 */
#include "platform/NetworkInterfaces.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace kw::platform {

int ListHardwareAddresses(std::vector<std::string>* addresses) {
  addresses->clear();
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return errno;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET) continue;
    if ((entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
    // sll_halen is clamped to the size of sll_addr, so a larger reported length never reads past
    // the array.
    const size_t length = std::min<size_t>(link->sll_halen, sizeof link->sll_addr);
    if (length == 0) continue;
    addresses->emplace_back(reinterpret_cast<const char*>(link->sll_addr), length);
  }
  ::freeifaddrs(list);
  return 0;
}

}  // namespace kw::platform
