/*
 * Looks up one environment variable and copies its value, so the result does not depend on later
 * environment changes.
 */
#include "platform/Environment.h"

#include <cstdlib>

namespace kw::platform {

std::optional<std::string> EnvironmentValue(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace kw::platform
