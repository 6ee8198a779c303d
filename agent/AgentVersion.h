#pragma once

// The agent's version text, as --version prints it and the event log's
// start line carries it: "kestrelward-agent 1.0.0.0 (Kestrelward Lanthor
// v.1.0.0.0)".

#include <string>

namespace kw::agent {

// The library's product and version ("Kestrelward Lanthor v.1.0.0.0").
std::string ProductVersionText();
// The whole version line of the program.
std::string AgentVersionText();

}  // namespace kw::agent
