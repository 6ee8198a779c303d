#pragma once

// The aggregation monitor's upstream monitor: it handles the ratings
// addressed to it. A rating above 0.03 sends the reported monitor values to
// the community service (a form post to "/Lanthor/community.asp" of the
// configured "Community Service", see ServiceConfig), which answers with a
// score per monitor name. Values scored above 2.001 are handed to the system
// monitor for a reaction ("(REACT)"); the others, and those whose reaction
// did not succeed, go back to the aggregation monitor for a re-test
// ("(RETEST)"), whose outcome the system monitor logs.
//
//   CommunityMonitor community("Community", "System");
//   AggregationMonitor judge("Aggregation", "Community", &storeIn, &storeOut);
//   system.Add(&community);
//
// Without a configured community service nothing is sent: the answer is
// empty, as for a rating at or below 0.03, and every value is re-tested.
// Its cycles do nothing; it only answers messages.

#include "foundation/List.h"
#include "foundation/NewString.h"
#include "monitoring/Monitor.h"
#include "net/FormData.h"
#include "serialization/AttributeList.h"

namespace kw {

class CommunityMonitor : public Monitor {
 public:
  static constexpr double kLookupThreshold = 0.03;
  static constexpr double kReactionThreshold = 2.001;
  // The longest community answer read; a longer one fails the lookup.
  static constexpr unsigned kResponseLimit = 102400;
  static constexpr const char* kCommunityPath = "/Lanthor/community.asp";
  static constexpr const char* kResponseKey = "Community Response";

  CommunityMonitor() = default;
  CommunityMonitor(const NewString& name, const NewString& upstreamMonitor);
  CommunityMonitor* Clone() const override { return new CommunityMonitor(*this); }

  // Looks the rating up and reacts or re-tests. Failures: Exception "An error
  // has occurred during the community lookup. " with the cause.
  void HandleMessage(Message& message) override;
  void DoJob() override {}

 private:
  // "ReqType", "Data", "ProdVer", "RequestVer", in that order.
  FormData BuildRequest(const String& monitorValues) const;
  // A copy of message with "Community Response" = the service's answer
  // (empty when no lookup was made).
  Message Lookup(const Message& message);
  // Posts form to the community service within the service time limit and
  // returns the answer (at most kResponseLimit bytes).
  String Exchange(const FormData& form) const;
  void ProcessResponse(Message& result);
  void RequestRetest(const Message& result, const List<NewString>& retest,
                     const AttributeList& handled);
  // Asks the system monitor to react to the value; true when it succeeded.
  bool React(const String& monitor, const String& value);
};

}  // namespace kw
