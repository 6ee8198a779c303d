/*
 * Wraps one VARIANT whose owned contents VariantClear releases in the destructor. Copies go
 * through VariantCopy, and string reads accept a BSTR held directly or by reference and convert it
 * through WideString.
 */
#include "foundation/VariantValue.h"

#include "foundation/Exception.h"
#include "foundation/WideString.h"

namespace kw {
namespace {

void CopyVariant(VARIANT* target, const VARIANT* source) {
  const HRESULT result = VariantCopy(target, source);
  // Running out of memory is reported apart from every other VariantCopy failure, which is treated
  // as an unsupported type.
  if (result == E_OUTOFMEMORY) throw MemoryException(2);
  if (result != S_OK) {
    throw IncompatibleTypeException(String("Cannot copy a VARIANT of an unsupported type."));
  }
}

}  // namespace

VariantValue::VariantValue() {
  VariantInit(&variant_);
  VariantClear(&variant_);
}

VariantValue::VariantValue(const VARIANT* variant) : VariantValue() {
  if (variant != nullptr) CopyVariant(&variant_, variant);
}

VariantValue::VariantValue(const Buffer& bytes) : VariantValue() {
  // If ToBSTR throws, nothing is assigned and the variant stays VT_EMPTY.
  variant_.bstrVal = WideString::ToBSTR(bytes);
  variant_.vt = VT_BSTR;
}

VariantValue::VariantValue(const VariantValue& other) : VariantValue() {
  CopyVariant(&variant_, &other.variant_);
}

VariantValue::~VariantValue() { VariantClear(&variant_); }

VariantValue& VariantValue::operator=(const VariantValue& other) {
  CopyVariant(&variant_, &other.variant_);
  return *this;
}

VARIANT VariantValue::Detach() {
  const VARIANT detached = variant_;
  VariantInit(&variant_);  // not cleared: what it owned belongs to the caller now
  return detached;
}

bool VariantValue::IsString() const {
  return variant_.vt == VT_BSTR || variant_.vt == (VT_BSTR | VT_BYREF);
}

BSTR VariantValue::Text() const {
  if (variant_.vt == VT_BSTR) return variant_.bstrVal;
  // The by-reference case reads through pbstrVal, and a null reference yields a null BSTR, which
  // the WideString conversions read as empty.
  return variant_.pbstrVal == nullptr ? nullptr : *variant_.pbstrVal;
}

Buffer VariantValue::ToBuffer() const {
  if (!IsString()) throw IncompatibleTypeException(String("Cannot convert to Buffered Type."));
  return WideString::ToBuffer(Text());
}

String VariantValue::ToString() const {
  if (!IsString()) {
    throw IncompatibleTypeException(String("cannot extract string on non-BSTR VARIANT."));
  }
  return WideString::ToString(Text());
}

}  // namespace kw
