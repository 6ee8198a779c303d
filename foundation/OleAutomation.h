#pragma once

// Our own minimal OLE Automation strings and variants.
//
// A BSTR points at UTF-16 text. The 32-bit byte length of the text is stored
// just before it and one zero unit just after it, so a BSTR reads as a
// zero-terminated wide string too; a null BSTR is an empty string. Every BSTR
// comes from SysAllocString or SysAllocStringLen and is given back with
// SysFreeString.
//
// A VARIANT is a 16-byte record: a type tag and a value. A VT_BSTR variant
// owns its string; a VT_BYREF variant only refers to a value owned elsewhere.
//
//   BSTR text = SysAllocString(u"hello");
//   VARIANT value;
//   VariantInit(&value);
//   value.vt = VT_BSTR;
//   value.bstrVal = text;       // the variant owns it now
//   VariantClear(&value);       // frees it
//
// Not synchronised: one thread uses a string or variant at a time.

#include <cstdint>

namespace kw {

using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using HRESULT = int32_t;
using VARTYPE = uint16_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);

// The variant types we support; any of them but VT_EMPTY and VT_NULL may be
// combined with VT_BYREF.
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_BYREF = 0x4000,
};

struct VARIANT {
  VARTYPE vt;
  uint16_t wReserved1;
  uint16_t wReserved2;
  uint16_t wReserved3;
  union {
    int64_t llVal;
    uint64_t ullVal;
    int32_t lVal;
    uint32_t ulVal;
    int16_t iVal;
    uint16_t uiVal;
    int8_t cVal;
    uint8_t bVal;
    int16_t boolVal;
    float fltVal;
    double dblVal;
    BSTR bstrVal;
    BSTR* pbstrVal;
    void* byref;
  };
};
static_assert(sizeof(VARIANT) == 16, "a VARIANT is a 16-byte record");

// The number of units before the first zero unit; 0 for null.
int lstrlenW(const OLECHAR* text);

// A new BSTR holding a copy of the zero-terminated text; null when text is
// null or the memory is not available.
BSTR SysAllocString(const OLECHAR* text);
// A new BSTR of length units copied from text (zero units included), or
// zero-filled when text is null; null when the memory is not available.
BSTR SysAllocStringLen(const OLECHAR* text, unsigned length);
// Length in units and in bytes; 0 for null.
unsigned SysStringLen(BSTR text);
unsigned SysStringByteLen(BSTR text);
// Frees a BSTR of SysAllocString*; null is ignored.
void SysFreeString(BSTR text);

// Makes variant VT_EMPTY without looking at what it held.
void VariantInit(VARIANT* variant);
// Frees what variant owns and makes it VT_EMPTY. DISP_E_BADVARTYPE (and the
// variant untouched) for an unsupported type; E_INVALIDARG for null.
HRESULT VariantClear(VARIANT* variant);
// Clears target and makes it a copy of source: an owned string is copied, a
// reference is shared. On failure (E_INVALIDARG, DISP_E_BADVARTYPE,
// E_OUTOFMEMORY) target is left as it was.
HRESULT VariantCopy(VARIANT* target, const VARIANT* source);

}  // namespace kw
