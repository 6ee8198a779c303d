#pragma once

// The replay of a recorded (or simulated) host in virtual time: the monitor
// tree of `run`, stepped cycle by cycle by a command that prepares the host
// root for the next cycle and tells its time.
//
//   ReplaySettings settings{configuration, "", home, "/tmp/host", "step.py /tmp/host"};
//   ReplayStats stats;
//   int code = RunAgentReplay(settings, DefaultAgentTreeFactory(), events, std::cout,
//                             std::cerr, &stats);
//
// Each cycle: the step command runs (no shell; split as a command line:
// blanks separate arguments, double quotes group) and prints one line
// "CYCLE UNIXTIME", or nothing when the history has ended; the process clock
// is set to UNIXTIME; every enabled leaf runs one cycle in configuration
// order, then the aggregation monitor; "CYCLE SCORE" goes to out, SCORE
// being the aggregation monitor's rating as its log row shows it. No job,
// watcher or thread of the replay's own runs, and nothing is sent off the
// host: no daily restart, trainer schedule, updater, community monitor,
// alert mail or name lookup (peers keep their addresses). The population is
// saved every 1000 cycles and at the end.
// SIGTERM or SIGINT ends the replay after its cycle (a step under way is
// ended) with the usual end and exit code 0; a second one during that stop
// ends the process at once with 128 + N.
// A step that fails, prints anything else, goes back in time or outlasts
// its time limit (for its output and its end; it is then ended) stops the
// replay (the population saved) with exit code 1.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "agent/AgentConfiguration.h"
#include "agent/AgentTree.h"

namespace kw {
class ExternalProcess;
}

namespace kw::agent {

struct ReplaySettings {
  AgentConfiguration configuration;
  // The configuration file, or empty for the built-in defaults.
  std::string configurationFile;
  std::string home;
  std::string hostRoot;
  // The step command line.
  std::string step;
  // The most cycles to run; 0: until the history ends.
  long cycles = 0;
  // The seconds one step may take.
  long stepTimeout = 60;
};

// Where the time of the cycles went (steady clock), for measurements.
struct ReplayStats {
  uint64_t cycles = 0;
  std::chrono::nanoseconds step{0};
  std::chrono::nanoseconds leaves{0};
  std::chrono::nanoseconds aggregation{0};
};

// The whole replay command: the home made ready and locked (the library's
// files land in it: KESTRELWARD_HOME is set), the host root checked and set,
// the tree made by factory, the cycles, the last save. Returns the exit
// code. The process clock is back on real time and the host root as it was
// when it returns. stats (may be null) receives the measurements.
int RunAgentReplay(const ReplaySettings& settings, const AgentTreeFactory& factory,
                   const EventSink& events, std::ostream& out, std::ostream& err,
                   ReplayStats* stats = nullptr);

// Checks that path names an existing directory; returns its absolute path
// with links resolved in *resolved, or why not (empty when sound).
std::string CheckHostRoot(const std::string& path, std::string* resolved);

// The replay loop over a tree that is built but not started.
class AgentReplay {
 public:
  AgentReplay(const ReplaySettings& settings, AgentTree& tree, EventSink events);

  // Runs every cycle; returns the exit code.
  int Run(std::ostream& out, std::ostream& err);
  const ReplayStats& Stats() const { return stats_; }

 private:
  struct StepResult {
    bool ended = false;
    std::string cycle;
    int64_t time = 0;
    std::string failure;  // empty when the step was sound
  };
  StepResult RunStep();
  // Reads the step's output until its end or more than a line could hold;
  // false when the deadline passed first.
  bool ReadStepOutput(ExternalProcess& step, std::chrono::steady_clock::time_point deadline,
                      std::string* output);
  // Waits for the step to end; false when the deadline passed first (or,
  // untilStopSignal, a stop signal came).
  bool AwaitStepEnd(ExternalProcess& step, std::chrono::steady_clock::time_point deadline,
                    int* status, bool untilStopSignal);
  // Asks the step to end, kills it after a short grace; returns its status.
  int StopStep(ExternalProcess& step);
  // Waits at most milliseconds, taking a signal that comes meanwhile.
  void Pause(long milliseconds);
  void TakeSignal(int signal);
  // The usual end: the population saved, "Replay ended after N cycles.".
  int End(std::ostream& out, std::ostream& err);
  int StopOnSignal(std::ostream& out, std::ostream& err);
  // Builds the tree for replaying and tells what it cannot watch; false
  // (told on err) when the tree cannot replay.
  bool Prepare(std::ostream& err);
  // Runs the monitors of one cycle; empty, or why the replay cannot go on.
  std::string RunMonitors(uint64_t cycle);
  int Stop(uint64_t cycle, const std::string& reason, std::ostream& out, std::ostream& err);
  void SavePopulation();
  void ReportProgress(std::ostream& err);
  // Where the time went, at the end.
  void ReportSummary(std::ostream& err) const;

  const ReplaySettings& settings_;
  AgentTree& tree_;
  EventSink events_;
  std::vector<std::string> monitors_;
  std::vector<bool> failed_;
  ReplayStats stats_;
  std::chrono::steady_clock::time_point lastProgress_;
  uint64_t cyclesAtLastProgress_ = 0;
  // The stop signal taken; 0 before one.
  std::atomic<int> stopSignal_{0};
};

}  // namespace kw::agent
