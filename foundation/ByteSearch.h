#pragma once

// The byte search behind Buffer and String.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace kw {

// The first occurrence of pattern (patternLength > 0) in text, or null.
inline const unsigned char* FindBytes(const unsigned char* text, size_t length,
                                      const unsigned char* pattern, size_t patternLength) {
  // memmem's set-up only pays off on longer texts; on short ones the standard
  // library's memchr-and-compare search is several times faster.
  constexpr size_t kShortText = 256;
  if (length <= kShortText) {
    const std::string_view haystack(reinterpret_cast<const char*>(text), length);
    const size_t found =
        haystack.find(std::string_view(reinterpret_cast<const char*>(pattern), patternLength));
    return found == std::string_view::npos ? nullptr : text + found;
  }
  return static_cast<const unsigned char*>(memmem(text, length, pattern, patternLength));
}

}  // namespace kw
