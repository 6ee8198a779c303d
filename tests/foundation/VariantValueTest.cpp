/*
 * Tests VariantValue, an owner of an OLE VARIANT that holds text as a BSTR. A value is built from
 * text, which is widened into a new BSTR, or from a raw VARIANT pointer, whose contents are
 * copied. Get exposes the held VARIANT, and Detach hands it to the caller. ToString, ToBuffer and
 * the String conversion read the BSTR text back, and ScopedFault forces the allocation and code
 * page failures.
 */
#include "foundation/VariantValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/Exception.h"
#include "platform/FaultInjection.h"
#include "tests/testing/OleTesting.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// A raw VARIANT that clears itself.
struct OwnedVariant {
  // VariantClear in the destructor releases any BSTR that a test or Detach placed here.
  VARIANT variant;
  OwnedVariant() { VariantInit(&variant); }
  ~OwnedVariant() { VariantClear(&variant); }
};

const char* const kNotBuffered = "IncompatibleTypeException  -  Cannot convert to Buffered Type.";
const char* const kNotString =
    "IncompatibleTypeException  -  cannot extract string on non-BSTR VARIANT.";

TEST(VariantValueTest, EmptyByDefault) {
  const VariantValue value;
  EXPECT_EQ(value.Get().vt, VT_EMPTY);
  EXPECT_FALSE(value.IsString());
}

