// kestrelward-agent: watches this host with the whole monitor tree.

#include <iostream>
#include <string>
#include <vector>

#include "agent/AgentProgram.h"
#include "agent/AgentTree.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return kw::agent::RunAgentProgram(arguments, kw::agent::DefaultAgentTreeFactory(), std::cout,
                                    std::cerr);
}
