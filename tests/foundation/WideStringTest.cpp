/*
 * Tests WideString, an owner of a BSTR that is widened one byte per UTF-16 unit from single-byte
 * text, or copied from wide text. Each copy, assignment and Clone allocates its own BSTR. Copy,
 * the BSTR conversion and ToBSTR return a new BSTR that the test holds in OwnedBSTR. The static
 * ToBuffer, ToString and WideToString narrow wide text back to bytes, and ScopedFault forces the
 * allocation and code page failures.
 */
#include "foundation/WideString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "foundation/Exception.h"
#include "platform/FaultInjection.h"
#include "tests/testing/OleTesting.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// The first two texts are for widening failures; the last three are for narrowing a BSTR or plain
// wide text.
const char* const kCannotAllocate = "Memory Exception  -  Cannot Allocate Memory";
const char* const kCannotWiden = "EncodingException  -  Cannot convert to WideChar";
const char* const kNoBlock = "Memory Exception  -  Unable to allocate memory for BSTR operation.";
const char* const kBadBSTR = "EncodingException  -  Cannot convert BSTR to an ACP String.";
const char* const kBadWSTR = "EncodingException  -  Cannot convert WSTR to an ACP String.";

TEST(WideStringTest, ConvertsSingleByteTextOneByteToOneCharacter) {
  struct Case {
    const char* name;
    WideString made;
    std::u16string units;
  };
  const Case cases[] = {
      {"String", WideString(String("abc")), u"abc"},
      {"Buffer", WideString(Buffer("a\xE9z")), u"a\u00E9z"},
      {"text", WideString("x y"), u"x y"},
      {"zero byte inside", WideString(String("a\0b", 3)), std::u16string(u"a\0b", 3)},
      {"wide text", WideString(u"w\u20ACde"), u"w\u20ACde"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.made.Get(), nullptr);
    EXPECT_EQ(Units(c.made.Get()), c.units);
    EXPECT_EQ(c.made.Length(), c.units.size());
    // A zero unit follows the Length units even when the text holds a zero of its own.
    EXPECT_EQ(c.made.Get()[c.units.size()], 0);
  }
}

TEST(WideStringTest, EmptyTextGivesAnEmptyStringNotNull) {
  // Empty text still allocates, giving a zero-length string rather than null.
  const WideString empty{String()};
  ASSERT_NE(empty.Get(), nullptr);
  EXPECT_EQ(empty.Length(), 0u);
  EXPECT_EQ(empty.Get()[0], 0);
}

TEST(WideStringTest, DefaultAndNullHoldNoString) {
  // A default or null-built WideString holds null, which reads as length 0 and an empty buffer.
  EXPECT_EQ(WideString().Get(), nullptr);
  EXPECT_EQ(WideString(static_cast<const OLECHAR*>(nullptr)).Get(), nullptr);
  EXPECT_EQ(WideString().Length(), 0u);
  EXPECT_EQ(WideString().ToBuffer(), Buffer());
}

TEST(WideStringTest, WideTextIsCopiedUpToItsTerminator) {
  OLECHAR text[] = u"abc";
  const WideString made(text);
  // The source array is changed after construction, which shows that the constructor copied it.
  text[0] = u'X';
  EXPECT_EQ(Units(made.Get()), u"abc");
  EXPECT_EQ(Units(WideString(u"ab\0cd").Get()), u"ab");
}

TEST(WideStringTest, CopyGivesAFreshStringOwnedByTheCaller) {
  const WideString made(String("abc"));
  OwnedBSTR copy{made.Copy()};
  // Copy and the BSTR conversion each return a BSTR distinct from the one the WideString keeps.
  EXPECT_NE(copy.text, made.Get());
  EXPECT_EQ(Units(copy.text), u"abc");
  OwnedBSTR converted{static_cast<BSTR>(made)};
  EXPECT_NE(converted.text, made.Get());
  EXPECT_EQ(Units(converted.text), u"abc");
}

TEST(WideStringTest, CopyOfNoStringFails) {
  const WideString none;
  // Both Copy and the BSTR conversion throw when no string is held.
  EXPECT_EQ(FailureOf<NotInitializedException>([&] { OwnedBSTR copy{none.Copy()}; }),
            "NotInitializedException  -  No Exception text is available.");
  EXPECT_EQ(FailureOf<NotInitializedException>([&] { OwnedBSTR copy{static_cast<BSTR>(none)}; }),
            "NotInitializedException  -  No Exception text is available.");
}

TEST(WideStringTest, CopyFailsWhenMemoryIsShort) {
  const WideString made(String("abc"));
  ScopedFault fault(FAULT_HEAP_ALLOCATION);
  EXPECT_EQ(FailureOf<MemoryException>([&] { OwnedBSTR copy{made.Copy()}; }),
            "Memory Exception  -  Unable to allocate further memory at this time.");
}

