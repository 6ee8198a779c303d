/*
 * Tests UnicodeBuffer, a Buffer whose bytes are UTF-16 units in little-endian order with no
 * terminator, so Length is twice UnitCount. It is built from wide text, a String, a Buffer or
 * plain text, and it is read back through ToString or the String conversion. ScopedFault forces
 * the code page conversion failures.
 */
#include "foundation/UnicodeBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/Exception.h"
#include "platform/FaultInjection.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Reads the buffer unit by unit with UnitAt, so it can be compared directly against a u16string.
std::u16string Units(const UnicodeBuffer& buffer) {
  std::u16string units;
  for (unsigned i = 0; i < buffer.UnitCount(); ++i) units += buffer.UnitAt(i);
  return units;
}

TEST(UnicodeBufferTest, HoldsLittleEndianUnitsWithoutATerminator) {
  const UnicodeBuffer made(u"A\u20AC");
  // 'A' becomes bytes 0x41 0x00 and U+20AC becomes 0xAC 0x20: four bytes, with no zero unit after
  // them.
  EXPECT_EQ(made, Buffer("A\0\xAC\x20", 4));
  EXPECT_EQ(made.UnitCount(), 2u);
}

TEST(UnicodeBufferTest, Construction) {
  struct Case {
    const char* name;
    UnicodeBuffer made;
    std::u16string units;
  };
  // Wide text is read only up to its terminator, while a String keeps an embedded zero byte as a
  // zero unit. Each byte becomes one unit, so 0xE9 becomes U+00E9, and a null pointer gives an
  // empty buffer.
  const Case cases[] = {
      {"empty", UnicodeBuffer(), u""},
      {"wide text", UnicodeBuffer(u"wide\u0101"), u"wide\u0101"},
      {"wide text ends at its terminator", UnicodeBuffer(u"ab\0c"), u"ab"},
      {"null wide text", UnicodeBuffer(static_cast<const OLECHAR*>(nullptr)), u""},
      {"String", UnicodeBuffer(String("abc")), u"abc"},
      {"Buffer", UnicodeBuffer(Buffer("\xE9\xFF", 2)), u"\u00E9\u00FF"},
      {"text", UnicodeBuffer("hi"), u"hi"},
      {"empty String", UnicodeBuffer(String()), u""},
      {"zero byte inside", UnicodeBuffer(String("a\0b", 3)), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Units(c.made), c.units);
    EXPECT_EQ(c.made.Length(), 2 * c.units.size());
  }
}

TEST(UnicodeBufferTest, CopiesAreIndependent) {
  const UnicodeBuffer original(String("abc"));
  UnicodeBuffer copy(original);
  // At addresses a raw byte, so writing 'X' at index 0 replaces the low byte of the first unit,
  // and only in the copy.
  copy.At(0) = 'X';
  EXPECT_EQ(Units(original), u"abc");
  EXPECT_EQ(Units(copy), u"Xbc");
  std::unique_ptr<Buffer> clone(original.Clone());
  ASSERT_NE(dynamic_cast<UnicodeBuffer*>(clone.get()), nullptr);
  EXPECT_EQ(*clone, original);
}

TEST(UnicodeBufferTest, ToStringConverts) {
  struct Case {
    const char* name;
    UnicodeBuffer wide;
    std::string text;
  };
  const Case cases[] = {
      {"plain", UnicodeBuffer(u"abc"), "abc"},
      {"Latin-1", UnicodeBuffer(u"\u00E9t\u00E9"), "\xE9t\xE9"},
      {"empty", UnicodeBuffer(), ""},
      {"ends at a zero character", UnicodeBuffer(String("a\0b", 3)), "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StdText(c.wide.ToString()), c.text);
    // The implicit String conversion must give the same text as ToString, including stopping at a
    // zero unit.
    const String converted = c.wide;
    EXPECT_EQ(StdText(converted), c.text);
  }
}

TEST(UnicodeBufferTest, AStrayOddByteIsNotConverted) {
  // Appending one byte leaves an odd length. UnitCount rounds down to 2, and ToString drops the
  // stray byte.
  UnicodeBuffer wide(u"ab");
  wide.Append(Buffer("c"));
  EXPECT_EQ(wide.UnitCount(), 2u);
  EXPECT_EQ(wide.ToString(), "ab");
}

TEST(UnicodeBufferTest, UnitAtBeyondTheLastUnitFails) {
  const UnicodeBuffer wide(u"ab");
  EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { wide.UnitAt(2); }),
            "IndexOutOfBoundsException  -  Cannot get a character that exceeds the string size.");
}

TEST(UnicodeBufferTest, Failures) {
  {
    ScopedFault fault(FAULT_CODE_PAGE_CONVERSION);
    EXPECT_EQ(FailureOf<EncodingException>([] { UnicodeBuffer made(String("abc")); }),
              "EncodingException  -  Cannot convert a buffer to unicode.");
  }
  // U+20AC has no form in the active code page, so ToString fails even without an injected fault.
  const UnicodeBuffer euro(u"5 \u20AC");
  EXPECT_EQ(FailureOf<EncodingException>([&] { euro.ToString(); }),
            "EncodingException  -  Cannot convert a unicode buffer to an ACP String.");
  const UnicodeBuffer plain(u"abc");
  ScopedFault fault(FAULT_CODE_PAGE_CONVERSION, 1);  // the second of the two conversion calls
  EXPECT_EQ(FailureOf<EncodingException>([&] { plain.ToString(); }),
            "EncodingException  -  Cannot convert a unicode buffer to an ACP String.");
}

}  // namespace
}  // namespace kw
