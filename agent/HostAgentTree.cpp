#include "agent/HostAgentTree.h"

#include "agent/StandardText.h"
#include "agent/SourceSetProvider.h"
#include "monitoring/EnvironmentInformationProvider.h"
#include "monitoring/InformationProviderFactory.h"
#include "platform/FileSystem.h"
#include "platform/HostRoot.h"
#include "platform/UtmpLayout.h"
#include "platform/ProcessIdentity.h"

namespace kw::agent {
namespace {

void AddGaps(const char* kind, const std::vector<std::string>& paths, const std::string& userHome,
             std::vector<WatchGap>* gaps) {
  for (const std::string& configured : paths) {
    const std::string path = ExpandUserPath(configured, userHome);
    std::vector<String> names;
    if (const int error = platform::ListDirectory(FromStandard(path), &names)) {
      gaps->push_back({std::string(kind) == "folder" ? SourceSetProvider::FolderName(path)
                                                     : SourceSetProvider::LocationName(path),
                       SystemErrorText(error)});
    }
  }
}

void AddHostGaps(const AgentConfiguration& configuration, std::vector<WatchGap>* gaps);

// The tree's frame: preflight of the configured sources; the monitors join
// it when their classes are wired in.
class HostAgentTree : public AgentTree {
 public:
  HostAgentTree(const AgentConfiguration& configuration, const EventSink& events)
      : configuration_(configuration), events_(events) {}

  std::vector<WatchGap> Preflight() override {
    std::vector<WatchGap> gaps = FindSourceGaps(configuration_, platform::UserHome().value_or("/"));
    // The source sets go on telling when a member stops or starts being
    // readable; what the preflight told is not told again.
    std::vector<std::string> told;
    for (const WatchGap& gap : gaps) told.push_back(gap.what);
    InformationProviderFactory::Instance().Register(SourceSetProvider(events_, told));
    AddHostGaps(configuration_, &gaps);
    return gaps;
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

// Sources other than the folder sets that this host keeps (partly) hidden.
void AddHostGaps(const AgentConfiguration& configuration, std::vector<WatchGap>* gaps) {
  if (configuration.IsEnabled("Logged-On Users")) {
    const std::string utmp = platform::HostPath(platform::UtmpFilePath());
    platform::FileStatus status;
    if (const int error = platform::GetStatus(FromStandard(utmp), &status)) {
      gaps->push_back({"logged-on users", "no login records in '" + utmp + "': " +
                                              SystemErrorText(error)});
    }
  }
  if (configuration.IsEnabled("Running Processes")) {
    size_t unknown = 0;
    try {
      for (const NewString& item : EnvironmentInformationProvider::ListProcesses(true)) {
        if (ToStandard(item).rfind("(Unknown process", 0) == 0) ++unknown;
      }
    } catch (...) {
      gaps->push_back({"running processes", "the process list cannot be read"});
      return;
    }
    if (unknown > 0) {
      gaps->push_back({"the executables of " + std::to_string(unknown) + " processes",
                       "not readable by this user (kernel threads or other users' processes); "
                       "listed as unknown processes"});
    }
  }
}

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
