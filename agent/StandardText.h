#pragma once

// Between the library's String and the standard string the agent's own code
// uses. A String is not zero-terminated: its length counts.

#include <string>

#include "foundation/String.h"
#include "platform/FileSystem.h"

namespace kw::agent {

inline std::string ToStandard(const String& text) {
  return text.Length() == 0 ? std::string() : std::string(text.Data(), static_cast<size_t>(text.Length()));
}

inline String FromStandard(const std::string& text) {
  return String(text.data(), static_cast<unsigned>(text.size()));
}

// The system's description of an errno value.
inline std::string SystemErrorText(int error) { return platform::ErrorText(error); }

}  // namespace kw::agent
