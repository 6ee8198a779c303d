#pragma once

// The base of every watching unit: a job that, each cycle, asks an
// information provider for the items it watches (process names, folder
// entries, ...), compares them with the previous cycle's, and reports what
// appeared (strength 0.99) and what disappeared (-0.99) as messages to the
// system monitor at the root of the tree, which logs them. The first cycle
// is the baseline, framed by "** Start baseline **" and "** End baseline **"
// messages; from the second on, each cycle also sends one message joining
// the added and removed items to the upstream monitor.
//
//   Monitor processes("Running Processes", "Environment", "Processes",
//                     "Aggregation", parameters);
//   system.Add(&processes);           // the system monitor keeps a copy
//   system.Start();                   // starts the copy's cycles
//
// Messages travel leaf -> root -> recipient: DeliverMessage hands a message
// addressed to this monitor to HandleMessage and any other to RouteMessage,
// by default to the system monitor, which finds the recipient by name.
//
// A monitor with a folder watcher (SetFolderWatcher) runs a single scheduled
// cycle (its baseline); the cycle that completes the baseline starts the
// watcher, which runs a cycle at once for every change (OnChange).
//
// Threads: the monitor's own worker and its watcher's worker run cycles, and
// any thread may deliver messages. The cycles of one monitor run one at a
// time: a second waits for the first, as long as a lock wait of the item list
// (1000 ms), and then ends with the ThreadTimeoutException path of DoJob. The
// item list is guarded by a readers/writer lock with bounded waits.
// Subclasses whose cycle uses members of their own call StopCycles in their
// destructors.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "concurrency/ConcurrencyManager.h"
#include "concurrency/Job.h"
#include "foundation/List.h"
#include "foundation/NewString.h"
#include "monitoring/ChangeListener.h"
#include "monitoring/Message.h"
#include "serialization/ObjectList.h"
#include "serialization/Serializable.h"

namespace kw {

class FolderWatcher;
class SystemMonitor;

// What the cycles of a monitor have come to, for status displays.
struct MonitorCycleRecord {
  enum State { BASELINING, BASELINED, FAILED, STOPPED };

  State state = BASELINING;
  // Cycles ended, whether they succeeded or failed.
  uint64_t cycles = 0;
  // When the last cycle ended, in seconds since 1970; 0 before the first.
  int64_t lastCycleEnd = 0;
  // The message of what failed the last cycle (state FAILED).
  String failure;
  // The items of the last cycle, and of the last completed baseline.
  unsigned itemsNow = 0;
  unsigned itemsInLastBaseline = 0;
  // The first item of the last cycle: the value of a single-item monitor.
  String firstItem;
};

class Monitor : public Job, public Serializable, public ChangeListener {
 public:
  // No name, no provider, no system monitor, no watcher; cycles without end.
  Monitor();
  Monitor(const NewString& name, const NewString& factoryItem, const NewString& method,
          const NewString& upstreamMonitor, const NewString& parameters);
  // Copies as the assignment does; the copy's watcher is a copy of its own.
  Monitor(const Monitor& other);
  // Copies the name, the job's settings, baselined, the provider settings,
  // the item list (read and written under the locks), the system monitor,
  // and a copy of the watcher.
  Monitor& operator=(const Monitor& other);
  // StopCycles.
  ~Monitor() override;
  Monitor* Clone() const override { return new Monitor(*this); }

  // The root of the tree (not owned).
  void SetSystemMonitor(SystemMonitor* systemMonitor) { systemMonitor_ = systemMonitor; }
  const SystemMonitor* GetSystemMonitor() const { return systemMonitor_; }
  void SetUpstreamMonitorName(const NewString& name) { upstream_ = name; }
  // Fails with NotInitializedException "Upstream monitor not initialized for
  // monitor '<name>'." when empty.
  NewString GetUpstreamMonitorName() const;

  // A copy of the item list, taken under the read lock; SetItems replaces it
  // and AddItems appends to it under the write lock. A lock wait that runs
  // out throws ThreadTimeoutException.
  List<NewString> GetItems() const;
  void SetItems(const List<NewString>& items);
  void AddItems(const List<NewString>& items);

  // Drops the current watcher, then (unless watcher is null) keeps a copy of
  // watcher that calls this monitor back, and lets the job run one scheduled
  // cycle only.
  void SetFolderWatcher(const FolderWatcher* watcher);
  // Stops and destroys the watcher copy.
  void ReleaseWatcher();
  const FolderWatcher* GetFolderWatcher() const { return watcher_.get(); }

  // The entry of every message arriving at or leaving this monitor: one
  // addressed to this monitor's name goes to HandleMessage, any other to
  // RouteMessage. Handlers may change message. Without "To" it fails with
  // ItemNotFoundException carrying NotInitializedException "Message
  // undeliverable in Monitor '<name>' Recipient not specified.".
  void DeliverMessage(Message& message);
  // Appends the message's "Body" as one item to the item list.
  virtual void HandleMessage(Message& message);
  // Hands message to the system monitor. Without one: NotInitializedException
  // "Message undeliverable in Monitor '<name>'. Upstream message handler not
  // specified.'".
  virtual void RouteMessage(Message& message);

