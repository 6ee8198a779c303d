/*
 * Keeps the process clock in three atomics: a flag choosing virtual or real time, the virtual now,
 * and the virtual start used for up time. SetVirtualSeconds stores the values before the flag with
 * release order, and readers load the flag with acquire order before reading the values.
 */
#include "platform/ProcessClock.h"

#include <time.h>

#include <atomic>

namespace kw::platform {
namespace {

std::atomic<bool> virtualInUse{false};
std::atomic<int64_t> virtualSeconds{0};
// The virtual time at which the recorded host counts as started.
std::atomic<int64_t> virtualStart{0};

uint64_t BootClockMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  // For example 12 s and 345678901 ns give 12345 ms; the partial millisecond is dropped.
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace

int64_t ProcessClock::NowSeconds() {
  if (virtualInUse.load(std::memory_order_acquire)) {
    return virtualSeconds.load(std::memory_order_relaxed);
  }
  return static_cast<int64_t>(::time(nullptr));
}

uint64_t ProcessClock::UpTimeMilliseconds() {
  if (!virtualInUse.load(std::memory_order_acquire)) return BootClockMilliseconds();
  const int64_t up = virtualSeconds.load(std::memory_order_relaxed) -
                     virtualStart.load(std::memory_order_relaxed);
  // With start 1000 and now 1060 this gives 60000 ms; a virtual now set before the start gives 0
  // instead of wrapping round.
  return up > 0 ? static_cast<uint64_t>(up) * 1000u : 0u;
}

void ProcessClock::SetVirtualSeconds(int64_t seconds) {
  // The start is taken only when switching over from real time, so later calls move now but keep
  // the start.
  if (!virtualInUse.load(std::memory_order_acquire)) {
    virtualStart.store(seconds, std::memory_order_relaxed);
  }
  virtualSeconds.store(seconds, std::memory_order_relaxed);
  virtualInUse.store(true, std::memory_order_release);
}

void ProcessClock::UseRealTime() { virtualInUse.store(false, std::memory_order_release); }

bool ProcessClock::IsVirtual() { return virtualInUse.load(std::memory_order_acquire); }

}  // namespace kw::platform
