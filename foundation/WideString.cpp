/*
 * Owns a BSTR and converts between it and single-byte ANSI code page text, one byte per unit in
 * each direction. Narrowing goes through a temporary heap block that is released on every exit.
 * Widening fills a BSTR allocated at its final length and frees it when the conversion fails.
 * Copying a value that holds a string allocates a fresh BSTR.
 */
#include "foundation/WideString.h"

#include <climits>
#include <memory>
#include <utility>

#include "foundation/Exception.h"
#include "foundation/CodePage.h"
#include "foundation/RuntimeHeap.h"

namespace kw {
namespace {

// Deleter that lets unique_ptr hand the block back to HeapRelease.
struct HeapBlockRelease {
  void operator()(char* block) const { HeapRelease(block); }
};

// A fresh copy of text, which is not null.
BSTR CopyOf(BSTR text) {
  // Copying SysStringLen units, rather than stopping at the first zero, keeps embedded zero units.
  BSTR copy = SysAllocStringLen(text, SysStringLen(text));
  if (copy == nullptr) throw MemoryException(2);
  return copy;
}

// Converts count units to single-byte text; every unit must have its byte.
Buffer Narrow(const OLECHAR* units, unsigned count, const char* conversionFailure) {
  if (count == 0) return Buffer();
  // count bytes are enough because every unit must map to exactly one byte.
  std::unique_ptr<char, HeapBlockRelease> block(static_cast<char*>(HeapAllocate(count)));
  if (!block) throw MemoryException(String("Unable to allocate memory for BSTR operation."));
  const int length = count > INT_MAX ? -2 : static_cast<int>(count);
  // A result other than length means some unit did not produce its byte, so the conversion is
  // refused.
  if (WideCharToMultiByte(CP_ACP, 0, units, length, block.get(), length, nullptr, nullptr) !=
      length) {
    throw EncodingException(String(conversionFailure));
  }
  return Buffer(block.get(), count);
}

}  // namespace

WideString::WideString(const String& text) : bstr_(ToBSTR(text.GetBuffer())) {}

WideString::WideString(const Buffer& bytes) : bstr_(ToBSTR(bytes)) {}

WideString::WideString(const OLECHAR* text) {
  if (text == nullptr) return;
  bstr_ = SysAllocStringLen(text, static_cast<unsigned>(lstrlenW(text)));
  if (bstr_ == nullptr) throw MemoryException(2);
}

WideString::WideString(const WideString& other)
    : bstr_(other.bstr_ == nullptr ? nullptr : CopyOf(other.bstr_)) {}

WideString::WideString(WideString&& other) noexcept : bstr_(std::exchange(other.bstr_, nullptr)) {}

WideString::~WideString() { SysFreeString(bstr_); }

WideString& WideString::operator=(const WideString& other) {
  if (this == &other) return *this;
  // The copy is made before the old string is freed, so if CopyOf throws, this value keeps its
  // string.
  BSTR copy = other.bstr_ == nullptr ? nullptr : CopyOf(other.bstr_);
  SysFreeString(bstr_);
  bstr_ = copy;
  return *this;
}

WideString& WideString::operator=(WideString&& other) noexcept {
  if (this == &other) return *this;
  SysFreeString(bstr_);
  bstr_ = std::exchange(other.bstr_, nullptr);
  return *this;
}

BSTR WideString::Copy() const {
  if (bstr_ == nullptr) throw NotInitializedException();
  return CopyOf(bstr_);
}

Buffer WideString::ToBuffer(BSTR text) {
  return Narrow(text, SysStringLen(text), "Cannot convert BSTR to an ACP String.");
}

String WideString::ToString(BSTR text) { return ToBuffer(text).ToString(); }

String WideString::WideToString(const OLECHAR* text) {
  const auto length = static_cast<unsigned>(lstrlenW(text));
  return String(Narrow(text, length, "Cannot convert WSTR to an ACP String."));
}

BSTR WideString::ToBSTR(const Buffer& bytes) {
  const unsigned length = bytes.Length();
  // SysAllocStringLen with a null source allocates length units for the conversion below to fill.
  BSTR result = length == 0 ? SysAllocString(u"") : SysAllocStringLen(nullptr, length);
  if (result == nullptr) throw MemoryException(String("Cannot Allocate Memory"));
  if (length == 0) return result;
  const int count = length > INT_MAX ? -2 : static_cast<int>(length);
  if (MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes.Data()), count, result,
                          count) == 0) {
    // Freed here because the caller never receives the BSTR when the conversion fails.
    SysFreeString(result);
    throw EncodingException(String("Cannot convert to WideChar"));
  }
  return result;
}

}  // namespace kw
