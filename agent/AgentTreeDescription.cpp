/*
 * Renders, for --check, the tree a configuration would build, as comment lines: a fixed System
 * root, then each enabled leaf from a fixed table in table order, then the Aggregation and
 * Community nodes. It also gives the base AgentTree's three replay operations. Each of these only
 * throws std::logic_error, so a tree that does not override them refuses a replay.
 */
#include "agent/AgentTree.h"

#include <stdexcept>

namespace kw::agent {
namespace {

// One leaf as printed: the configuration label, the monitor class, the provider and the provider
// item it reads.
struct LeafShape {
  const char* label;
  const char* kind;
  const char* provider;
  const char* item;
};

// The print order is this table's order, not the configuration's leaf order. A label the
// configuration does not enable is left out of the text.
const LeafShape kLeaves[] = {
    {"Windows Folder", "Monitor", "SourceSets", "Folder Set Contents"},
    {"Running Processes", "Monitor", "Environment", "Processes"},
    {"Logged-On Users", "Monitor", "NetworkServices", "LoggedOn Users"},
    {"System Users", "Monitor", "NetworkServices", "System Users"},
    {"Autorun Registry", "Monitor", "SourceSets", "Registry Key Set Values"},
    {"Memory Utilization", "ThresholdMonitor", "Environment", "Memory Utilization"},
    {"Listening Ports", "Monitor", "NetworkServices", "TCP Listening Sockets"},
    {"TCP Connections", "Monitor", "NetworkServices", "TCP Established Sockets"},
    {"Network Transmission Rate", "Monitor", "NetworkServices", "IP Transmission Rate"},
};

}  // namespace

std::string DescribeAgentTree(const AgentConfiguration& configuration) {
  std::string text = "# The tree:\n# System (SystemMonitor)\n";
  for (const LeafShape& leaf : kLeaves) {
    if (!configuration.IsEnabled(leaf.label)) continue;
    text += std::string("#   ") + leaf.label + " (" + leaf.kind;
    // Only the folder leaf can carry a watcher, and only with watchChanges on. Example line: '#
    // Windows Folder (Monitor + FolderWatcher, SourceSets / Folder Set Contents, upstream
    // Aggregation)'.
    if (std::string(leaf.label) == "Windows Folder" && configuration.watchChanges) {
      text += " + FolderWatcher";
    }
    text += std::string(", ") + leaf.provider + " / " + leaf.item + ", upstream Aggregation)\n";
  }
  // Aggregation and Community are printed whether or not a community service is configured.
  text += "#   Aggregation (AggregationMonitor, population KestrelwardPopulation.kwl, "
          "upstream Community)\n";
  text += "#   Community (CommunityMonitor, upstream System)\n";
  return text;
}

std::vector<std::string> AgentTree::PrepareReplay() {
  throw std::logic_error("this monitor tree cannot replay a recorded host");
}

std::string AgentTree::RunReplayCycle(size_t /*index*/) {
  throw std::logic_error("this monitor tree cannot replay a recorded host");
}

std::string AgentTree::LastRatingText() {
  throw std::logic_error("this monitor tree cannot replay a recorded host");
}

}  // namespace kw::agent
