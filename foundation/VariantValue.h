#pragma once

// Owner of one OLE VARIANT that can be made from text and read back as text.
//
//   VariantValue value(String("abc"));   // VT_BSTR
//   String text = value;                 // "abc"
//   VARIANT raw = value.Detach();        // the caller owns raw now
//
// Not synchronised: one thread uses a value at a time.

#include "foundation/Buffer.h"
#include "foundation/Object.h"
#include "foundation/String.h"
#include "foundation/OleAutomation.h"

namespace kw {

class VariantValue : public Object {
 public:
  // VT_EMPTY.
  VariantValue();
  // A copy of variant (VT_EMPTY for null): owned strings are copied,
  // references shared. Fails with IncompatibleTypeException for a type we do
  // not support, MemoryException when memory is short.
  explicit VariantValue(const VARIANT* variant);
  // VT_BSTR holding the converted text; fails as WideString's conversion.
  explicit VariantValue(const Buffer& bytes);
  explicit VariantValue(const String& text) : VariantValue(text.GetBuffer()) {}
  explicit VariantValue(const char* text) : VariantValue(Buffer(text)) {}
  VariantValue(const VariantValue& other);
  ~VariantValue() override;

  // Fails as the copy constructor, leaving this value as it was.
  VariantValue& operator=(const VariantValue& other);
  VariantValue* Clone() const override { return new VariantValue(*this); }

  // Hands the held VARIANT (and what it owns) to the caller, who clears it
  // with VariantClear; this value becomes VT_EMPTY.
  VARIANT Detach();
  // The held VARIANT itself (borrowed).
  const VARIANT& Get() const { return variant_; }

  // True for VT_BSTR and VT_BSTR | VT_BYREF.
  bool IsString() const;
  // The text of a string variant; fails with IncompatibleTypeException
  // "Cannot convert to Buffered Type." for others, and as
  // WideString::ToBuffer(BSTR) for a text outside the code page.
  Buffer ToBuffer() const;
  // As ToBuffer, read as zero-terminated text; fails with
  // IncompatibleTypeException "cannot extract string on non-BSTR VARIANT."
  // for variants that hold no string.
  String ToString() const;
  operator String() const { return ToString(); }

 private:
  // The string held or referred to (may be null, which reads as empty).
  BSTR Text() const;

  VARIANT variant_;
};

}  // namespace kw
