/*
 * Builds and drives the agent's monitor tree on this host. Preflight checks the configured folder
 * and location sets and the host sources, registers the SourceSetProvider the leaves read, and
 * keeps the gaps that CurrentGaps reports later. Build puts together an AlertingSystemMonitor with
 * the enabled leaves, the aggregation monitor and, outside a replay, the community monitor. Start,
 * RunOnce and PrepareReplay each call Build, but only the first call builds, so it fixes whether a
 * folder watcher is attached. Status, cycles and saves all go through the system monitor's held
 * monitors, found by name.
 */
#include "agent/HostAgentTree.h"

#include "agent/AggregationNode.h"
#include "agent/AlertingSystemMonitor.h"
#include "agent/SourceSetProvider.h"
#include "foundation/Exception.h"
#include "learning/FuzzySet.h"
#include "learning/FuzzyValue.h"
#include "monitoring/FolderWatcher.h"
#include "monitoring/ThresholdMonitor.h"
#include "net/URL.h"
#include "platform/ChangeNotification.h"
#include "platform/TcpTable.h"
#include "serialization/Attribute.h"
#include "serialization/ParserFactory.h"
#include "monitoring/EnvironmentInformationProvider.h"
#include "monitoring/InformationProviderFactory.h"
#include "platform/FileSystem.h"
#include "platform/HostRoot.h"
#include "platform/UtmpLayout.h"
#include "platform/ProcessIdentity.h"
#include "serialization/TextView.h"

namespace kw::agent {
namespace {

// The aggregation monitor's name. It is every leaf's upstream and the last entry of the RunOnce
// and replay lists.
const char kAggregation[] = "Aggregation";

// Where a leaf reads its data: the provider and item for a configuration label. --check prints
// from a separate table, so it shows this tree only while both tables list the same labels.
struct LeafSource {
  const char* label;
  const char* provider;
  const char* item;
};

const LeafSource kLeafSources[] = {
    {"Windows Folder", "SourceSets", "Folder Set Contents"},
    {"Running Processes", "Environment", "Processes"},
    {"Logged-On Users", "NetworkServices", "LoggedOn Users"},
    {"System Users", "NetworkServices", "System Users"},
    {"Autorun Registry", "SourceSets", "Registry Key Set Values"},
    {"Memory Utilization", "Environment", "Memory Utilization"},
    {"Listening Ports", "NetworkServices", "TCP Listening Sockets"},
    {"TCP Connections", "NetworkServices", "TCP Established Sockets"},
    {"Network Transmission Rate", "NetworkServices", "IP Transmission Rate"},
};

// Linear search by exact label. An unknown label throws InvalidArgumentException, which makes
// Build fail.
const LeafSource& SourceOf(const std::string& label) {
  for (const LeafSource& source : kLeafSources) {
    if (label == source.label) return source;
  }
  throw InvalidArgumentException(TextOf("No leaf monitor is labelled '" + label + "'."));
}

// The parameters text of a provider item that takes none, written as the
// monitor reads it.
NewString NoParameters() {
  // An empty Parameters attribute written by the default parser, the form a monitor expects from
  // an item that takes no parameters.
  return NewString(Attribute(String("Parameters"), String(""))
                       .ToString(&ParserFactory::ParserOrDefault(nullptr)));
}

// Each configured path is expanded against the user home and mapped under the host root, then
// listed. A listing error adds one gap, named as a folder or a location by kind, with the error
// text as its reason. An empty but listable folder adds no gap.
void AddGaps(const char* kind, const std::vector<std::string>& paths, const std::string& userHome,
             std::vector<WatchGap>* gaps) {
  for (const std::string& configured : paths) {
    const std::string path = platform::HostPath(ExpandUserPath(configured, userHome));
    std::vector<std::string> names;
    if (const int error = platform::ListDirectory(path, &names)) {
      gaps->push_back({std::string(kind) == "folder" ? SourceSetProvider::FolderName(path)
                                                     : SourceSetProvider::LocationName(path),
                       platform::ErrorText(error)});
    }
  }
}

// Declared ahead of the class because Preflight calls it and its definition comes later.
void AddHostGaps(const AgentConfiguration& configuration, std::vector<WatchGap>* gaps);

// The monitor tree of this host: the system monitor, the enabled leaves in
// configuration order, the aggregation and community monitors.
class HostAgentTree : public AgentTree {
 public:
  // With no known user home, user paths are expanded against '/'.
  HostAgentTree(const AgentConfiguration& configuration, const EventSink& events)
      : configuration_(configuration),
        events_(events),
        userHome_(platform::UserHome().value_or("/")) {}

