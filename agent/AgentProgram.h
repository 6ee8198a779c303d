#pragma once

// The whole program behind main: the command line, the configuration, the
// home, then the command. Kept apart from main.cpp so that the tree factory
// can be chosen.

#include <ostream>
#include <string>
#include <vector>

#include "agent/AgentTree.h"

namespace kw::agent {

// Runs the program with arguments (the program's name left out); returns
// the exit code. Call on the main thread before any other thread starts:
// it sets the environment, the umask and the signal mask.
int RunAgentProgram(const std::vector<std::string>& arguments, const AgentTreeFactory& factory,
                    std::ostream& out, std::ostream& err);

}  // namespace kw::agent
