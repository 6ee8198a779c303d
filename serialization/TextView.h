#pragma once

// Conversions between String and std::string_view, for parsing code that
// walks a text by views instead of copying what remains of it, and the
// making of a String whose length is known before it is written.

#include <cstddef>
#include <memory>
#include <string_view>

#include "foundation/Buffer.h"
#include "foundation/String.h"

namespace kw {

// A view of text's characters; valid while text is alive and unchanged.
inline std::string_view ViewOf(const String& text) {
  return std::string_view(text.Data(), static_cast<size_t>(text.Length()));
}

inline String TextOf(std::string_view text) {
  return String(text.data(), static_cast<unsigned>(text.size()));
}

// A String of exactly length characters, written in place by
// write(char* out), in a single allocation and without a further copy.
template <typename Write>
String WriteText(size_t length, Write&& write) {
  if (length == 0) return String();
  std::unique_ptr<unsigned char[]> block(new unsigned char[length]);
  write(reinterpret_cast<char*>(block.get()));
  return String(Buffer::Adopt(block.release(), static_cast<unsigned>(length)));
}

}  // namespace kw
