#pragma once

// The monitor tree of this host as the configuration describes it.

#include <memory>
#include <string>
#include <vector>

#include "agent/AgentTree.h"

namespace kw::agent {

// The configured folders and locations (with "~/" expanded against
// userHome) that cannot be listed, each with the system's reason.
std::vector<WatchGap> FindSourceGaps(const AgentConfiguration& configuration,
                                     const std::string& userHome);

std::unique_ptr<AgentTree> MakeHostAgentTree(const AgentConfiguration& configuration,
                                             const std::string& home, const EventSink& events);

}  // namespace kw::agent
