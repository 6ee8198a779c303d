/*
 * Tests pin the BSTR and VARIANT helpers: string length, allocation with its stored byte-length
 * prefix, freeing, and the rules for clearing and copying variants. Allocation failures come from
 * ScopedFault on FAULT_HEAP_ALLOCATION, which the RuntimeHeap tests show fails only the next heap
 * allocation. Strings are read back through Units so that embedded zero units can be compared.
 * Each variant that owns a string is cleared so the leak checker can see that ownership passes
 * correctly.
 */
#include "foundation/OleAutomation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/FaultInjection.h"
#include "tests/testing/OleTesting.h"

namespace kw {
namespace {

using namespace kw::test;

TEST(OleAutomationTest, LstrlenWCountsUpToTheFirstZeroUnit) {
  EXPECT_EQ(lstrlenW(u"abc"), 3);
  EXPECT_EQ(lstrlenW(u""), 0);
  // lstrlenW stops at the first zero unit, so u"ab\0c" counts 2, and a null pointer counts 0.
  EXPECT_EQ(lstrlenW(u"ab\0c"), 2);
  EXPECT_EQ(lstrlenW(nullptr), 0);
}

TEST(OleAutomationTest, SysAllocStringCopiesTerminatedText) {
  OwnedBSTR text{SysAllocString(u"h\u00E9llo\u20AC")};
  ASSERT_NE(text.text, nullptr);
  EXPECT_EQ(Units(text.text), u"h\u00E9llo\u20AC");
  // The six UTF-16 units take twelve bytes, two per unit. The zero unit that follows the text
  // counts in neither length.
  EXPECT_EQ(SysStringLen(text.text), 6u);
  EXPECT_EQ(SysStringByteLen(text.text), 12u);
  EXPECT_EQ(text.text[6], 0);  // terminated

  OwnedBSTR empty{SysAllocString(u"")};
  ASSERT_NE(empty.text, nullptr);
  EXPECT_EQ(SysStringLen(empty.text), 0u);
  EXPECT_EQ(empty.text[0], 0);

  // A null source yields null, not an empty string.
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

TEST(OleAutomationTest, TheByteLengthIsStoredJustBeforeTheText) {
  OwnedBSTR text{SysAllocString(u"abc")};
  uint32_t stored = 0;
  // The four bytes just before the first unit hold the byte length as a 32-bit value: 3 units at 2
  // bytes each gives 6.
  std::memcpy(&stored, reinterpret_cast<const unsigned char*>(text.text) - 4, 4);
  EXPECT_EQ(stored, 6u);
}

TEST(OleAutomationTest, SysAllocStringLenKeepsZeroUnitsAndZeroFillsWithoutText) {
  OwnedBSTR withZero{SysAllocStringLen(u"a\0b", 3)};
  EXPECT_EQ(Units(withZero.text), std::u16string(u"a\0b", 3));
  EXPECT_EQ(withZero.text[3], 0);

  // A count shorter than the text copies only that prefix and terminates it.
  OwnedBSTR prefix{SysAllocStringLen(u"abcdef", 2)};
  EXPECT_EQ(Units(prefix.text), u"ab");
  EXPECT_EQ(prefix.text[2], 0);

  // With a null source the requested units are zero-filled. A count of 0 still gives a non-null
  // empty string, unlike SysAllocString(nullptr).
  OwnedBSTR blank{SysAllocStringLen(nullptr, 4)};
  EXPECT_EQ(Units(blank.text), std::u16string(4, u'\0'));

  OwnedBSTR none{SysAllocStringLen(nullptr, 0)};
  ASSERT_NE(none.text, nullptr);
  EXPECT_EQ(SysStringLen(none.text), 0u);
}

// Null counts as an empty string in both length queries, and freeing it does nothing.
TEST(OleAutomationTest, NullIsAnEmptyString) {
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(OleAutomationTest, AllocationFailuresGiveNull) {
  {
    ScopedFault fault(FAULT_HEAP_ALLOCATION);
    EXPECT_EQ(SysAllocString(u"abc"), nullptr);
  }
  {
    ScopedFault fault(FAULT_HEAP_ALLOCATION);
    EXPECT_EQ(SysAllocStringLen(u"abc", 3), nullptr);
  }
  // 0x80000000 units at two bytes each is 0x100000000 bytes, which the 32-bit length prefix cannot
  // hold, so allocation gives null without any fault.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);  // byte length beyond 32 bits
}

TEST(OleAutomationTest, VariantIsASixteenByteRecord) {
  // VARIANT must stay 16 bytes, and the type codes keep their standard Automation values.
  EXPECT_EQ(sizeof(VARIANT), 16u);
  EXPECT_EQ(VT_BSTR, 8);
  EXPECT_EQ(VT_BYREF, 0x4000);
}

TEST(OleAutomationTest, VariantInitMakesItEmpty) {
  VARIANT variant;
  // Filling with 0x5A first shows that VariantInit writes both the type and the value itself.
  std::memset(&variant, 0x5A, sizeof variant);
  VariantInit(&variant);
  EXPECT_EQ(variant.vt, VT_EMPTY);
  EXPECT_EQ(variant.llVal, 0);
}

TEST(OleAutomationTest, VariantClearFreesAnOwnedString) {
  VARIANT variant;
  VariantInit(&variant);
  variant.vt = VT_BSTR;
  variant.bstrVal = SysAllocString(u"owned");  // the leak checker sees whether it is freed
  EXPECT_EQ(VariantClear(&variant), S_OK);
  EXPECT_EQ(variant.vt, VT_EMPTY);
  EXPECT_EQ(variant.bstrVal, nullptr);
}

TEST(OleAutomationTest, VariantClearLeavesReferencedValuesAlone) {
  OwnedBSTR text{SysAllocString(u"elsewhere")};
  VARIANT variant;
  VariantInit(&variant);
  // With VT_BYREF the variant only points at a string owned elsewhere. Clearing resets the type,
  // but the referenced string survives.
  variant.vt = VT_BSTR | VT_BYREF;
  variant.pbstrVal = &text.text;
  EXPECT_EQ(VariantClear(&variant), S_OK);
  EXPECT_EQ(variant.vt, VT_EMPTY);
  EXPECT_EQ(Units(text.text), u"elsewhere");
}

TEST(OleAutomationTest, VariantClearOfScalarsAndBadInput) {
  struct Case {
    VARTYPE type;
    HRESULT result;
  };
  // Supported types, including a by-reference scalar and a null string, clear to VT_EMPTY. An
  // unsupported type, VT_EMPTY combined with VT_BYREF, or 99 returns DISP_E_BADVARTYPE and leaves
  // the type unchanged.
  const Case cases[] = {
      {VT_EMPTY, S_OK},          {VT_NULL, S_OK},
      {VT_I4, S_OK},             {VT_R8, S_OK},
      {VT_I4 | VT_BYREF, S_OK},  {VT_BSTR, S_OK},  // a null string is fine
      {0x2003, DISP_E_BADVARTYPE},                   // arrays are not supported
      {VT_EMPTY | VT_BYREF, DISP_E_BADVARTYPE},      {99, DISP_E_BADVARTYPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    VARIANT variant;
    VariantInit(&variant);
    variant.vt = c.type;
    EXPECT_EQ(VariantClear(&variant), c.result);
    EXPECT_EQ(variant.vt, c.result == S_OK ? VARTYPE{VT_EMPTY} : c.type);
  }
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(OleAutomationTest, VariantCopyCopiesAnOwnedString) {
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_BSTR;
  source.bstrVal = SysAllocStringLen(u"x\0y", 3);
  VARIANT target;
  VariantInit(&target);
  target.vt = VT_BSTR;
  target.bstrVal = SysAllocString(u"old");  // freed by the copy
  ASSERT_EQ(VariantCopy(&target, &source), S_OK);
  EXPECT_EQ(target.vt, VT_BSTR);
  // The target gets its own allocation, so it still reads "x\0y", zero included, after the source
  // is cleared.
  EXPECT_NE(target.bstrVal, source.bstrVal);
  EXPECT_EQ(Units(target.bstrVal), std::u16string(u"x\0y", 3));
  VariantClear(&source);
  EXPECT_EQ(Units(target.bstrVal), std::u16string(u"x\0y", 3));
  VariantClear(&target);
}

TEST(OleAutomationTest, VariantCopyOfScalarsReferencesAndNullStrings) {
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_R8;
  number.dblVal = 2.5;
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &number), S_OK);
  EXPECT_EQ(copy.vt, VT_R8);
  EXPECT_EQ(copy.dblVal, 2.5);

  OwnedBSTR text{SysAllocString(u"shared")};
  VARIANT reference;
  VariantInit(&reference);
  reference.vt = VT_BSTR | VT_BYREF;
  reference.pbstrVal = &text.text;
  ASSERT_EQ(VariantCopy(&copy, &reference), S_OK);
  // Copying a by-reference variant copies the pointer, not the string it points at.
  EXPECT_EQ(copy.pbstrVal, &text.text);
  VariantClear(&copy);

  VARIANT nullString;
  VariantInit(&nullString);
  nullString.vt = VT_BSTR;
  // A string variant holding null copies as null rather than as an empty allocation.
  ASSERT_EQ(VariantCopy(&copy, &nullString), S_OK);
  EXPECT_EQ(copy.vt, VT_BSTR);
  EXPECT_EQ(copy.bstrVal, nullptr);
}

// Every failing copy must leave the target's type and value as they were.
TEST(OleAutomationTest, VariantCopyFailuresLeaveTheTargetAsItWas) {
  VARIANT target;
  VariantInit(&target);
  target.vt = VT_I4;
  target.lVal = 7;

  VARIANT unsupported;
  VariantInit(&unsupported);
  unsupported.vt = 0x2008;
  EXPECT_EQ(VariantCopy(&target, &unsupported), DISP_E_BADVARTYPE);
  EXPECT_EQ(target.vt, VT_I4);

  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"abc");
  {
    ScopedFault fault(FAULT_HEAP_ALLOCATION);
    // The fault fails the allocation of the copied string, and the target afterwards still holds
    // VT_I4 with 7.
    EXPECT_EQ(VariantCopy(&target, &text), E_OUTOFMEMORY);
  }
  EXPECT_EQ(target.vt, VT_I4);
  EXPECT_EQ(target.lVal, 7);
  EXPECT_EQ(VariantCopy(&target, nullptr), E_INVALIDARG);
  EXPECT_EQ(VariantCopy(nullptr, &text), E_INVALIDARG);
  // Copying a variant onto itself succeeds and keeps its string intact.
  EXPECT_EQ(VariantCopy(&text, &text), S_OK);
  EXPECT_EQ(Units(text.bstrVal), u"abc");
  VariantClear(&text);
}

}  // namespace
}  // namespace kw
