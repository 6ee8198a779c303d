#pragma once

// Reads of the process environment. Everything above the platform layer reads
// environment variables through here.
//
//   if (auto home = EnvironmentValue("KESTRELWARD_HOME")) { ... }

#include <optional>
#include <string>
#include <string_view>

namespace kw::platform {

// The value of the variable name, or nothing when it is not set.
std::optional<std::string> EnvironmentValue(std::string_view name);

}  // namespace kw::platform
