/*
 * Checks MemoryInformation, which parses the MemTotal, MemAvailable, SwapTotal and SwapFree fields
 * of a meminfo text in kB and derives a total in MiB and a utilization percentage. Parse works on
 * text directly, while Read takes the file proc/meminfo under the platform host root, which
 * ScopedHostRoot can point at a temporary directory. Bad or missing fields and a zero total
 * surface as IOException.
 */
#include "host/MemoryInformation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/Exception.h"
#include "platform/HostRoot.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {
using namespace kw::test;

// Captured from a 2 GiB machine, trimmed.
constexpr char kMeminfo[] =
    "MemTotal:        2030944 kB\n"
    "MemFree:          153012 kB\n"
    "MemAvailable:    1230116 kB\n"
    "Buffers:           60300 kB\n"
    "SwapCached:         1452 kB\n"
    "SwapTotal:       1048572 kB\n"
    "SwapFree:        1031676 kB\n"
    "HugePages_Total:       0\n";

// Builds the smallest text Parse accepts, holding only the four fields it reads, all in kB.
std::string Meminfo(uint64_t total, uint64_t available, uint64_t swapTotal, uint64_t swapFree) {
  return "MemTotal: " + std::to_string(total) + " kB\nMemAvailable: " + std::to_string(available) +
         " kB\nSwapTotal: " + std::to_string(swapTotal) + " kB\nSwapFree: " + std::to_string(swapFree) + " kB\n";
}

TEST(MemoryInformationTest, ParsesTheFourFieldsOfACapturedFile) {
  const MemoryInformation memory = MemoryInformation::Parse(kMeminfo);
  EXPECT_EQ(memory.memTotal, 2030944u);
  EXPECT_EQ(memory.memAvailable, 1230116u);
  EXPECT_EQ(memory.swapTotal, 1048572u);
  EXPECT_EQ(memory.swapFree, 1031676u);
  // Both kB figures are summed before dividing by 1024: 3079516 / 1024 truncates to 3007 MiB.
  EXPECT_EQ(memory.TotalMegabytes(), (2030944u + 1048572u) / 1024);
  // T = 3007 MiB = 3079168 KiB, A = 2261792 KiB.
  EXPECT_EQ(memory.UtilizationPercent(), (3079168u - 2261792u) * 100 / 3079168u);
}

TEST(MemoryInformationTest, BadFieldsFailNamingTheField) {
  // A value of 18446744073709551 kB fits in 64 bits, but multiplied by 1024 into bytes it does
  // not, so it is refused just like a value past 2^64 - 1. A line whose name merely begins with
  // MemTotal does not supply MemTotal.
  struct Case {
    const char* label;
    std::string text;
    const char* named;
  } cases[] = {
      {"missing", "MemTotal: 10 kB\nMemAvailable: 5 kB\nSwapTotal: 0 kB\n", "SwapFree"},
      {"not a number", "MemTotal: lots kB\nMemAvailable: 5 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n", "MemTotal"},
      {"beyond 64 bits", "MemTotal: 18446744073709551616 kB\nMemAvailable: 5 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n",
       "MemTotal"},
      {"beyond 64 bits in bytes", "MemTotal: 18446744073709551 kB\nMemAvailable: 5 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n",
       "MemTotal"},
      {"prefix of another name only", "MemTotalX: 5 kB\nMemAvailable: 5 kB\nSwapTotal: 0 kB\nSwapFree: 0 kB\n",
       "MemTotal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      MemoryInformation::Parse(c.text);
      ADD_FAILURE() << "no exception";
    } catch (const IOException& failure) {
      // The message must name the failing field.
      EXPECT_NE(StdText(failure.GetMessage()).find(c.named), std::string::npos) << StdText(failure.GetMessage());
    }
  }
}

TEST(MemoryInformationTest, UtilizationIsComputedIn64Bits) {
  // T is MemTotal plus SwapTotal and A is MemAvailable plus SwapFree. In the swap counts case that
  // gives (2048 - 1024) * 100 / 2048 = 50. When A reaches or passes T, the result is 0.
  struct Case {
    const char* label;
    uint64_t total, available, swapTotal, swapFree;
    unsigned percent;
  } cases[] = {
      // 64 GiB with 16 GiB available: (T - A) * 100 overflows 32 bits.
      {"large memory", 64ull << 20, 16ull << 20, 0, 0, 75},
      {"available above total", 1024, 4096, 0, 0, 0},
      {"available equals total", 2048, 1024, 1024, 2048, 0},
      {"swap counts", 1024, 0, 1024, 1024, 50},
      {"1 TiB almost full", 1ull << 30, 1, 0, 0, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(MemoryInformation::Parse(Meminfo(c.total, c.available, c.swapTotal, c.swapFree)).UtilizationPercent(),
              c.percent);
  }
}

TEST(MemoryInformationTest, ZeroTotalIsAnIOException) {
  // A total of zero MiB leaves no denominator, so UtilizationPercent throws instead of dividing.
  EXPECT_THROW(MemoryInformation::Parse(Meminfo(0, 0, 0, 0)).UtilizationPercent(), IOException);
  // Below one MiB in all truncates to zero MiB as well.
  EXPECT_THROW(MemoryInformation::Parse(Meminfo(1000, 0, 0, 0)).UtilizationPercent(), IOException);
}

TEST(MemoryInformationTest, ReadsUnderTheHostRoot) {
  TemporaryDirectory root;
  std::filesystem::create_directories(root.Path() / "proc");
  root.Write("proc/meminfo", kMeminfo);
  {
    // The fixture redirects the host root only inside this block and restores it when the block
    // ends.
    platform::ScopedHostRoot fixture(root.Path().string());
    EXPECT_EQ(MemoryInformation::Read().memTotal, 2030944u);
  }
  std::filesystem::remove(root.Path() / "proc" / "meminfo");
  platform::ScopedHostRoot fixture(root.Path().string());
  // Once the file under the root is gone, Read fails with IOException.
  EXPECT_THROW(MemoryInformation::Read(), IOException);
}

TEST(MemoryInformationTest, ThisMachineHasFigures) {
  // No fixture is active here, so this reads the running host's meminfo and only bounds are
  // checked.
  const MemoryInformation memory = MemoryInformation::Read();
  EXPECT_GT(memory.memTotal, 0u);
  EXPECT_LE(memory.UtilizationPercent(), 100u);
}

}  // namespace
}  // namespace kw