  // Members are destroyed in reverse declaration order, so sources_, declared after system_, would
  // otherwise be destroyed before the system monitor.
  ~HostAgentTree() override {
    // The held copies stop before the originals they were made from go.
    system_.reset();
  }

  std::vector<WatchGap> Preflight() override {
    std::vector<WatchGap> gaps = FindSourceGaps(configuration_, userHome_);
    // The source sets go on telling when a member stops or starts being
    // readable; what the preflight told is not told again. The copy kept
    // here shares their memory.
    sources_ = std::make_unique<SourceSetProvider>(events_, gaps);
    InformationProviderFactory& factory = InformationProviderFactory::Instance();
    factory.Register(*sources_);
    // The monitors ask the registered copy. One registered by a tree made
    // earlier in this process is taken over, so that it tells this tree.
    InformationProvider* registered = factory.GetProvider(String("SourceSets"));
    // Whatever SourceSets provider is registered, this tree's or one left by an earlier tree, is
    // given this tree's state when it is a SourceSetProvider.
    if (auto* earlier = dynamic_cast<SourceSetProvider*>(registered)) *earlier = *sources_;
    // Cleared so that a second Preflight does not repeat the first one's host gaps.
    otherGaps_.clear();
    AddHostGaps(configuration_, &otherGaps_);
    // A replay attaches no watcher, so watch limits are not probed.
    if (!replay_) AddWatchGaps(&otherGaps_);
    gaps.insert(gaps.end(), otherGaps_.begin(), otherGaps_.end());
    return gaps;
  }

  std::vector<WatchGap> CurrentGaps() override {
    std::vector<WatchGap> gaps;
    // Source-set gaps come live from the provider, changed since preflight; host gaps stay as the
    // preflight found them. Before Preflight both parts are empty.
    if (sources_ != nullptr) gaps = sources_->Gaps();
    gaps.insert(gaps.end(), otherGaps_.begin(), otherGaps_.end());
    return gaps;
  }

  void Start() override {
    // Builds with the watcher. If RunOnce or PrepareReplay built first, Build returns at once and
    // no watcher is attached.
    Build(true);
    // Set before Start, so Stop waits on done events even when Start threw.
    started_ = true;
    system_->Start();
  }

  bool Stop() override {
    // Nothing was built, so there is nothing to stop.
    if (system_ == nullptr) return true;
    system_->Stop();
    // A tree that was only built (RunOnce, replay) never started workers, so there are no done
    // events to check.
    if (!started_) return true;
    // A worker let go at its stop limit never signals its done event.
    bool allEnded = EndedOrTold("System", *system_);
    for (const NewString& name : system_->GetMonitorNames()) {
      const Monitor& monitor = *system_->FindMonitor(name);
      // A monitor that never runs (an inactive community monitor) has no worker.
      if (monitor.GetMaxRuns() == Integer(0)) continue;
      // allEnded stays on the right so EndedOrTold runs for every monitor, and each unended one is
      // logged even after the first.
      allEnded = EndedOrTold(std::string(ViewOf(name)), monitor) && allEnded;
    }
    return allEnded;
  }

  // True when the monitor's done event is signalled; otherwise it logs the monitor's name and its
  // stop limit in milliseconds and returns false.
  bool EndedOrTold(const std::string& name, const Monitor& monitor) const {
    if (monitor.GetDoneEvent().IsSignalled()) return true;
    events_("Monitor '" + name + "' did not end its cycle within " +
            std::to_string(monitor.GetStopLimit()) + " ms.");
    return false;
  }

