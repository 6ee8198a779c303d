#pragma once

// Owner of one OLE wide string (BSTR) for the interfaces that want one, and
// the conversions between single-byte text and wide text. Conversions use
// the ANSI code page and treat one byte as one character.
//
//   WideString wide(String("name"));
//   BSTR forCaller = wide.Copy();          // the caller frees it
//   String back = WideString::ToString(forCaller);
//   SysFreeString(forCaller);
//
// Not synchronised: one thread uses a value at a time.

#include "foundation/Buffer.h"
#include "foundation/Object.h"
#include "foundation/String.h"
#include "foundation/OleAutomation.h"

namespace kw {

class WideString : public Object {
 public:
  // Holds no string.
  WideString() = default;
  // The converted text. Fails with MemoryException "Cannot Allocate Memory"
  // or EncodingException "Cannot convert to WideChar".
  explicit WideString(const String& text);
  explicit WideString(const Buffer& bytes);
  explicit WideString(const char* text) : WideString(String(text)) {}
  // A copy of the zero-terminated wide text; holds no string for null.
  explicit WideString(const OLECHAR* text);
  // Copies hold a fresh copy of the other's string (none when it has none).
  WideString(const WideString& other);
  WideString(WideString&& other) noexcept;
  ~WideString() override;

  WideString& operator=(const WideString& other);
  WideString& operator=(WideString&& other) noexcept;
  WideString* Clone() const override { return new WideString(*this); }

  // A fresh copy of the held string, owned by the caller (SysFreeString).
  // Fails with NotInitializedException when no string is held.
  BSTR Copy() const;
  explicit operator BSTR() const { return Copy(); }
  // The held string itself (borrowed, may be null).
  BSTR Get() const { return bstr_; }
  // Length of the held string in units.
  unsigned Length() const { return SysStringLen(bstr_); }

  // The held string as single-byte text.
  Buffer ToBuffer() const { return ToBuffer(bstr_); }
  // Single-byte text of a BSTR (null reads as empty). Fails with
  // MemoryException "Unable to allocate memory for BSTR operation." or
  // EncodingException "Cannot convert BSTR to an ACP String." (a character
  // outside the code page).
  static Buffer ToBuffer(BSTR text);
  // As ToBuffer, read as zero-terminated text.
  static String ToString(BSTR text);
  // Single-byte text of a zero-terminated wide string; fails as ToBuffer, with
  // EncodingException "Cannot convert WSTR to an ACP String.".
  static String WideToString(const OLECHAR* text);
  // A new BSTR converted from bytes (an empty BSTR for no bytes), owned by the
  // caller; fails as the constructor from text.
  static BSTR ToBSTR(const Buffer& bytes);

 private:
  BSTR bstr_ = nullptr;
};

}  // namespace kw
