#include "agent/HostAgentTree.h"

#include "agent/StandardText.h"
#include "platform/FileSystem.h"
#include "platform/ProcessIdentity.h"

namespace kw::agent {
namespace {

void AddGaps(const char* kind, const std::vector<std::string>& paths, const std::string& userHome,
             std::vector<WatchGap>* gaps) {
  for (const std::string& configured : paths) {
    const std::string path = ExpandUserPath(configured, userHome);
    std::vector<String> names;
    if (const int error = platform::ListDirectory(FromStandard(path), &names)) {
      gaps->push_back({std::string(kind) + " '" + path + "'", SystemErrorText(error)});
    }
  }
}

// The tree's frame: preflight of the configured sources; the monitors join
// it when their classes are wired in.
class HostAgentTree : public AgentTree {
 public:
  HostAgentTree(const AgentConfiguration& configuration, const EventSink& events)
      : configuration_(configuration), events_(events) {}

  std::vector<WatchGap> Preflight() override {
    return FindSourceGaps(configuration_, platform::UserHome().value_or("/"));
  }
  void Start() override {}
  bool Stop() override { return true; }
  std::vector<CycleOutcome> RunOnce() override { return {}; }
  SaveResult SavePopulation() override { return {SaveOutcome::kSaved, ""}; }
  std::vector<MonitorRecord> MonitorRecords() override { return {}; }

 private:
  AgentConfiguration configuration_;
  EventSink events_;
};

}  // namespace

std::vector<WatchGap> FindSourceGaps(const AgentConfiguration& configuration,
                                     const std::string& userHome) {
  std::vector<WatchGap> gaps;
  if (configuration.IsEnabled("Windows Folder")) {
    AddGaps("folder", configuration.folders, userHome, &gaps);
  }
  if (configuration.IsEnabled("Autorun Registry")) {
    AddGaps("location", configuration.locations, userHome, &gaps);
  }
  return gaps;
}

std::unique_ptr<AgentTree> MakeHostAgentTree(const AgentConfiguration& configuration,
                                             const std::string& /*home*/, const EventSink& events) {
  return std::make_unique<HostAgentTree>(configuration, events);
}

AgentTreeFactory DefaultAgentTreeFactory() { return &MakeHostAgentTree; }

}  // namespace kw::agent
