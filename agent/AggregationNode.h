#pragma once

// The judging part of the agent's tree: the aggregation monitor the leaves
// report to, on the home's population store, and the community monitor above
// it. Kept apart so that the tree's frame does not depend on how judging is
// done.

#include <memory>
#include <string>

#include "agent/AgentTree.h"
#include "monitoring/Monitor.h"

namespace kw::agent {

// The aggregation monitor "Aggregation" (upstream "Community") on the store
// KestrelwardPopulation.kwl of the home.
std::unique_ptr<Monitor> MakeAggregationMonitor(bool notifyUpstream);
// The community monitor "Community" (upstream "System").
std::unique_ptr<Monitor> MakeCommunityMonitor();
// Whether the service configuration names a community host.
bool CommunityConfigured();

// The aggregation monitor's last rating, as text.
std::string LastResidualText(const Monitor& aggregation);
// The same, as the rating's log row writes it (the shortest text that reads
// back to the same number).
std::string LastRatingText(const Monitor& aggregation);
// Saves its population now if it changed.
SaveResult SaveAggregationPopulation(Monitor& aggregation);
// Its population's store is saved only when asked: no save job is started
// (nor waited for) when the population loads.
void SaveAggregationPopulationOnlyWhenAsked(Monitor& aggregation);

}  // namespace kw::agent
