#pragma once

// Tells whether code under test asked the resolver: plan a lookup failure
// (FAULT_NAME_RESOLUTION), run the code, then probe. A lookup the code made
// has spent the plan.
//
//   ScopedFault planned(FAULT_NAME_RESOLUTION);
//   provider.Get("TCP Established Sockets");
//   EXPECT_TRUE(LookupFailureStillPlanned());   // no lookup was made

#include <string>

#include "platform/NetworkSocket.h"

namespace kw::test {

// True while the planned failure is unspent: the lookup of a dotted address,
// which asks no name server, then fails. Needs name lookups on.
inline bool LookupFailureStillPlanned() {
  std::string dotted;
  return platform::ResolveIPv4("127.0.0.1", &dotted) != 0;
}

}  // namespace kw::test
