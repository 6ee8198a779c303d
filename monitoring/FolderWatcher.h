#pragma once

// A job that waits for changes in a directory and calls back its listener
// (the monitor that owns it) for each one, so the monitor reacts at once
// instead of at its next cycle.
//
//   FolderWatcher watcher;
//   watcher.SetLocation(URL("/var/spool/in/"));   // the directory part counts
//   watcher.WatchLastWrite();                     // besides names (default)
//   watcher.Subscribe(&monitor);
//   watcher.Start();                              // cycles until stopped
//   ...
//   watcher.Stop();                               // ends the wait at once
//
// Each cycle sets the watch up (the first time), waits without time limit
// for a change through its worker's WaitForEvent (a stop request or
// processEnding ends the wait with a ThreadException), calls the listener's
// OnChange when ShouldNotify agrees, and re-arms the watch. A failing cycle
// throws "Error during FolderWatcher::DoJob(). Details, if available, will
// follow. " with the failure as its cause, which ends the worker (and is
// written to the event log).
//
// The watch is inotify (see platform/ChangeNotification.h); a subtree watch
// covers every directory below, also ones made later.
//
// The setters are for the controlling thread while the watcher is not
// running. The listener is read through a synchronized value, so Subscribe
// and Unsubscribe may also be called while the worker runs.

#include <cstdint>
#include <memory>
#include <vector>

#include "concurrency/Event.h"
#include "concurrency/Job.h"
#include "concurrency/SynchronizedValue.h"
#include "foundation/String.h"
#include "monitoring/ChangeListener.h"
#include "net/URL.h"

namespace kw {

namespace platform {
class ChangeNotification;
}

class FolderWatcher : public Job {
 public:
  // File- and directory-name changes, no subtree, no listener, cycling
  // without end with a period of 0 seconds.
  FolderWatcher();
  // Copies the settings and the listener; the copy sets up its own watch.
  FolderWatcher(const FolderWatcher& other);
  FolderWatcher& operator=(const FolderWatcher&) = delete;
  ~FolderWatcher() override;
  virtual FolderWatcher* Clone() const { return new FolderWatcher(*this); }

  // Whether a change should reach the listener; always here.
  virtual bool ShouldNotify() { return true; }
  // The watched location; its directory part is watched. A watch already set
  // up is dropped, so the next cycle watches the new directory.
  virtual void SetLocation(const URL& location);
  const URL& GetLocation() const { return location_; }
  // One more watched location in the same watch (its directory part). A
  // directory that cannot be watched when the watch is set up is left out:
  // only the main location's failure fails the cycle.
  void AddLocation(const URL& location);
  const std::vector<URL>& GetMoreLocations() const { return moreLocations_; }

  // Each switches one kind of change on: file name 0x1, directory name 0x2,
  // attributes 0x4, size 0x8, last write 0x10, security 0x100 (the bits of
  // platform/ChangeNotification.h).
  void WatchFileName();
  void WatchDirectoryName();
  void WatchAttributes();
  void WatchSize();
  void WatchLastWrite();
  void WatchSecurity();
  uint32_t GetNotifyFilter() const { return filter_; }
  void SetWatchSubtree(bool subtree) { watchSubtree_ = subtree; }
  bool GetWatchSubtree() const { return watchSubtree_; }

  // The listener called back (not owned); Unsubscribe withdraws it.
  void Subscribe(ChangeListener* listener) { listener_.Set(listener); }
  void Unsubscribe() { listener_.Set(nullptr); }
  ChangeListener* GetListener() const { return listener_.Get(); }

  void DoJob() override;

 protected:
  // Sets the watch up unless it is. Fails with NotInitializedException
  // "Invalid handle returned by a call to FindFirstChangeNotification in
  // FolderWatcher::InitializeWatch() for directory '" + directory + "'.
  // Windows returns error number: " + errno.
  void InitializeWatch();
  void DeInitializeWatch();
  // The directory part of the location.
  String WatchedDirectory() const;
  // part (a path or directory of the location) as a file-system path: the
  // parts of a "FILE:///..." location lack their leading "/".
  String FileSystemPath(const String& part) const;

 private:
  void WaitForChange();

  SynchronizedValue<ChangeListener*> listener_;
  std::shared_ptr<platform::ChangeNotification> notification_;
  Event notificationEvent_;  // holds notification_ for the waits
  bool initialized_ = false;
  bool watchSubtree_ = false;
  uint32_t filter_ = 0;
  URL location_;
  std::vector<URL> moreLocations_;
};

}  // namespace kw
