#pragma once

// Small text helpers shared by the HTTP classes.

#include <algorithm>
#include <string_view>

#include "foundation/Buffer.h"
#include "foundation/String.h"
#include "foundation/TextBuilder.h"

namespace kw::http {

inline std::string_view View(const String& text) {
  return std::string_view(text.Data() == nullptr ? "" : text.Data(),
                          static_cast<size_t>(text.Length()));
}

inline std::string_view View(const Buffer& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.Data()),
                          bytes.Data() == nullptr ? 0 : static_cast<size_t>(bytes.Length()));
}

inline String Text(std::string_view text) {
  return String(text.data(), static_cast<unsigned>(text.size()));
}

// Peer text for a message: in double quotes, cut after 64 characters.
inline String Quoted(std::string_view text) {
  constexpr size_t kShown = 64;
  TextBuilder quoted(kShown + 8);
  quoted.Add('"').Add(text.data(), std::min(text.size(), kShown));
  if (text.size() > kShown) quoted.Add("...");
  return quoted.Add('"').ToString();
}

}  // namespace kw::http
