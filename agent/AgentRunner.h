#pragma once

// The agent's run loop once the command line, the configuration and the home
// are settled and the home is locked: preflight, start, a status job, wait
// for a signal or the duration, stop, save, last status.
//
//   AgentRunner runner(settings, std::move(tree), events, &platform::EndProcess);
//   SignalWaiter waiter(signals, [&](int s) { runner.OnSignal(s); });
//   return runner.Run();

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "agent/AgentConfiguration.h"
#include "agent/AgentStatus.h"
#include "agent/AgentTree.h"

namespace kw::agent {

struct RunSettings {
  AgentConfiguration configuration;
  // The configuration file, or empty for the built-in defaults.
  std::string configurationFile;
  std::string home;
  // Seconds to run; 0: until a signal.
  long duration = 0;
  // The root the host's files are read under (already set).
  std::string hostRoot = "/";
};

class AgentRunner {
 public:
  // endProcess ends the process at once with a status (never returns).
  AgentRunner(RunSettings settings, std::unique_ptr<AgentTree> tree, EventSink events,
              std::function<void(int)> endProcess);
  AgentRunner(const AgentRunner&) = delete;
  AgentRunner& operator=(const AgentRunner&) = delete;
  ~AgentRunner();

  // Runs until a stop signal or the duration; returns the exit code.
  int Run();
  // One cycle of every monitor; its lines go to out. Returns the exit code.
  int RunOnce(std::string* out);

  // A signal arrived (called on the signal thread). SIGTERM, SIGINT: stop;
  // a second one during the stop ends the process with 128 + N. SIGHUP:
  // "Logs reopened.".
  void OnSignal(int signal);

 private:
  void Log(const std::string& text);
  void LogStart();
  void RunPreflight();
  // Waits for a stop request or the duration; returns the stop's reason.
  std::string WaitForStop();
  void StartStatusJob();
  void StopStatusJob();
  void WriteStatus(bool stopped);
  void SavePopulation();

  RunSettings settings_;
  std::unique_ptr<AgentTree> tree_;
  EventSink events_;
  std::function<void(int)> endProcess_;
  int64_t startTime_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::string stopReason_;      // set by a stop request
  int reopenRequests_ = 0;
  bool stopping_ = false;
  bool statusJobEnding_ = false;
  std::thread statusJob_;

  std::mutex statusMutex_;  // one status write at a time
  ResidualHistory residuals_;
  uint64_t residualCycles_ = 0;
};

// Seconds since 1970 now.
int64_t CurrentUnixTime();

}  // namespace kw::agent
