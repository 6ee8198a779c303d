/*
 * Tests the CP_ACP conversions between bytes and 16-bit OLECHAR units, which map each byte to the
 * unit of the same value, and map units back only up to 0xFF. Each conversion returns how many
 * units or bytes it produced, and every failing case shown returns 0. Those cases are bad
 * arguments, too little room, an unmappable unit, or a fault planned through ScopedFault. A count
 * of -1 means the input runs to its terminator, and the terminator is then counted and converted
 * as well.
 */
#include "foundation/CodePage.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/FaultInjection.h"

namespace kw {
namespace {

TEST(CodePageTest, MultiByteToWideCharMapsEachByteToTheUnitOfTheSameValue) {
  const char bytes[] = "A\xE9\xFF\x01";
  OLECHAR units[4] = {};
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, bytes, 4, units, 4), 4);
  EXPECT_EQ(std::u16string(units, 4), u"A\u00E9\u00FF\u0001");
}

TEST(CodePageTest, MultiByteToWideCharCounts) {
  struct Case {
    const char* name;
    const char* bytes;
    int byteCount;
    int unitCount;
    int result;
  };
  // When the room is smaller than the needed count, the call returns 0 rather than a partial
  // count: "abc" into 2 units gives 0, not 2. An input count of 0, a count below -1 and a negative
  // room also give 0, while a room of 0 returns the size needed.
  const Case cases[] = {
      {"exact room", "abc", 3, 3, 3},
      {"more room", "abc", 3, 10, 3},
      {"size query", "abc", 3, 0, 3},
      {"terminated input counts its terminator", "abc", -1, 0, 4},
      {"terminated input converted", "abc", -1, 4, 4},
      {"zero byte inside", "a\0c", 3, 3, 3},
      {"too little room", "abc", 3, 2, 0},
      {"no input", "abc", 0, 3, 0},
      {"negative count", "abc", -2, 3, 0},
      {"negative room", "abc", 3, -1, 0},
      {"null input", nullptr, 3, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OLECHAR units[10] = {};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, c.bytes, c.byteCount, units, c.unitCount), c.result);
  }
  OLECHAR units[4] = {};
  EXPECT_EQ(MultiByteToWideChar(65001, 0, "abc", 3, units, 4), 0);  // only the ANSI code page
  // A nonzero flag and a null output buffer with nonzero room are refused as well.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 1, "abc", 3, units, 4), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 4), 0);
}

TEST(CodePageTest, MultiByteToWideCharTerminatedInputWritesTheTerminator) {
  OLECHAR units[4] = {u'x', u'x', u'x', u'x'};
  // With -1, the terminator is converted as the third unit, and units[3] keeps its 'x', so nothing
  // past the counted units is written.
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "ab", -1, units, 4), 3);
  EXPECT_EQ(std::u16string(units, 3), std::u16string(u"ab\0", 3));
  EXPECT_EQ(units[3], u'x');
}

// 0xFF is the highest unit that still fits in a byte.
TEST(CodePageTest, WideCharToMultiByteMapsUnitsUpTo0xFF) {
  const OLECHAR units[] = u"A\u00E9\u00FF";
  char bytes[3] = {};
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, units, 3, bytes, 3, nullptr, nullptr), 3);
  EXPECT_EQ(std::string(bytes, 3), "A\xE9\xFF");
}

TEST(CodePageTest, WideCharToMultiByteCounts) {
  struct Case {
    const char* name;
    const OLECHAR* units;
    int unitCount;
    int byteCount;
    int result;
  };
  // Size queries check that every unit can be mapped, so a single unit above 0xFF makes the query
  // return 0 instead of 1.
  const Case cases[] = {
      {"exact room", u"abc", 3, 3, 3},
      {"size query", u"abc", 3, 0, 3},
      {"terminated input", u"abc", -1, 4, 4},
      {"terminated size query", u"abc", -1, 0, 4},
      {"too little room", u"abc", 3, 2, 0},
      {"no input", u"abc", 0, 3, 0},
      {"null input", nullptr, 3, 3, 0},
      {"unit above 0xFF", u"a\u0100c", 3, 3, 0},
      {"size query with a unit above 0xFF", u"\u20AC", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char bytes[10] = {};
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, c.units, c.unitCount, bytes, c.byteCount, nullptr,
                                  nullptr),
              c.result);
  }
  char bytes[4] = {};
  // Only CP_ACP and flags of 0 are accepted in this direction too.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abc", 3, bytes, 4, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 4, u"abc", 3, bytes, 4, nullptr, nullptr), 0);
}

TEST(CodePageTest, WideCharToMultiByteSubstitutesTheDefaultCharacterWhenGiven) {
  char bytes[3] = {};
  bool used = false;
  // Given a default character, the unmappable unit is replaced by it and all 3 bytes are written.
  // The flag is set only when a substitution happened, so the second call resets it to false.
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, u"a\u20ACb", 3, bytes, 3, "?", &used), 3);
  EXPECT_EQ(std::string(bytes, 3), "a?b");
  EXPECT_TRUE(used);
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, u"ab", 2, bytes, 3, "?", &used), 2);
  EXPECT_FALSE(used);
}

TEST(CodePageTest, PlannedFaultsFailTheConversions) {
  OLECHAR units[3] = {};
  char bytes[3] = {};
  {
    // A planned fault fails just the next conversion: the identical call right after it succeeds
    // with 3.
    ScopedFault fault(FAULT_CODE_PAGE_CONVERSION);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, units, 3), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, units, 3), 3);
  }
  // A fresh fault fails the unit-to-byte direction in the same way.
  ScopedFault fault(FAULT_CODE_PAGE_CONVERSION);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abc", 3, bytes, 3, nullptr, nullptr), 0);
}

}  // namespace
}  // namespace kw
