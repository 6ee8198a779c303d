#pragma once

// The process's clock: the system's real time by default, or a virtual time
// set by a replay of a recorded host, so that everything that stamps or
// measures host time (log rows, the "System Time" item, up time, the daily
// restart) follows the recorded history instead of the wall clock.
//
//   ProcessClock::SetVirtualSeconds(1700000000);   // replay: the recorded now
//   int64_t now = ProcessClock::NowSeconds();      // 1700000000
//   ProcessClock::UseRealTime();                    // back to the wall clock
//
// Reading is lock-free (one atomic flag, one atomic value): it is on the path
// of every log row. Setting is process-wide; tests use ScopedVirtualClock.

#include <cstdint>

namespace kw::platform {

class ProcessClock {
 public:
  // Seconds since 1970 (UTC) on the process clock.
  static int64_t NowSeconds();
  // Milliseconds since the host started on the process clock. Real time:
  // the system's boot time (CLOCK_BOOTTIME). Virtual time: the recorded
  // host counts as started at the first virtual time set since real time
  // was last in use, so its up time is the virtual time passed since then.
  static uint64_t UpTimeMilliseconds();

  // Switches to virtual time, now being seconds.
  static void SetVirtualSeconds(int64_t seconds);
  // Switches back to the system's real time.
  static void UseRealTime();
  static bool IsVirtual();
};

// Virtual time for a scope (tests); the destructor goes back to real time.
class ScopedVirtualClock {
 public:
  explicit ScopedVirtualClock(int64_t seconds) { ProcessClock::SetVirtualSeconds(seconds); }
  ~ScopedVirtualClock() { ProcessClock::UseRealTime(); }
  ScopedVirtualClock(const ScopedVirtualClock&) = delete;
  ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
};

}  // namespace kw::platform