  // 3 to 21 seconds: 3 + 18 r / 32767 for a random step r.
  void ScheduleNextRun() override;
  // One comparison cycle (the baseline when not baselined). A lock wait that
  // runs out is written to the event log ("An error has occurred during a
  // Monitor::DoJob() call. Monitor is: '<name>.'" + the stack trace +
  // ". Continuing...") and the cycle ends normally; any other failure is
  // rethrown as Exception with that text and the failure as cause.
  void DoJob() override;
  // Starts the job, and the watcher when the monitor is baselined.
  void Start() override;
  // Stops the watcher, then the job (waiting for a running cycle to end).
  void Stop() override;
  // A cycle at once, on the watcher's thread. A failure returns the monitor
  // to not baselined with an empty item list and is written to the event
  // log; nothing reaches the watcher.
  void OnChange() override;

  bool IsBaselined() const { return baselined_.load(); }
  MonitorCycleRecord GetCycleRecord() const;

  // Monitors are not stored: NotImplementedException "Cannot Serialize
  // Monitors." and "Cannot Deserialize Monitors.".
  using Serializable::Deserialize;
  using Serializable::Serialize;
  SerializedObject Serialize(const SerializationParser* parser) const override;
  void Deserialize(const SerializationParser* parser, const SerializedObject& text) override;

 protected:
  // Fails with NotInitializedException "Monitor name not initialized." when
  // the name is empty.
  NewString GetName() const;
  // The system monitor's name; without one, NotInitializedException "System
  // monitor not initialized for monitor '<name>'.".
  NewString GetSystemMonitorName() const;
  // The items joined with " * "; empty for no items.
  static NewString JoinItems(const List<NewString>& items);
  static NewString JoinItems(const NewString& item) { return item; }
  // A message from this monitor to recipient: "From" and "MonitorsToTest" =
  // this monitor's name, "To", "ResidualStrength" = strength, "Body"; then
  // DecorateMessage.
  Message ConstructMessage(const NewString& strength, const NewString& body,
                           const NewString& recipient);
  // The same with the strength text made from a list of Vectors: each
  // vector's text, joined by ",".
  Message ConstructMessage(const ObjectList& strengths, const NewString& body,
                           const NewString& recipient);
  // Sends an "(INFO)" message with "Description" = text to the system
  // monitor, which writes it to the event log.
  void LogToEventLog(const NewString& text);
  // The provider's current items: empty without a factory item; otherwise
  // the provider registered under the factory item is asked for the method,
  // with the parameters text read as one attribute.
  virtual List<NewString> MakeItemList();
  // Called last by ConstructMessage; does nothing here.
  virtual void DecorateMessage(Message& message);

  // This monitor's turn to run a cycle, given back when it goes away.
  class CycleTurn {
   public:
    explicit CycleTurn(Monitor& monitor) : monitor_(&monitor) {}
    CycleTurn(CycleTurn&& other) noexcept : monitor_(other.monitor_) { other.monitor_ = nullptr; }
    CycleTurn(const CycleTurn&) = delete;
    CycleTurn& operator=(const CycleTurn&) = delete;
    ~CycleTurn();

   private:
    Monitor* monitor_;
  };
  // Waits (as long as an item-list write) until no other cycle of this
  // monitor runs; ThreadTimeoutException when the wait runs out.
  CycleTurn WaitForCycle();
  // Stops the watcher and the job without failing: for destructors.
  void StopCycles() noexcept;
  // Counts a cycle of a subclass that runs its own DoJob (failure: what
  // failed it, else null). Such a monitor builds no baseline, so a sound
  // cycle leaves it baselined.
  void RecordOwnCycleEnd(const Exception* failure);

  const NewString& GetFactoryItem() const { return factoryItem_; }
  const NewString& GetMethod() const { return method_; }
  const NewString& GetParameters() const { return parameters_; }

 private:
  void CopyFrom(const Monitor& other);
  void ReportChanges();
  void RunCycle(const NewString& name);
  void ResetBaseline();
  // Starts the watcher unless it runs or the monitor has been stopped.
  void StartWatcher(const NewString& name);
  void ForbidWatcher();
  void RecordCycleEnd(const Exception* failure);
  void RecordCycle(const Exception* failure, bool baselined);
  // Sends message, reporting delivery failures to the caller.
  void Send(Message message) { DeliverMessage(message); }

  mutable ConcurrencyManager itemsLock_;
  List<NewString> items_;
  SystemMonitor* systemMonitor_ = nullptr;
  std::unique_ptr<FolderWatcher> watcher_;
  std::mutex watcherLock_;  // orders watcher starts against stops
  bool watcherAllowed_ = true;
  std::atomic<bool> baselined_{false};
  NewString factoryItem_;
  NewString method_;
  NewString upstream_;
  NewString parameters_;
  std::mutex cycleLock_;
  std::condition_variable cycleFree_;
  bool cycleBusy_ = false;
  mutable std::mutex recordLock_;
  MonitorCycleRecord record_;
};

}  // namespace kw
