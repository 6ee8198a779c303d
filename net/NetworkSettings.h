#pragma once

// Process-wide network settings, read by every socket when it waits and by
// the TLS layer when it verifies a server.
//
//   NetworkSettings::SetTimeLimit(5000);            // each wait at most 5 s
//   NetworkSettings::SetExtraCAFile("/etc/kw/ca.pem");
//
// Any thread may read or change them; a change applies to the waits that
// start after it (objects with their own SetTimeout keep theirs).

#include <cstdint>

#include "foundation/String.h"

namespace kw {

class NetworkSettings {
 public:
  static constexpr uint32_t kDefaultTimeLimitMs = 30000;

  // The longest a connect, send, receive or handshake waits, in ms.
  static uint32_t GetTimeLimit();
  // 0 restores the default: a socket never waits without a limit.
  static void SetTimeLimit(uint32_t milliseconds);

  // A file of CA certificates trusted beside the system's; empty: none.
  static String GetExtraCAFile();
  static void SetExtraCAFile(const String& path);
};

}  // namespace kw
