#include "agent/AgentVersion.h"

namespace kw::agent {

std::string ProductVersionText() {
  // The library's own version text; the program is built from the same tree.
  return std::string("Kestrelward Lanthor v.") + KW_VERSION_STRING;
}

std::string AgentVersionText() {
  return std::string("kestrelward-agent ") + KW_VERSION_STRING + " (" + ProductVersionText() + ")";
}

}  // namespace kw::agent