TEST(WideStringTest, CopiesAndAssignmentsHoldTheirOwnString) {
  WideString original(String("abc"));
  WideString copy(original);
  EXPECT_NE(copy.Get(), original.Get());
  EXPECT_EQ(Units(copy.Get()), u"abc");

  WideString assigned(String("old"));
  assigned = original;
  EXPECT_NE(assigned.Get(), original.Get());
  EXPECT_EQ(Units(assigned.Get()), u"abc");
  WideString& alias = assigned;
  assigned = alias;
  EXPECT_EQ(Units(assigned.Get()), u"abc");

  assigned = WideString();
  EXPECT_EQ(assigned.Get(), nullptr);
  EXPECT_EQ(WideString(WideString()).Get(), nullptr);  // copying no string is no failure

  WideString moved(std::move(original));
  EXPECT_EQ(Units(moved.Get()), u"abc");
  // The moved-to object took the string, and the source now holds null.
  EXPECT_EQ(original.Get(), nullptr);  // NOLINT: checking the moved-from state

  std::unique_ptr<WideString> clone(moved.Clone());
  EXPECT_NE(clone->Get(), moved.Get());
  EXPECT_EQ(Units(clone->Get()), u"abc");
}

TEST(WideStringTest, FailedAssignmentKeepsTheOldString) {
  const WideString source(String("new"));
  WideString target(String("old"));
  ScopedFault fault(FAULT_HEAP_ALLOCATION);
  // The failed assignment must leave the target's old string intact.
  EXPECT_THROW(target = source, MemoryException);
  EXPECT_EQ(Units(target.Get()), u"old");
}

TEST(WideStringTest, ConversionToWideFailures) {
  struct Case {
    const char* name;
    FAULT_KIND fault;
    const char* text;
    const char* failure;
  };
  // Even empty text needs an allocation, so the heap fault fails it with the same message as
  // "abc".
  const Case cases[] = {
      {"no memory", FAULT_HEAP_ALLOCATION, "abc", kCannotAllocate},
      {"no memory for an empty text", FAULT_HEAP_ALLOCATION, "", kCannotAllocate},
      {"conversion fails", FAULT_CODE_PAGE_CONVERSION, "abc", kCannotWiden},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedFault fault(c.fault);
    EXPECT_EQ(FailureOf([&] { WideString made{String(c.text)}; }), c.failure);
  }
  ScopedFault fault(FAULT_HEAP_ALLOCATION);
  // ToBSTR fails with the same allocation message as the constructors.
  EXPECT_EQ(FailureOf([] { OwnedBSTR made{WideString::ToBSTR(Buffer("x"))}; }), kCannotAllocate);
}

TEST(WideStringTest, ToBSTRIsOwnedByTheCaller) {
  OwnedBSTR made{WideString::ToBSTR(Buffer("abc"))};
  EXPECT_EQ(Units(made.text), u"abc");
  // An empty buffer still gives a non-null BSTR of length 0.
  OwnedBSTR empty{WideString::ToBSTR(Buffer())};
  ASSERT_NE(empty.text, nullptr);
  EXPECT_EQ(SysStringLen(empty.text), 0u);
}

TEST(WideStringTest, BackToSingleByteText) {
  OwnedBSTR text{SysAllocStringLen(u"a\u00E9\0b", 4)};
  // ToBuffer narrows all four units, including the zero, while ToString stops at it. Null reads as
  // empty in all three readers.
  EXPECT_EQ(WideString::ToBuffer(text.text), Buffer("a\xE9\0b", 4));
  EXPECT_EQ(WideString::ToString(text.text), "a\xE9");  // read as terminated text
  EXPECT_EQ(WideString(String("round trip")).ToBuffer(), Buffer("round trip"));
  EXPECT_EQ(WideString::ToBuffer(nullptr), Buffer());
  EXPECT_EQ(WideString::ToString(nullptr), "");
  EXPECT_EQ(WideString::WideToString(u"w\u00FFide"), "w\xFFide");
  EXPECT_EQ(WideString::WideToString(u""), "");
  EXPECT_EQ(WideString::WideToString(nullptr), "");
}

TEST(WideStringTest, BackToSingleByteTextFailures) {
  OwnedBSTR euro{SysAllocString(u"price \u20AC")};
  OwnedBSTR plain{SysAllocString(u"plain")};
  EXPECT_EQ(FailureOf<EncodingException>([&] { WideString::ToBuffer(euro.text); }), kBadBSTR);
  EXPECT_EQ(FailureOf<EncodingException>([&] { WideString::ToString(euro.text); }), kBadBSTR);
  // U+20AC and U+0100 have no form in the active code page. The BSTR readers and WideToString
  // report different messages.
  EXPECT_EQ(FailureOf<EncodingException>([] { WideString::WideToString(u"\u0100"); }), kBadWSTR);
  {
    ScopedFault fault(FAULT_CODE_PAGE_CONVERSION);
    EXPECT_EQ(FailureOf([&] { WideString::ToBuffer(plain.text); }), kBadBSTR);
  }
  {
    ScopedFault fault(FAULT_HEAP_ALLOCATION);
    // A heap fault in ToString or WideToString gives the BSTR-operation memory message, not an
    // encoding one.
    EXPECT_EQ(FailureOf<MemoryException>([&] { WideString::ToString(plain.text); }), kNoBlock);
  }
  {
    ScopedFault fault(FAULT_HEAP_ALLOCATION);
    EXPECT_EQ(FailureOf<MemoryException>([] { WideString::WideToString(u"abc"); }), kNoBlock);
  }
  const WideString held(u"\u4E2D");
  // The member ToBuffer fails on U+4E2D with the same BSTR message as the static reader.
  EXPECT_EQ(FailureOf([&] { held.ToBuffer(); }), kBadBSTR);
}

}  // namespace
}  // namespace kw
