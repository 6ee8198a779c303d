#pragma once

// Test helpers for OLE strings.

#include <string>

#include "foundation/OleAutomation.h"

namespace kw::test {

// The units of a BSTR, zero units included.
inline std::u16string Units(BSTR text) { return std::u16string(text, SysStringLen(text)); }

// A BSTR that frees itself.
struct OwnedBSTR {
  BSTR text;
  ~OwnedBSTR() { SysFreeString(text); }
};

}  // namespace kw::test
