#pragma once

// Test helpers for the text types: GoogleTest printing of String and Buffer,
// and the text of the failure an action throws.
//
//   EXPECT_EQ(FailureOf<IndexOutOfBoundsException>([&] { text.At(9); }),
//             "IndexOutOfBoundsException  -  Position outside string range");

#include <ostream>
#include <string>

#include "foundation/Buffer.h"
#include "foundation/Exception.h"
#include "foundation/String.h"

namespace kw::test {

inline std::string StdText(const String& text) {
  return text.NotEmpty() ? std::string(text.Data(), text.Length()) : std::string();
}

inline std::string StdText(const Buffer& bytes) {
  return bytes.NotEmpty() ? std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Length())
                          : std::string();
}

// ToString() of the Kind that action throws; names the mismatch otherwise.
template <typename Kind = Exception, typename Action>
std::string FailureOf(Action&& action) {
  try {
    try {
      action();
    } catch (const Kind& failure) {
      return StdText(failure.ToString());
    }
  } catch (const Exception& other) {
    return "(another kind) " + StdText(other.ToString());
  }
  return "(nothing thrown)";
}

}  // namespace kw::test

// GoogleTest finds these by argument-dependent lookup, so they live beside
// the types.
namespace kw {

inline void PrintTo(const String& text, std::ostream* out) {
  *out << '"' << test::StdText(text) << '"';
}

inline void PrintTo(const Buffer& bytes, std::ostream* out) {
  *out << "Buffer \"" << test::StdText(bytes) << '"';
}

}  // namespace kw
