/*
 * Formats the port as decimal text, e.g. 8080 as "8080".
 */
#include "net/Port.h"

#include <string>

namespace kw {

String Port::ToString() const {
  const std::string text = std::to_string(value_);
  return String(text.data(), static_cast<unsigned>(text.size()));
}

}  // namespace kw
