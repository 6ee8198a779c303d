/*
 * Implements the library's own BSTR strings and VARIANT records on the runtime heap. A BSTR is the
 * text pointer inside a heap block that starts with a 4-byte byte count and ends with one zero
 * unit; BlockOf steps back from the text to the block start to read the count or free the block.
 * Variant functions first check the type tag against the supported set, and only a plain VT_BSTR
 * variant frees or copies its string; VT_BYREF values are shared by copying the record.
 */
#include "foundation/OleAutomation.h"

#include <cstring>

#include "foundation/RuntimeHeap.h"

namespace kw {
namespace {

// The byte length is kept in the 4 bytes before the text.
constexpr size_t kPrefixBytes = sizeof(uint32_t);
// Largest unit count whose prefix, text and terminator still fit a 32-bit size, so the byte count
// stored in the prefix never overflows.
constexpr unsigned kMaxLength = (UINT32_MAX - kPrefixBytes - sizeof(OLECHAR)) / sizeof(OLECHAR);

unsigned char* BlockOf(BSTR text) { return reinterpret_cast<unsigned char*>(text) - kPrefixBytes; }

bool IsSupportedBase(VARTYPE base) {
  switch (base) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_BSTR:
    case VT_BOOL: case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8:
    case VT_INT: case VT_UINT:
      return true;
    default:
      return false;
  }
}

bool IsSupported(VARTYPE type) {
  const auto base = static_cast<VARTYPE>(type & ~VT_BYREF);
  // VT_BYREF combined with VT_EMPTY or VT_NULL is rejected even though both bases are supported
  // alone.
  if ((type & VT_BYREF) != 0 && (base == VT_EMPTY || base == VT_NULL)) return false;
  return IsSupportedBase(base);
}

bool OwnsString(const VARIANT& variant) { return variant.vt == VT_BSTR; }

}  // namespace

int lstrlenW(const OLECHAR* text) {
  if (text == nullptr) return 0;
  int length = 0;
  while (text[length] != 0) ++length;
  return length;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (text == nullptr) return nullptr;
  return SysAllocStringLen(text, static_cast<unsigned>(lstrlenW(text)));
}

BSTR SysAllocStringLen(const OLECHAR* text, unsigned length) {
  if (length > kMaxLength) return nullptr;
  // For length 3, bytes is 6 and the block is 4 + 6 + 2 = 12 bytes: prefix, text and terminator.
  const uint32_t bytes = length * sizeof(OLECHAR);
  auto* block = static_cast<unsigned char*>(HeapAllocate(kPrefixBytes + bytes + sizeof(OLECHAR)));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &bytes, kPrefixBytes);
  auto* units = reinterpret_cast<BSTR>(block + kPrefixBytes);
  if (text != nullptr) {
    std::memcpy(units, text, bytes);
  } else {
    std::memset(units, 0, bytes);
  }
  units[length] = 0;
  return units;
}

unsigned SysStringByteLen(BSTR text) {
  if (text == nullptr) return 0;
  uint32_t bytes = 0;
  std::memcpy(&bytes, BlockOf(text), kPrefixBytes);
  return bytes;
}

unsigned SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

void SysFreeString(BSTR text) {
  if (text != nullptr) HeapRelease(BlockOf(text));
}

void VariantInit(VARIANT* variant) { std::memset(variant, 0, sizeof(VARIANT)); }

HRESULT VariantClear(VARIANT* variant) {
  if (variant == nullptr) return E_INVALIDARG;
  if (!IsSupported(variant->vt)) return DISP_E_BADVARTYPE;
  if (OwnsString(*variant)) SysFreeString(variant->bstrVal);
  VariantInit(variant);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
  if (target == nullptr || source == nullptr) return E_INVALIDARG;
  if (target == source) return S_OK;
  if (!IsSupported(source->vt) || !IsSupported(target->vt)) return DISP_E_BADVARTYPE;
  // Copy the string before touching target, so that a failure leaves it as it was.
  BSTR copy = nullptr;
  // A null string in source stays null in target; no block is allocated for it.
  if (OwnsString(*source) && source->bstrVal != nullptr) {
    copy = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
    if (copy == nullptr) return E_OUTOFMEMORY;
  }
  // Cannot fail here: target is not null and its type was checked above.
  VariantClear(target);
  *target = *source;
  if (OwnsString(*source)) target->bstrVal = copy;
  return S_OK;
}

}  // namespace kw
