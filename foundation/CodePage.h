#pragma once

// Conversions between single-byte text of the ANSI code page and UTF-16.
// The code page of this port is Latin-1: one byte is one UTF-16 unit of the
// same value, and a unit above 0xFF has no byte.
//
// Both functions follow the Windows conventions: a count of -1 means the input
// is zero-terminated and the terminator is converted too; an output size of 0
// asks for the size needed; the result is the number of units or bytes
// written (or needed), and 0 means failure (bad arguments, an output too
// small, or a unit that cannot be converted).
//
//   OLECHAR wide[3];
//   MultiByteToWideChar(CP_ACP, 0, "abc", 3, wide, 3);   // 3

#include "foundation/OleAutomation.h"

namespace kw {

constexpr unsigned CP_ACP = 0;

// codePage must be CP_ACP and flags 0.
int MultiByteToWideChar(unsigned codePage, unsigned flags, const char* bytes, int byteCount,
                        OLECHAR* units, int unitCount);

// codePage must be CP_ACP and flags 0. A unit above 0xFF fails the conversion
// unless defaultChar is given: then it becomes *defaultChar and
// *usedDefaultChar (when given) is set.
int WideCharToMultiByte(unsigned codePage, unsigned flags, const OLECHAR* units, int unitCount,
                        char* bytes, int byteCount, const char* defaultChar,
                        bool* usedDefaultChar);

}  // namespace kw