  std::vector<CycleOutcome> RunOnce() override {
    // Builds without a watcher, because a single cycle needs no change notifications.
    Build(false);
    std::vector<CycleOutcome> outcomes;
    for (const LeafSetting& leaf : configuration_.leaves) {
      if (leaf.enabled) outcomes.push_back(RunCycle(leaf.label));
    }
    // The aggregation monitor's cycle always comes last, after the enabled leaves. Disabled leaves
    // produce no outcome.
    outcomes.push_back(RunCycle(kAggregation));
    return outcomes;
  }

  std::vector<std::string> PrepareReplay() override {
    // Set before Build so the tree is made without mail, upstream notification or a community
    // monitor.
    replay_ = true;
    Build(false);
    std::vector<std::string> names;
    for (const LeafSetting& leaf : configuration_.leaves) {
      if (leaf.enabled) names.push_back(leaf.label);
    }
    names.push_back(kAggregation);
    replayMonitors_.clear();
    // Pointers into the system monitor's held monitors. They stay usable while system_ lives, and
    // RunReplayCycle indexes them.
    for (const std::string& name : names) replayMonitors_.push_back(&HeldMonitor(name));
    // The replay saves at its own points and starts no job.
    SaveAggregationPopulationOnlyWhenAsked(HeldMonitor(kAggregation));
    return names;
  }

  std::string RunReplayCycle(size_t index) override {
    try {
      // at() throws std::out_of_range for an index past the list, and the std::exception handler
      // returns its message.
      replayMonitors_.at(index)->DoJob();
    } catch (const Exception& failure) {
      return std::string(ViewOf(failure.GetMessage()));
    } catch (const std::exception& failure) {
      return failure.what();
    }
    return std::string();
  }

  std::string LastRatingText() override {
    return agent::LastRatingText(HeldMonitor(kAggregation));
  }

  SaveResult SavePopulation() override {
    // Before any build there is no population to save, and this is reported as saved.
    if (system_ == nullptr) return {SaveOutcome::kSaved, ""};
    return SaveAggregationPopulation(HeldMonitor(kAggregation));
  }

  std::vector<MonitorRecord> MonitorRecords() override {
    std::vector<MonitorRecord> records;
    if (system_ == nullptr) return records;
    // One record per monitor the system monitor holds, in the order it names them.
    for (const NewString& name : system_->GetMonitorNames()) {
      records.push_back(RecordOf(std::string(ViewOf(name)), *system_->FindMonitor(name)));
    }
    return records;
  }

 private:
  // withWatcher: whether the folder monitor's baseline starts a watcher.
  void Build(bool withWatcher) {
    // Build runs once per tree. Later calls keep the first tree, including its watcher choice.
    if (system_ != nullptr) return;
    auto system = std::make_unique<AlertingSystemMonitor>(configuration_.alertThreshold,
                                                          configuration_.alertInterval);
    // A replay sends nothing off the host.
    if (replay_) system->SetMailEnabled(false);
    // The daily restart keeps what was learnt since the last save.
    system->SetRestartHook([this] {
      // Logs either 'Population saved.' or the reason, for example 'Population not saved: '
      // followed by the reason and a full stop.
      const SaveResult saved = SavePopulation();
      events_(saved.outcome == SaveOutcome::kSaved ? std::string("Population saved.")
                                                   : "Population not saved: " + saved.reason + ".");
    });
    for (const LeafSetting& leaf : configuration_.leaves) {
      if (!leaf.enabled) continue;
      std::unique_ptr<Monitor> monitor = MakeLeaf(leaf.label, withWatcher);
      Schedule(*monitor);
      system->Add(monitor.get());
    }
    // Read once per build. It decides both upstream notification and whether the community monitor
    // ever runs.
    const bool community = CommunityConfigured();
    std::unique_ptr<Monitor> aggregation = MakeAggregationMonitor(community && !replay_);
    Schedule(*aggregation);
    system->Add(aggregation.get());
    // A replay returns before the community monitor is made and before the system monitor itself
    // is given the start delay and stop limit.
    if (replay_) {
      if (community) events_("Community service ignored: a replay sends nothing off the host.");
      system_ = std::move(system);
      return;
    }
    std::unique_ptr<Monitor> communityMonitor = MakeCommunityMonitor();
    Schedule(*communityMonitor);
    // Without a community service it never runs: nothing leaves the host.
    if (!community) communityMonitor->SetMaxRuns(Integer(0));
    system->Add(communityMonitor.get());
    Schedule(*system);
    system_ = std::move(system);
  }

