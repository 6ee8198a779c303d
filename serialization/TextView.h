#pragma once

// Conversions between String and std::string_view, for parsing code that
// walks a text by views instead of copying what remains of it.

#include <string_view>

#include "foundation/String.h"

namespace kw {

// A view of text's characters; valid while text is alive and unchanged.
inline std::string_view ViewOf(const String& text) {
  return std::string_view(text.Data(), static_cast<size_t>(text.Length()));
}

inline String TextOf(std::string_view text) {
  return String(text.data(), static_cast<unsigned>(text.size()));
}

}  // namespace kw
