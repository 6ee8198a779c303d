#pragma once

// The memory figures of /proc/meminfo under the host root, in KiB, and the
// commit figures the monitors report from them.
//
//   MemoryInformation memory = MemoryInformation::Read();
//   unsigned percent = memory.UtilizationPercent();

#include <cstdint>
#include <string_view>

namespace kw {

class MemoryInformation {
 public:
  uint64_t memTotal = 0;      // KiB
  uint64_t memAvailable = 0;  // KiB
  uint64_t swapTotal = 0;     // KiB
  uint64_t swapFree = 0;      // KiB

  // The four fields of a /proc/meminfo text. A field missing, not a number
  // or beyond 64 bits (also once in bytes) fails with IOException naming it.
  static MemoryInformation Parse(std::string_view text);
  // Parse of /proc/meminfo under the host root; an unreadable file fails with
  // IOException naming it.
  static MemoryInformation Read();

  // (MemTotal + SwapTotal) in whole MiB.
  uint64_t TotalMegabytes() const;
  // T = TotalMegabytes() * 1024 and A = MemAvailable + SwapFree, both KiB:
  // (T - A) * 100 / T, 0 when A >= T. T = 0 fails with IOException.
  unsigned UtilizationPercent() const;
};

}  // namespace kw
