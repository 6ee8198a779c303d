/*
 * Builds the judging monitors and reaches into the aggregation monitor through the plain Monitor
 * interface. Each accessor static_casts its argument to AggregationMonitor, so it may only be
 * given the monitor that MakeAggregationMonitor made. A save is sorted into saved, locked (a
 * thread timeout, thrown directly or found in the cause chain) or failed.
 */
#include "agent/AggregationNode.h"

#include <sstream>

#include "foundation/Double.h"
#include "foundation/Exception.h"
#include "host/ActivityLog.h"
#include "host/File.h"
#include "monitoring/AggregationMonitor.h"
#include "monitoring/CommunityMonitor.h"
#include "net/InputStream.h"
#include "net/OutputStream.h"
#include "net/ServiceConfig.h"
#include "serialization/TextView.h"

namespace kw::agent {
namespace {

const char kPopulationStore[] = "KestrelwardPopulation";

}  // namespace

std::unique_ptr<Monitor> MakeAggregationMonitor(bool notifyUpstream) {
  // The population store is named KestrelwardPopulation and placed by the activity log's path
  // rule. One File is both the source read from and the target written to.
  const File store(ActivityLog::MakeLogPath(String(kPopulationStore)));
  InputStream input;
  input.SetDataSource(store);
  OutputStream output;
  output.SetDataSource(store);
  auto aggregation = std::make_unique<AggregationMonitor>(
      NewString("Aggregation"), NewString("Community"), &input, &output);
  // The caller turns upstream notification off for a replay or when no community service is
  // configured.
  aggregation->SetNotifyUpstream(notifyUpstream);
  return aggregation;
}

std::unique_ptr<Monitor> MakeCommunityMonitor() {
  return std::make_unique<CommunityMonitor>(NewString("Community"), NewString("System"));
}

bool CommunityConfigured() {
  try {
    // Any failure to load the service configuration counts as having no community host, not only a
    // missing one.
    return ServiceConfig::Load().HasService(ServiceConfig::kCommunityService);
  } catch (...) {
    return false;  // no service configuration: nothing leaves the host
  }
}

std::string LastResidualText(const Monitor& aggregation) {
  std::ostringstream text;
  // Default stream formatting (six significant digits), so this text can differ from
  // LastRatingText's shortest round-trip text.
  text << static_cast<const AggregationMonitor&>(aggregation).GetLastResidual();
  return text.str();
}

std::string LastRatingText(const Monitor& aggregation) {
  return std::string(ViewOf(
      Double::ToString(static_cast<const AggregationMonitor&>(aggregation).GetLastResidual())));
}

SaveResult SaveAggregationPopulation(Monitor& aggregation) {
  try {
    static_cast<AggregationMonitor&>(aggregation).SavePopulation();
    return {SaveOutcome::kSaved, ""};
  } catch (const ThreadTimeoutException& failure) {
    return {SaveOutcome::kLocked, std::string(ViewOf(failure.GetMessage()))};
  } catch (const Exception& failure) {
    // A timeout wrapped inside another failure still counts as locked. In both the locked and
    // failed cases the top-level message is what gets reported.
    for (const Exception* cause = &failure; cause != nullptr; cause = cause->GetCause()) {
      if (dynamic_cast<const ThreadTimeoutException*>(cause) != nullptr) {
        return {SaveOutcome::kLocked, std::string(ViewOf(failure.GetMessage()))};
      }
    }
    return {SaveOutcome::kFailed, std::string(ViewOf(failure.GetMessage()))};
  }
}

void SaveAggregationPopulationOnlyWhenAsked(Monitor& aggregation) {
  static_cast<AggregationMonitor&>(aggregation).SavePopulationOnlyWhenAsked();
}

}  // namespace kw::agent
