#pragma once

// The seam between the agent's run loop and the monitor tree it drives. The
// run loop knows nothing of monitor classes: it builds the tree through a
// factory, then calls these operations from its main thread (Start, Stop,
// RunOnce, SavePopulation) and from its status thread (MonitorRecords,
// CurrentGaps).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "agent/AgentConfiguration.h"
#include "agent/AgentStatus.h"

namespace kw::agent {

// A thing the agent cannot watch, found before the start.
struct WatchGap {
  std::string what;
  std::string reason;
};

// One monitor's line of a single cycle (--once).
struct CycleOutcome {
  std::string name;
  int64_t items = 0;
  std::string value;
  // Empty when the cycle succeeded; otherwise the failure's first message.
  std::string failure;
};

enum class SaveOutcome { kSaved, kLocked, kFailed };

struct SaveResult {
  SaveOutcome outcome = SaveOutcome::kSaved;
  std::string reason;  // why not saved
};

class AgentTree {
 public:
  virtual ~AgentTree() = default;

  // What cannot be watched on this host (missing folders, unreadable
  // sources); the run goes on without them.
  virtual std::vector<WatchGap> Preflight() = 0;
  // What cannot be watched now: the preflight's gaps as they stand, less
  // what came back since, plus what started failing. Any thread.
  virtual std::vector<WatchGap> CurrentGaps() = 0;
  // Starts the monitors' jobs and watchers. Throws std::exception (or the
  // library's Exception) when the tree cannot start.
  virtual void Start() = 0;
  // Stops every monitor. False when a worker did not end within the stop
  // limit and had to be let go: the tree must then not be destroyed.
  virtual bool Stop() = 0;
  // One cycle of each leaf in configuration order, then of the aggregation
  // monitor, without starting jobs or watchers.
  virtual std::vector<CycleOutcome> RunOnce() = 0;
  // Saves the learnt population now if it changed.
  virtual SaveResult SavePopulation() = 0;
  // The status of every monitor. Any thread.
  virtual std::vector<MonitorRecord> MonitorRecords() = 0;

  // Replay (a recorded host in virtual time), called before Preflight:
  // builds the tree as RunOnce does, without anything that reaches off the
  // host (no community monitor, no alert mail). Returns the names of the
  // monitors of one cycle: the enabled leaves in configuration order, then
  // the aggregation monitor. Trees that cannot replay throw std::logic_error.
  virtual std::vector<std::string> PrepareReplay();
  // One cycle (DoJob) of the index-th monitor of PrepareReplay's list.
  // Returns empty, or the failure's first message.
  virtual std::string RunReplayCycle(size_t index);
  // The aggregation monitor's last rating, as its log row shows it.
  virtual std::string LastRatingText();
};

// Writes one line to the event log.
using EventSink = std::function<void(const std::string&)>;

// Makes the tree the configuration describes. The home is set up and locked
// before it is called.
using AgentTreeFactory = std::function<std::unique_ptr<AgentTree>(
    const AgentConfiguration& configuration, const std::string& home, const EventSink& events)>;

// The tree the configuration describes, as --check prints it (each line a
// comment of the configuration syntax).
std::string DescribeAgentTree(const AgentConfiguration& configuration);

// The factory of the program.
AgentTreeFactory DefaultAgentTreeFactory();

}  // namespace kw::agent
