#pragma once

// The byte search behind Buffer and String.

#include <cstddef>
#include <cstring>

namespace kw {

// The first occurrence of pattern (patternLength > 0) in text, or null.
inline const unsigned char* FindBytes(const unsigned char* text, size_t length,
                                      const unsigned char* pattern, size_t patternLength) {
  // memmem's set-up only pays off on longer texts; on short ones a memchr for
  // the first byte followed by a memcmp of the rest is several times faster.
  constexpr size_t kShortText = 256;
  if (length > kShortText) {
    return static_cast<const unsigned char*>(memmem(text, length, pattern, patternLength));
  }
  const unsigned char* const end = text + length;
  for (const unsigned char* candidate = text; static_cast<size_t>(end - candidate) >= patternLength;
       ++candidate) {
    candidate = static_cast<const unsigned char*>(
        std::memchr(candidate, pattern[0], end - candidate - patternLength + 1));
    if (candidate == nullptr) return nullptr;
    if (std::memcmp(candidate + 1, pattern + 1, patternLength - 1) == 0) return candidate;
  }
  return nullptr;
}

}  // namespace kw
