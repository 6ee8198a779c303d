/*
 * Checks AutomatedTrainer's run, failure handling and schedule. The fixture writes ten training
 * lines as Scenarios.kwl in a temporary directory. The trainer is pointed at that name and writes
 * its output and KestrelwardEventLog.kwl into the same directory. FailingTrainable reproduces
 * every input and throws a stored exception from Test when one is set. IdleTrainer skips training
 * so only the scheduling is observed.
 */
#include "learning/AutomatedTrainer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "foundation/Exception.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// Reproduces everything perfectly unless told to fail.
class FailingTrainable : public Trainable {
 public:
  Vector Activate(const Vector& input) override { return input; }
  void Train(const Vector&, const Vector&) override {}
  double Test(const Vector&, const Vector&, bool) override {
    // The stored exception is thrown as a copy, and the stub keeps it for later calls.
    if (failure) throw *failure;
    return 0.0;
  }
  std::unique_ptr<Exception> failure;
};

// Builds count CRLF-ended lines, each an index followed by 65 ",0" fields. With count 2 that gives
// "0,0,…,0\r\n1,0,…,0\r\n".
std::string TrainingText(unsigned count) {
  std::string text;
  for (unsigned i = 0; i < count; ++i) {
    text += std::to_string(i);
    for (int f = 1; f < 66; ++f) text += ",0";
    text += "\r\n";
  }
  return text;
}

class AutomatedTrainerTest : public ::testing::Test {
 protected:
  AutomatedTrainerTest() : home_(true) { home_.Write("Scenarios.kwl", TrainingText(10)); }
  std::string EventLog() const { return home_.Read("KestrelwardEventLog.kwl"); }
  TemporaryDirectory home_;
};

TEST_F(AutomatedTrainerTest, RunLogsItsStepsAndSetsFifteenIterations) {
  AutomatedTrainer trainer(String("Scenarios"), String("TrainerOutput"));
  FailingTrainable trainable;
  trainer.SetTrainable(&trainable);
  trainer.Train();
  // A completed Train leaves the iteration limit at 15.
  EXPECT_EQ(trainer.GetMaxIterations(), 15.0);
  const std::string log = EventLog();
  const size_t loading = log.find(",AutomatedTrainer loading training set.\r\n");
  const size_t training = log.find(",AutomatedTrainer training.\r\n");
  const size_t done = log.find(",AutomatedTrainer done.\r\n");
  ASSERT_NE(done, std::string::npos) << log;
  // The three log entries must appear in this order.
  EXPECT_LT(loading, training);
  EXPECT_LT(training, done);
  // The stub's Test returns 0, so the output reports that no training was needed.
  EXPECT_NE(home_.Read("TrainerOutput.kwl").find("Training not needed. Exiting."), std::string::npos);
}

TEST_F(AutomatedTrainerTest, WrappedTimeoutPostponesTheRun) {
  AutomatedTrainer trainer(String("Scenarios"), String("TrainerOutput"));
  FailingTrainable trainable;
  Exception wrapped(String("Exception ocurred during a call to Population::Test()."));
  // Appending the timeout to the outer exception makes the timeout its cause, which the log then
  // shows after it.
  wrapped += ThreadTimeoutException(String("A threading resource is not available for writing."));
  trainable.failure = std::make_unique<Exception>(wrapped);
  trainer.SetTrainable(&trainable);
  // A timeout anywhere in the cause chain postpones the run instead of propagating, and a second
  // DoJob does the same.
  EXPECT_NO_THROW(trainer.DoJob());
  EXPECT_NO_THROW(trainer.DoJob());
  const std::string log = EventLog();
  // The log shows the chain joined by commas, each entry as "Type  -  message".
  EXPECT_NE(log.find(",Training postponed. Reason follows: Exception  -  Exception ocurred during a call to "
                     "Population::Test().,ThreadTimeoutException  -  A threading resource"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(",AutomatedTrainer done."), std::string::npos);
  // Postponed runs count no iterations.
  EXPECT_EQ(trainer.GetIterationCounter(), 0.0);
}

TEST_F(AutomatedTrainerTest, OtherFailuresAreWrapped) {
  AutomatedTrainer trainer(String("Scenarios"), String("TrainerOutput"));
  try {
    // With no trainable set the failure surfaces wrapped twice: DoJob wraps Train's error, which
    // wraps the original one.
    trainer.DoJob();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(StdText(e.GetMessage()), "An error has occurred during a AutomatedTrainer::DoJob() call.");
    ASSERT_NE(e.GetCause(), nullptr);
    EXPECT_EQ(StdText(e.GetCause()->GetMessage()), "Error during AutomatedTrainer::Train. ");
    ASSERT_NE(e.GetCause()->GetCause(), nullptr);
    EXPECT_EQ(StdText(e.GetCause()->GetCause()->GetMessage()), "Trainable not set. Cannot train.");
  }
}

// Runs nothing: only the schedule is watched.
class IdleTrainer : public AutomatedTrainer {
 public:
  void Train() override {}
};

TEST_F(AutomatedTrainerTest, FirstRunAtOnceThenEveryHalfHour) {
  IdleTrainer trainer;
  // The first schedule sets lifetime 0, so the run starts at once.
  trainer.ScheduleNextRun();
  EXPECT_EQ(trainer.GetLifetime(), 0);
  trainer.Start();  // lifetime 0: no stagger
  // Polls every 10 ms, at most 3000 times, which is about 30 seconds, until the first run is
  // counted.
  for (int wait = 0; wait < 3000 && static_cast<int>(trainer.GetRunCount()) == 0; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(static_cast<int>(trainer.GetRunCount()), 1);
  trainer.Stop();
  trainer.ScheduleNextRun();
  // After a run, the next one is scheduled 1800 seconds later.
  EXPECT_EQ(trainer.GetLifetime(), 1800);
  // The trainer may only count as finished if its number of runs is unbounded (-1).
  EXPECT_FALSE(trainer.IsFinished() && static_cast<int>(trainer.GetMaxRuns()) != -1);
}

}  // namespace
}  // namespace kw
