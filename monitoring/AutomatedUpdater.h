#pragma once

// A job that checks the update service every two hours and downloads the
// update package ("Lanthor Update.exe" in the module directory) when a newer
// version exists, writing its progress to the event log.
//
//   AutomatedUpdater updater;
//   updater.Start();
//
// A downloaded package is never run, installed, unpacked or made
// executable: the event log names the file, its size and its SHA-256, for an
// operator to compare with a published value before installing it by hand.
// A failed cycle is written to the event log and the schedule goes on.

#include <cstdint>

#include "concurrency/Job.h"
#include "foundation/NewString.h"
#include "monitoring/DownloadManager.h"

namespace kw {

class AutomatedUpdater : public Job {
 public:
  static constexpr int64_t kPeriodSeconds = 7200;

  // Runs forever.
  AutomatedUpdater();
  AutomatedUpdater(const AutomatedUpdater& other);
  ~AutomatedUpdater() override;

  void ScheduleNextRun() override;
  // One check (see the header comment). A failure is written to the event
  // log as "An error has occurred during a AutomatedUpdater::DoJob() call."
  // with its stack trace, and the job goes on.
  void DoJob() override;
  // Download(update file name, true), and the event-log line of a download.
  // Failure: Exception "Error during AutomatedUpdater::Update(). " with the
  // cause.
  void Update();

  const NewString& GetUpdateFileName() const { return updateFileName_; }
  void SetUpdateFileName(const NewString& name) { updateFileName_ = name; }
  DownloadManager& GetDownloadManager() { return manager_; }

 private:
  void LogDownload();

  NewString updateFileName_{"Lanthor Update.exe"};
  DownloadManager manager_;
};

}  // namespace kw