  void Schedule(Monitor& monitor) const {
    // Every scheduled monitor gets the same start delay and stop limit. The stop limit is
    // configured in seconds and set in milliseconds, so 30 becomes 30000.
    monitor.SetStartDelay(Integer(configuration_.startStagger));
    monitor.SetStopLimit(static_cast<uint32_t>(configuration_.stopLimit) * 1000u);
  }

  std::vector<std::string> Expanded(const std::vector<std::string>& paths) const {
    std::vector<std::string> expanded;
    for (const std::string& path : paths) expanded.push_back(ExpandUserPath(path, userHome_));
    return expanded;
  }

  std::unique_ptr<Monitor> MakeLeaf(const std::string& label, bool withWatcher) const {
    const LeafSource& source = SourceOf(label);
    const NewString name(label.c_str());
    // The only leaf built as a ThresholdMonitor. It uses a fuzzy set over 0 to 100 and takes no
    // parameters.
    if (label == "Memory Utilization") {
      return std::make_unique<ThresholdMonitor>(name, NewString(source.provider),
                                                NewString(source.item), NewString(kAggregation),
                                                NoParameters(), FuzzySet(Double(0.0), Double(100.0), 3),
                                                FuzzyValue());
    }
    std::string parameters;
    // The folder and registry leaves pass their expanded path lists under Directories or
    // Locations. Every other leaf gets the empty parameters text.
    if (label == "Windows Folder") {
      parameters = SourceSetProvider::MakeParameters("Directories", Expanded(configuration_.folders));
    } else if (label == "Autorun Registry") {
      parameters = SourceSetProvider::MakeParameters("Locations", Expanded(configuration_.locations));
    }
    auto monitor = std::make_unique<Monitor>(
        name, NewString(source.provider), NewString(source.item), NewString(kAggregation),
        parameters.empty() ? NoParameters() : NewString(TextOf(parameters)));
    // A watcher only when the caller asks for one and the configuration turns watching on.
    if (label == "Windows Folder" && withWatcher && configuration_.watchChanges) AttachWatcher(*monitor);
    return monitor;
  }

  // A watch over the folders that exist now; the scheduled cycles go on
  // besides, so a watch that fails or ends loses no changes for long.
  void AttachWatcher(Monitor& monitor) const {
    std::vector<std::string> folders;
    for (const std::string& configured : Expanded(configuration_.folders)) {
      const std::string folder = platform::HostPath(configured);
      platform::FileStatus status;
      // Only paths that exist and are directories right now are watched. Missing ones rely on the
      // scheduled cycles.
      if (platform::GetStatus(folder, &status) == 0 && status.isDirectory) {
        folders.push_back(folder);
      }
    }
    // When no folder exists, no watcher is attached and the monitor keeps its ordinary schedule.
    if (folders.empty()) return;
    FolderWatcher watcher;
    // The first folder sets the watcher's location, and each further folder is added to it.
    watcher.SetLocation(FolderLocation(folders.front()));
    for (size_t i = 1; i < folders.size(); ++i) watcher.AddLocation(FolderLocation(folders[i]));
    monitor.SetFolderWatcher(&watcher);
    monitor.SetRunForever(true);
  }

  static URL FolderLocation(const std::string& folder) {
    // Adds a trailing slash when one is missing, so '/srv/data' becomes '/srv/data/'.
    return URL(TextOf(folder.back() == '/' ? folder : folder + "/"));
  }

