#pragma once

// The root of the monitor tree, named "System". It keeps copies of the
// monitors added to it, starts and stops them, routes every message between
// them by the recipient's name, and performs what messages ask for:
//
//   observation (a strength)   one row of the monitoring log
//                              "KestrelwardMonitoring.kwl" (none for an empty
//                              "Body"): From|OriginalStrength|ResidualStrength|
//                              Body|Description|InputOutputVector
//   "(INFO)"                   one event-log line "Monitor <From> reports:
//                              <Description>"
//   "\x01" (code 1)            a row and an alert mail (KestrelwardSMTPConfig)
//   "(REACT)"                  the reaction: a file reported by "Windows
//                              Folder" is quarantined; the outcome is set on
//                              the caller's message ("SuccessOrFailure")
//
//   SystemMonitor system;
//   system.Add(&folderMonitor);     // before Start: copies are kept
//   system.Start();                 // the sub-monitors, then its own job
//   ...
//   system.Stop();                  // sub-monitors, then itself
//
// Its own cycle starts sub-monitors that have stopped on a failure, and once
// the restart period (one day) has passed since it was made, it announces
// "Signalling scheduled re-start", stops the tree (each cycle runs to its
// end, watchers stop, monitors holding state save in their Stop), puts every
// log row on disk, calls the restart hook, and ends the process with status
// 255 for its service manager to start it again.
//
// Threads: messages arrive on the workers of every monitor and watcher and
// are routed on the sending thread. The sub-monitors are changed only by Add,
// which is refused while the system monitor runs; the log rows of all
// threads go through one writer per file (see ActivityLog).

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "host/ActivityLog.h"
#include "host/Quarantine.h"
#include "monitoring/Monitor.h"
#include "net/DataSourceHandler.h"
#include "serialization/AttributeList.h"
#include "serialization/KeyedObjectList.h"

namespace kw {

class SystemMonitor : public Monitor {
 public:
  static constexpr int64_t kDefaultRestartPeriod = 86400;

  // Named "System"; reads the SMTP configuration (a failure leaves no data
  // record stream), sets up the log streams (nothing is created or emptied)
  // and writes the "Begin Session Refresh." row.
  SystemMonitor();
  // Copies the sub-monitors, which then belong to the copy, and the streams.
  SystemMonitor(const SystemMonitor& other);
  SystemMonitor& operator=(const SystemMonitor& other);
  // Stops its own job and every sub-monitor before anything is destroyed.
  ~SystemMonitor() override;
  SystemMonitor* Clone() const override { return new SystemMonitor(*this); }

  // Keeps a copy of monitor under its name (replacing one of that name) and
  // makes this its system monitor. A monitor without a name fails with
  // NotInitializedException "An error has ocurred during a call to
  // SystemMonitor::Add(). A caller has attempted to add a monitor with no
  // name."; while the system monitor runs, Add fails with
  // InvalidStateException naming the monitor.
  void Add(const Monitor* monitor);

  // Starts the sub-monitors that are neither running nor finished, then its
  // own job. Fails with Exception "Error occurred while starting monitor
  // '<name>' during a call to SystemMonitor::Start()." and the cause.
  void Start() override;
  // Stops every sub-monitor, then its own job, writing each step to the
  // event log; failures are logged and the stop goes on. A tree not started
  // since its last stop (or never) is left at once, so that the stops of
  // destruction tell nothing again.
  void Stop() override;
  void DoJob() override;
  // Delivers message to the sub-monitor named by its "To". An absent "To"
  // or an unknown name fails with ItemNotFoundException "Error during a call
  // to SystemMonitor::RouteMessage().Message undeliverable." and the cause.
  void RouteMessage(Message& message) override;
  // Performs what the message's kind asks for (see the header comment).
  void HandleMessage(Message& message) override;

  // The names of the sub-monitors, in the order they are kept.
  List<NewString> GetMonitorNames() const;
  // The sub-monitor of that name, for reading; null when there is none.
  const Monitor* FindMonitor(const String& name) const;

  // Seconds from construction to the scheduled restart (default one day).
  void SetRestartPeriod(int64_t seconds) { restartPeriod_ = seconds; }
  int64_t GetRestartPeriod() const { return restartPeriod_; }
  // Called by the scheduled restart after the tree has stopped and before
  // the process ends (to save what the host keeps).
  void SetRestartHook(std::function<void()> hook) { restartHook_ = std::move(hook); }

 protected:
  // Whether the alert message (code 1), already logged, is also mailed;
  // always here. It may change the mail's "Body".
  virtual bool ShouldSendEmail(Message& /*message*/) { return true; }

 private:
  void SendRefreshMarker();
  void StartSubMonitors();
  void PerformMessageAction(Message& message);
  void LogData(Message& message);
  void WriteEventLog(Message& message);
  void SendEmail(Message& message);
  void HandleReaction(Message& message);
  AttributeList LoadSMTPConfig();
  void Restart();
  void HandleReactionRequest(Message& message);
  // Makes this the system monitor of every sub-monitor.
  void AdoptSubMonitors();
  Monitor& SubMonitor(int index) const;
  void LogFailure(const char* text, const Exception* failure);

  KeyedObjectList subMonitors_;
  // Starting and stopping sub-monitors one at a time: the own cycle restarts
  // stopped ones, which must not happen once Stop has begun.
  std::mutex subMonitorGuard_;
  std::atomic<bool> stopping_{false};
  // Start has run and no Stop since: the tree has a stop to tell.
  std::atomic<bool> started_{false};
  DataSourceHandler dataRecord_;
  ActivityLog monitoringLog_;
  DataSourceHandler activations_;
  Quarantine quarantine_;
  int64_t restartPeriod_ = kDefaultRestartPeriod;
  std::function<void()> restartHook_;
};

}  // namespace kw
