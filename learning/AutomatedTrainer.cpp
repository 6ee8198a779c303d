/*
 * Runs training as a repeating job. The constructors set it to run forever, ScheduleNextRun sets
 * the delay before each run, and each DoJob calls Train. Train loads the training set and runs the
 * base trainer, writing progress lines to the activity log. Lock timeouts are absorbed at either
 * level, so the next scheduled run tries again.
 */
#include "learning/AutomatedTrainer.h"

#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"
#include "host/ActivityLog.h"

namespace kw {

AutomatedTrainer::AutomatedTrainer() { SetRunForever(true); }

AutomatedTrainer::AutomatedTrainer(const String& trainingFile, const String& logFile) {
  SetRunForever(true);
  SetTrainingFile(trainingFile);
  SetLogFile(logFile);
}

AutomatedTrainer::AutomatedTrainer(const AutomatedTrainer& other) : Job(other), Trainer(other) {}

AutomatedTrainer::~AutomatedTrainer() {
  // DoJob uses the trainer's members: stop the worker while they exist.
  Shutdown();
}

void AutomatedTrainer::ScheduleNextRun() {
  // A run count of 0 means no run has happened yet, so lifetime 0 starts the first run at once;
  // every later wait is 1800 s.
  SetLifetime(static_cast<int>(GetRunCount()) == 0 ? 0 : kPeriodSeconds);
}

void AutomatedTrainer::DoJob() {
  static constexpr const char* kMessage = "An error has occurred during a AutomatedTrainer::DoJob() call.";
  try {
    Train();
  } catch (const Exception& e) {
    if (HoldsThreadTimeout(e)) return;  // the next run tries again
    Exception failure{String(kMessage)};
    failure += e;
    throw failure;
  } catch (...) {
    throw Exception(String(kMessage));
  }
}

void AutomatedTrainer::Train() {
  static constexpr const char* kMessage = "Error during AutomatedTrainer::Train. ";
  ActivityLog log;
  // This is set on every run, so a value changed between runs is put back to 15.
  SetMaxIterations(kMaxIterations);
  log.WriteLine(String("AutomatedTrainer loading training set."));
  LoadTrainingSet();
  log.WriteLine(String("AutomatedTrainer training."));
  try {
    Trainer::Train();
  } catch (const Exception& e) {
    if (!HoldsThreadTimeout(e)) {
      Exception failure{String(kMessage)};
      failure += e;
      throw failure;
    }
    TextBuilder text;
    text.Add("Training postponed. Reason follows: ").Add(e.StackTrace(String(",")));
    log.WriteLine(text.ToString());
  } catch (...) {
    throw Exception(String(kMessage));
  }
  log.WriteLine(String("AutomatedTrainer done."));
}

}  // namespace kw