  // Folders that exist but whose changes cannot be watched (inotify limits).
  void AddWatchGaps(std::vector<WatchGap>* gaps) const {
    // Only checked when the folder leaf is enabled and watching is on, the same condition under
    // which MakeLeaf attaches a watcher.
    if (!configuration_.IsEnabled("Windows Folder") || !configuration_.watchChanges) return;
    for (const std::string& configured : Expanded(configuration_.folders)) {
      const std::string folder = platform::HostPath(configured);
      platform::FileStatus status;
      if (platform::GetStatus(folder, &status) != 0) continue;  // told already
      int error = 0;
      // A trial watch for file and directory name changes. If it cannot be created, the gap names
      // the error and says the folder falls back to scheduled cycles.
      const auto watch = platform::ChangeNotification::Create(
          folder, false,
          platform::ChangeNotification::FILE_NAME | platform::ChangeNotification::DIR_NAME, &error);
      if (watch == nullptr) {
        gaps->push_back({"changes in " + SourceSetProvider::FolderName(folder),
                         platform::ErrorText(error) + "; scheduled cycles only"});
      }
    }
  }

  Monitor& HeldMonitor(const std::string& name) const {
    // The tree is not running (--once, after Stop), or the monitor guards
    // itself: the held copy may be used from here.
    return const_cast<Monitor&>(*system_->FindMonitor(TextOf(name)));
  }

  CycleOutcome RunCycle(const std::string& name) {
    Monitor& monitor = HeldMonitor(name);
    CycleOutcome outcome;
    outcome.name = name;
    try {
      monitor.DoJob();
    } catch (const Exception& failure) {
      outcome.failure = std::string(ViewOf(failure.GetMessage()));
    } catch (const std::exception& failure) {
      outcome.failure = failure.what();
    }
    // The record is read even when the cycle threw, so the item count and value still show.
    const MonitorRecord record = RecordOf(name, monitor);
    outcome.items = record.itemsNow;
    outcome.value = record.value;
    // A thrown message takes precedence. The monitor's own recorded failure is used only when
    // DoJob returned normally but the state is failed.
    if (outcome.failure.empty() && record.state == MonitorState::kFailed) {
      outcome.failure = record.failure;
    }
    return outcome;
  }

  static MonitorRecord RecordOf(const std::string& name, const Monitor& monitor) {
    const MonitorCycleRecord cycle = monitor.GetCycleRecord();
    MonitorRecord record;
    record.name = name;
    record.lastCycleEnd = cycle.lastCycleEnd;
    record.cycles = cycle.cycles;
    // Maps the library's four cycle states onto the agent's. Any other value leaves the record's
    // default state.
    switch (cycle.state) {
      case MonitorCycleRecord::BASELINING: record.state = MonitorState::kBaselining; break;
      case MonitorCycleRecord::BASELINED: record.state = MonitorState::kBaselined; break;
      case MonitorCycleRecord::FAILED: record.state = MonitorState::kFailed; break;
      case MonitorCycleRecord::STOPPED: record.state = MonitorState::kStopped; break;
    }
    record.failure = std::string(ViewOf(cycle.failure));
    record.itemsNow = cycle.itemsNow;
    record.itemsBaseline = cycle.itemsInLastBaseline;
    // The value column: the aggregation's last rating, the item's text for the two single-item
    // leaves, and otherwise the item count, e.g. '42' for 42 items.
    if (name == kAggregation) {
      record.value = LastResidualText(monitor);
    } else if (IsSingleItem(name)) {
      record.value = std::string(ViewOf(cycle.firstItem));
    } else {
      record.value = std::to_string(cycle.itemsNow);
    }
    return record;
  }

  static bool IsSingleItem(const std::string& name) {
    return name == "Memory Utilization" || name == "Network Transmission Rate";
  }