TEST(VariantValueTest, TextBecomesAStringVariant) {
  struct Case {
    const char* name;
    VariantValue value;
    std::u16string units;
  };
  const Case cases[] = {
      {"String", VariantValue(String("abc")), u"abc"},
      {"Buffer", VariantValue(Buffer("\xE9t\xE9")), u"\u00E9t\u00E9"},
      {"text", VariantValue("hi"), u"hi"},
      {"empty", VariantValue(String()), u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Bytes widen one to one, so 0xE9 reads as U+00E9. Empty text still yields a non-null BSTR.
    EXPECT_EQ(c.value.Get().vt, VT_BSTR);
    ASSERT_NE(c.value.Get().bstrVal, nullptr);
    EXPECT_EQ(Units(c.value.Get().bstrVal), c.units);
    EXPECT_TRUE(c.value.IsString());
  }
}

TEST(VariantValueTest, ReadsTheTextBack) {
  const VariantValue value(String("a\0b", 3));
  // ToBuffer uses the full BSTR length and keeps the zero unit, while ToString and the String
  // conversion stop at it.
  EXPECT_EQ(value.ToBuffer(), Buffer("a\0b", 3));
  EXPECT_EQ(value.ToString(), "a");  // read as terminated text
  const String converted = value;
  EXPECT_EQ(converted, "a");
  EXPECT_EQ(VariantValue(String("round trip")).ToString(), "round trip");
}

TEST(VariantValueTest, ANullStringReadsAsEmpty) {
  OwnedVariant raw;
  raw.variant.vt = VT_BSTR;
  const VariantValue value(&raw.variant);
  // A VT_BSTR with a null string reads as empty text and an empty buffer, not as a failure.
  EXPECT_EQ(value.ToString(), "");
  EXPECT_EQ(value.ToBuffer(), Buffer());
}

TEST(VariantValueTest, AReferencedStringIsReadThroughTheReference) {
  BSTR text = SysAllocString(u"referenced");
  OwnedVariant raw;
  raw.variant.vt = VT_BSTR | VT_BYREF;
  raw.variant.pbstrVal = &text;
  const VariantValue value(&raw.variant);
  EXPECT_TRUE(value.IsString());
  EXPECT_EQ(value.ToString(), "referenced");
  EXPECT_EQ(value.ToBuffer(), Buffer("referenced"));
  // VariantClear does not free what a VT_BYREF variant points to, so the test frees the referenced
  // string itself.
  SysFreeString(text);
}

TEST(VariantValueTest, CopiesFromARawVariantOwnTheirString) {
  OwnedVariant raw;
  raw.variant.vt = VT_BSTR;
  raw.variant.bstrVal = SysAllocString(u"abc");
  const VariantValue value(&raw.variant);
  // The constructor copies the BSTR, so the value owns a different string from the one the raw
  // variant will clear. A null VARIANT pointer gives VT_EMPTY.
  EXPECT_NE(value.Get().bstrVal, raw.variant.bstrVal);
  EXPECT_EQ(value.ToString(), "abc");
  EXPECT_EQ(VariantValue(static_cast<const VARIANT*>(nullptr)).Get().vt, VT_EMPTY);
}

TEST(VariantValueTest, CopiesAndAssignment) {
  const VariantValue original(String("abc"));
  const VariantValue copy(original);
  // Copy construction, assignment and Clone each allocate a separate BSTR: the pointers differ
  // while the text matches.
  EXPECT_NE(copy.Get().bstrVal, original.Get().bstrVal);
  EXPECT_EQ(copy.ToString(), "abc");

  VariantValue assigned(String("old"));
  assigned = original;
  EXPECT_NE(assigned.Get().bstrVal, original.Get().bstrVal);
  EXPECT_EQ(assigned.ToString(), "abc");
  VariantValue& alias = assigned;
  // Assigning a value to itself through a reference must keep its text.
  assigned = alias;
  EXPECT_EQ(assigned.ToString(), "abc");
  assigned = VariantValue();
  EXPECT_EQ(assigned.Get().vt, VT_EMPTY);

  std::unique_ptr<VariantValue> clone(original.Clone());
  EXPECT_EQ(clone->ToString(), "abc");
  EXPECT_NE(clone->Get().bstrVal, original.Get().bstrVal);
}

TEST(VariantValueTest, DetachHandsOverTheVariantAndItsString) {
  VariantValue value(String("mine"));
  const BSTR held = value.Get().bstrVal;
  OwnedVariant detached;
  // Detach hands out the same BSTR pointer and leaves the value empty, so only the receiver frees
  // the string.
  detached.variant = value.Detach();
  EXPECT_EQ(detached.variant.vt, VT_BSTR);
  EXPECT_EQ(detached.variant.bstrVal, held);
  EXPECT_EQ(Units(detached.variant.bstrVal), u"mine");  // still alive after Detach
  EXPECT_EQ(value.Get().vt, VT_EMPTY);
  EXPECT_FALSE(value.IsString());
}

TEST(VariantValueTest, IsStringOnlyForStringTypes) {
  struct Case {
    VARTYPE type;
    bool isString;
  };
  const Case cases[] = {
      {VT_EMPTY, false}, {VT_NULL, false}, {VT_I4, false}, {VT_R8, false},
      {VT_I4 | VT_BYREF, false}, {VT_BSTR, true}, {VT_BSTR | VT_BYREF, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    OwnedVariant raw;
    raw.variant.vt = c.type;
    // VariantInit sets only the type, so the referenced pointer is set to null before the copy
    // reads it.
    if (c.type == (VT_BSTR | VT_BYREF)) raw.variant.pbstrVal = nullptr;
    const VariantValue value(&raw.variant);
    EXPECT_EQ(value.IsString(), c.isString);
  }
}

TEST(VariantValueTest, ReadingTextFromOtherTypesFails) {
  OwnedVariant raw;
  raw.variant.vt = VT_I4;
  raw.variant.lVal = 42;
  const VariantValue number(&raw.variant);
  const VariantValue empty;
  for (const VariantValue* value : {&number, &empty}) {
    // VT_I4 and VT_EMPTY are both rejected. ToBuffer reports a buffered-type message, while
    // ToString and the String conversion share the BSTR message.
    EXPECT_EQ(FailureOf<IncompatibleTypeException>([&] { value->ToBuffer(); }), kNotBuffered);
    EXPECT_EQ(FailureOf<IncompatibleTypeException>([&] { value->ToString(); }), kNotString);
    EXPECT_EQ(FailureOf<IncompatibleTypeException>([&] { String text = *value; }), kNotString);
  }
}

TEST(VariantValueTest, ReadingTextOutsideTheCodePageFails) {
  OwnedVariant raw;
  raw.variant.vt = VT_BSTR;
  // U+20AC has no single-byte form in the active code page, so reading it as a String fails.
  raw.variant.bstrVal = SysAllocString(u"\u20AC");
  const VariantValue value(&raw.variant);
  EXPECT_EQ(FailureOf<EncodingException>([&] { value.ToString(); }),
            "EncodingException  -  Cannot convert BSTR to an ACP String.");
}

TEST(VariantValueTest, CopyFailures) {
  OwnedVariant unsupported;
  unsupported.variant.vt = 0x2008;  // an array of strings
  EXPECT_EQ(FailureOf<IncompatibleTypeException>([&] { VariantValue value(&unsupported.variant); }),
            "IncompatibleTypeException  -  Cannot copy a VARIANT of an unsupported type.");
  // Reset to VT_EMPTY so that VariantClear does not act on a variant that claims an array it never
  // held.
  unsupported.variant.vt = VT_EMPTY;

  const VariantValue source(String("new"));
  VariantValue target(String("old"));
  {
    ScopedFault fault(FAULT_HEAP_ALLOCATION);
    // The assignment throws under the heap fault, and the check below shows the target keeps its
    // old text.
    EXPECT_EQ(FailureOf<MemoryException>([&] { target = source; }),
              "Memory Exception  -  Unable to allocate further memory at this time.");
  }
  EXPECT_EQ(target.ToString(), "old");
}

TEST(VariantValueTest, ConversionFailuresFromText) {
  {
    ScopedFault fault(FAULT_HEAP_ALLOCATION);
    // Widening new text under a heap fault gives a different memory message from a failed copy.
    EXPECT_EQ(FailureOf<MemoryException>([] { VariantValue value(String("abc")); }),
              "Memory Exception  -  Cannot Allocate Memory");
  }
  ScopedFault fault(FAULT_CODE_PAGE_CONVERSION);
  EXPECT_EQ(FailureOf<EncodingException>([] { VariantValue value(Buffer("abc")); }),
            "EncodingException  -  Cannot convert to WideChar");
}

}  // namespace
}  // namespace kw
