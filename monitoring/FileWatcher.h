#pragma once

// A folder watcher for one file: it watches the file's directory and calls
// its listener back only when the file's time stamp (last change) differs
// from the one seen before. A file that appears or disappears counts as
// changed.
//
//   FileWatcher watcher;
//   watcher.SetLocation(URL("/etc/lanthor/rules.kwl"));
//   watcher.WatchLastWrite();
//   watcher.Subscribe(&monitor);
//   watcher.Start();

#include <cstdint>

#include "host/FileInfo.h"
#include "monitoring/FolderWatcher.h"

namespace kw {

class FileWatcher : public FolderWatcher {
 public:
  FileWatcher() = default;
  FileWatcher(const FileWatcher& other) = default;
  // Stops the worker first: it calls ShouldNotify, which uses this class's
  // members.
  ~FileWatcher() override { Shutdown(); }
  FileWatcher* Clone() const override { return new FileWatcher(*this); }

  // Remembers the time stamp, reads the file's information again and tells
  // whether the time stamp changed.
  bool ShouldNotify() override;
  // Also reads the information of the new file.
  void SetLocation(const URL& location) override;

 private:
  void ReadInformation();

  FileInfo information_;
  bool present_ = false;
};

}  // namespace kw