  AgentConfiguration configuration_;
  EventSink events_;
  std::string userHome_;
  // Null until Build. It owns the held monitors that every status, cycle and save reads.
  std::unique_ptr<SystemMonitor> system_;
  // Set by Preflight, before the status thread starts; only read after.
  std::unique_ptr<SourceSetProvider> sources_;
  std::vector<WatchGap> otherGaps_;  // the preflight's gaps beside the source sets
  bool started_ = false;
  // Once set by PrepareReplay, it also shapes any later Preflight and Build.
  bool replay_ = false;
  // The held copies a replay cycles through, in PrepareReplay's order.
  std::vector<Monitor*> replayMonitors_;
};

// The host files a leaf cannot do without (another root may lack them).
struct HostFile {
  const char* label;
  const char* what;
  const char* path;
};

// Each entry is checked only for existence under the host root, and only when its leaf is enabled.
const HostFile kHostFiles[] = {
    {"System Users", "system users", "/etc/passwd"},
    {"Memory Utilization", "memory utilization", "/proc/meminfo"},
    {"Network Transmission Rate", "the network transmission rate", "/proc/net/snmp"},
};

// Sources other than the folder sets that this host keeps (partly) hidden.
void AddHostGaps(const AgentConfiguration& configuration, std::vector<WatchGap>* gaps) {
  if (configuration.IsEnabled("Logged-On Users")) {
    const std::string utmp = platform::HostPath(platform::UtmpFilePath());
    platform::FileStatus status;
    // Only the login records file's existence is checked. A stat error becomes a gap that quotes
    // the mapped path.
    if (const int error = platform::GetStatus(utmp, &status)) {
      gaps->push_back({"logged-on users", "no login records in '" + utmp + "': " +
                                              platform::ErrorText(error)});
    }
  }
  for (const HostFile& file : kHostFiles) {
    if (!configuration.IsEnabled(file.label)) continue;
    const std::string path = platform::HostPath(file.path);
    platform::FileStatus status;
    if (const int error = platform::GetStatus(path, &status)) {
      gaps->push_back({file.what, "'" + path + "': " + platform::ErrorText(error)});
    }
  }
  if (configuration.IsEnabled("Listening Ports") || configuration.IsEnabled("TCP Connections")) {
    std::vector<platform::TcpTableRow> rows;
    std::string badLine;
    size_t ownerless = 0;
    // A failed table read gives one gap. Otherwise the rows are scanned for sockets without an
    // owner.
    if (const int error = platform::ReadTcpTable(&rows, &badLine)) {
      gaps->push_back({"TCP sockets", "'" + platform::HostPath("/proc/net/tcp") +
                                          "': " + platform::ErrorText(error)});
    } else {
      for (const platform::TcpTableRow& row : rows) {
        // Only listening and established sockets count, the states the two socket leaves watch. A
        // row with no process name is one whose owner could not be read.
        const bool watched = row.state == platform::TCP_TABLE_STATE_LISTEN ||
                             row.state == platform::TCP_TABLE_STATE_ESTABLISHED;
        if (watched && row.processName.empty()) ++ownerless;
      }
    }
    // One summary gap for all ownerless sockets, e.g. 'the owners of 3 sockets'.
    if (ownerless > 0) {
      gaps->push_back({"the owners of " + std::to_string(ownerless) + " sockets",
                       "not readable by this user (other users' processes); "
                       "listed without their programs"});
    }
  }
  if (configuration.IsEnabled("Running Processes")) {
    size_t unknown = 0;
    try {
      for (const NewString& item : EnvironmentInformationProvider::ListProcesses(true)) {
        // An item whose text starts with '(Unknown process' is counted as a process whose
        // executable could not be read.
        if (ViewOf(item).starts_with("(Unknown process")) ++unknown;
      }
    } catch (...) {
      gaps->push_back({"running processes", "the process list cannot be read"});
      // A process list that cannot be read gives one gap and stops the check. It is the last
      // check, so nothing else is skipped.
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

// Checks only the folder and location sets. Preflight hands these gaps to the SourceSetProvider,
// which keeps tracking them, and adds the host gaps separately.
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

// The home argument is not used; the tree places its store through the activity log's path rule
// instead.
std::unique_ptr<AgentTree> MakeHostAgentTree(const AgentConfiguration& configuration,
                                             const std::string& /*home*/, const EventSink& events) {
  return std::make_unique<HostAgentTree>(configuration, events);
}

AgentTreeFactory DefaultAgentTreeFactory() { return &MakeHostAgentTree; }

}  // namespace kw::agent
