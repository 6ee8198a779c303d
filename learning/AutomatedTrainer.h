#pragma once

// A trainer that is also a job: on its own thread it loads its training
// file and runs a training run at once, then every 30 minutes, writing its
// progress to the event log.
//
//   AutomatedTrainer trainer(String("KestrelwardActivationsN2"), String("TrainerOutput"));
//   trainer.SetTrainable(&population);
//   trainer.Start();
//
// A lock timeout during a run postpones the work to the next run.

#include "concurrency/Job.h"
#include "learning/Trainer.h"

namespace kw {

class AutomatedTrainer : public Job, public Trainer {
 public:
  static constexpr int64_t kPeriodSeconds = 1800;

  // The Trainer defaults; runs forever.
  AutomatedTrainer();
  // SetTrainingFile(trainingFile), SetLogFile(logFile); runs forever.
  AutomatedTrainer(const String& trainingFile, const String& logFile);
  // Copies the trainer settings (and the job settings).
  AutomatedTrainer(const AutomatedTrainer& other);
  ~AutomatedTrainer() override;

  // The first run at once, every later one 1800 s after the previous.
  void ScheduleNextRun() override;
  // Train; a lock timeout (also as a cause) only ends the run. Other
  // failures: Exception "An error has occurred during a
  // AutomatedTrainer::DoJob() call." with the failure as cause.
  void DoJob() override;
  // MaxIterations 15, LoadTrainingSet, then the trainer's run, with the
  // event-log lines; a timeout is logged as "Training postponed. Reason
  // follows: " and the run goes on to its end. Other failures of the run:
  // Exception "Error during AutomatedTrainer::Train. " with the failure as
  // cause. A failure of the loading passes unchanged.
  void Train() override;

  static constexpr double kMaxIterations = 15.0;
};

}  // namespace kw
