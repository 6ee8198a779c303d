/*
 * Checks ProcessStatus::RealUid, which finds the line starting with Uid: in a process status text
 * and returns the first tab-separated number on it, or nothing.
 */
#include "host/ProcessStatus.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kw {
namespace {

TEST(ProcessStatusTest, RealUidIsTheFirstFieldOfTheUidLine) {
  // A field counts only if it is all digits and fits in 32 bits, so 4294967295 passes while
  // 4294967296 and 12x give nothing. Uid: must begin its line, not merely appear inside one.
  struct Case {
    const char* label;
    std::string text;
    std::optional<uint32_t> uid;
  } cases[] = {
      {"captured", "Name:\tbash\nUmask:\t0022\nState:\tS (sleeping)\nUid:\t1000\t0\t0\t0\nGid:\t100\t100\t100\t100\n",
       1000u},
      {"last line without newline", "Name:\tx\nUid:\t33\t33\t33\t33", 33u},
      {"largest uid", "Uid:\t4294967295\t0\t0\t0\n", 4294967295u},
      {"beyond 32 bits", "Uid:\t4294967296\t0\t0\t0\n", std::nullopt},
      {"no uid line", "Name:\tx\nGid:\t1\n", std::nullopt},
      {"not numeric", "Uid:\tabc\t0\t0\t0\n", std::nullopt},
      {"digits then junk", "Uid:\t12x\t0\n", std::nullopt},
      {"empty", "", std::nullopt},
      {"Uid inside another line", "Name:\tUid:\t5\n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ProcessStatus::RealUid(c.text), c.uid);
  }
}

}  // namespace
}  // namespace kw
