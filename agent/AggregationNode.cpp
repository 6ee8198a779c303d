#include "agent/AggregationNode.h"

namespace kw::agent {
namespace {

// Stand-in until the judging monitors join: it accepts the leaves' reports.
class PendingAggregation : public Monitor {
 public:
  PendingAggregation()
      : Monitor(NewString("Aggregation"), NewString(""), NewString(""), NewString("Community"),
                NewString("")) {}
  PendingAggregation* Clone() const override { return new PendingAggregation(*this); }
  void HandleMessage(Message&) override {}
};

}  // namespace

std::unique_ptr<Monitor> MakeAggregationMonitor(bool /*notifyUpstream*/) {
  return std::make_unique<PendingAggregation>();
}

std::unique_ptr<Monitor> MakeCommunityMonitor() {
  return std::make_unique<Monitor>(NewString("Community"), NewString(""), NewString(""),
                                   NewString("System"), NewString(""));
}

bool CommunityConfigured() { return false; }

std::string LastResidualText(const Monitor&) { return "0"; }

SaveResult SaveAggregationPopulation(Monitor&) { return {SaveOutcome::kSaved, ""}; }

}  // namespace kw::agent
