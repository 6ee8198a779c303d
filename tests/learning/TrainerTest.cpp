/*
 * Tests for Trainer, run against a RecordingTrainable and against files written into the fixture's
 * temporary directory, which is where the trainer's default training and configuration files
 * resolve. TrainerOver writes the default training file before creating the Trainer and hands it
 * the recording trainable. The tests then call Train, Test or NeedsTraining and inspect what the
 * trainable received, how often it aged, the trace or log text and the messages thrown. Each
 * scenario line holds 66 comma-separated fields and ends in "\r\n". Field 0 carries the scenario
 * index, so the recording trainable can tell which scenario a call came from.
 */
#include "learning/Trainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Exception.h"
#include "net/OutputStream.h"
#include "serialization/AttributeList.h"
#include "tests/testing/MemorySource.h"
#include "tests/testing/TemporaryDirectory.h"
#include "tests/testing/TextTesting.h"

namespace kw {
namespace {

using namespace kw::test;

// A trainable that records what it is asked; scenario i carries i in its
// first input value. Test answers error(index).
class RecordingTrainable : public Trainable {
 public:
  // Echoes the input unchanged; these tests check only training and test calls.
  Vector Activate(const Vector& input) override { return input; }
  // When failTraining is set, the throw happens before anything is recorded, so failed calls leave
  // trained and targets untouched.
  void Train(const Vector& input, const Vector& target) override {
    if (failTraining) throw IOException(String("training broke"));
    trained.push_back(input);
    targets.push_back(target);
  }
  double Test(const Vector& input, const Vector&, bool) override {
    // The error depends only on the truncated first input value, that is, on the scenario index.
    return error(static_cast<unsigned>(input.At(0)));
  }
  void Age() override { ++ages; }

  // The default errors (0.50 to 0.59 for ten scenarios) lie far above the 0.03 default tolerance,
  // so a run goes through every iteration.
  std::function<double(unsigned)> error = [](unsigned index) { return 0.5 + index * 0.01; };
  std::vector<Vector> trained;
  std::vector<Vector> targets;
  int ages = 0;
  bool failTraining = false;
};

std::string Repeat(const std::string& piece, unsigned times) {
  std::string text;
  for (unsigned i = 0; i < times; ++i) text += piece;
  return text;
}

// Fields 1 to 32 are 0 and fields 33 onward are 1. Inputs end after field 32, so every target
// element is 1 and every input past the index is 0.
std::string ScenarioLine(unsigned index, unsigned fields = 66) {
  std::string line = std::to_string(index);
  for (unsigned f = 1; f < fields; ++f) line += f < 33 ? ",0" : ",1";
  return line;
}

std::string TrainingText(unsigned count) {
  std::string text;
  for (unsigned i = 0; i < count; ++i) text += ScenarioLine(i) + "\r\n";
  return text;
}

// A configuration object with the given members.
std::string Configuration(const std::vector<std::pair<std::string, std::string>>& values) {
  // Config returns its members exactly as added, so the file holds a "TrainerConfig" object with
  // the string attributes in insertion order.
  class Config : public Serializable {
   public:
    Config* Clone() const override { return new Config(*this); }
    AttributeList GetAllMembers(const SerializationParser*) const override { return members; }
    AttributeList members;
  } config;
  config.SetType("TrainerConfig");
  for (const auto& [key, value] : values) config.members.Add(String(key.c_str()), String(value.c_str()));
  return StdText(config.Serialize().ToString());
}

class TrainerTest : public ::testing::Test {
 protected:
  TrainerTest() : home_(true) {}
  // The file is written before the Trainer is made so that the trainer finds its scenarios. Tests
  // that rewrite the file afterwards call LoadTrainingSet. The trainer keeps a pointer to the
  // fixture's trainable, which outlives it.
  std::unique_ptr<Trainer> TrainerOver(unsigned scenarios) {
    home_.Write("KestrelwardActivationsN2.kwl", TrainingText(scenarios));
    auto trainer = std::make_unique<Trainer>();
    trainer->SetTrainable(&trainable_);
    return trainer;
  }
  TemporaryDirectory home_;
  RecordingTrainable trainable_;
};

TEST_F(TrainerTest, DefaultsAndTheDefaultTrainingFile) {
  Trainer trainer;
  EXPECT_EQ(trainer.GetNoise(), 1.0);
  EXPECT_EQ(trainer.GetMaxIterations(), 3.0);
  EXPECT_EQ(trainer.GetTolerance(), 0.03);
  EXPECT_EQ(trainer.GetTraceStream(), nullptr);
  EXPECT_EQ(trainer.GetTrainable(), nullptr);
  // The default training file is the fixture directory's text followed by the fixed file name.
  EXPECT_EQ(StdText(trainer.GetTrainingFilePath()), StdText(home_.Text()) + "KestrelwardActivationsN2.kwl");
}

TEST_F(TrainerTest, ThreeIterationsEachTestThreeAndTrainTheOtherSeven) {
  auto trainer = TrainerOver(10);
  srand(3);
  // Ten scenarios over the default three iterations: each iteration trains 7, so there are 21
  // Train calls, and the trainable ages 3 times.
  trainer->Train();
  EXPECT_EQ(trainable_.ages, 3);
  ASSERT_EQ(trainable_.trained.size(), 21u);
  for (int iteration = 0; iteration < 3; ++iteration) {
    std::vector<int> seen(10, 0);
    for (int j = 0; j < 7; ++j) {
      // The noise is one amount added to every element.
      const Vector& input = trainable_.trained[iteration * 7 + j];
      // The noise r is added equally to every element and the other inputs are 0, so At(1) is r
      // and At(0) - r is the index. Adding 0.5 rounds it back to a whole number.
      const double r = input.At(1);
      ++seen[static_cast<unsigned>(input.At(0) - r + 0.5)];
      // The targets are passed through without noise.
      EXPECT_EQ(trainable_.targets[iteration * 7 + j].At(0), 1.0);
    }
    int trainedOnce = 0;
    for (int count : seen) {
      EXPECT_LE(count, 1);
      trainedOnce += count;
    }
    // Every count is at most 1 and the counts sum to 7, so the 7 trained scenarios of an iteration
    // are all different.
    EXPECT_EQ(trainedOnce, 7);
  }
  // The iteration counter returns to 0 once a run finishes.
  EXPECT_EQ(trainer->GetIterationCounter(), 0.0);
}

TEST_F(TrainerTest, NoTrainingWhenTheFirstMeasureIsWithinTolerance) {
  auto trainer = TrainerOver(10);
  // A 0.01 error on every scenario gives a measure of 0.01 + 2 * 0, which is within the 0.03
  // tolerance, so the run stops before aging or training.
  trainable_.error = [](unsigned) { return 0.01; };
  auto record = std::make_shared<MemorySource::Record>();
  OutputStream trace;
  trace.SetDataSource(MemorySource(record));
  trainer->SetTraceStream(&trace);
  trainer->Train();
  EXPECT_EQ(trainable_.ages, 0);
  EXPECT_TRUE(trainable_.trained.empty());
  std::string text;
  for (const std::string& put : record->puts) text += put;
  EXPECT_NE(text.find("Training not needed. Exiting.\r\nTraining completed in 0 iterations.\r\n"),
            std::string::npos);
  // Each line and its line end are separate writes.
  EXPECT_NE(std::find(record->puts.begin(), record->puts.end(), "Training not needed. Exiting."),
            record->puts.end());
  EXPECT_NE(std::find(record->puts.begin(), record->puts.end(), "\r\n"), record->puts.end());
  // The trace line reports the measure, then the mean and standard deviation it was built from.
  EXPECT_NE(text.find("Error measurement --> 0.01 Mean: 0.01 StdDev: 0\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nTraining from file: " + StdText(trainer->GetTrainingFilePath())), std::string::npos);
}

TEST_F(TrainerTest, NoiseShrinksWithTheIterations) {
  auto trainer = TrainerOver(10);
  trainer->SetMaxIterations(10);
  // A negative tolerance can never be met, so all 10 iterations run, giving 70 Train calls.
  trainer->SetTolerance(-1);
  srand(11);
  trainer->Train();
  ASSERT_EQ(trainable_.trained.size(), 70u);
  const double amplitude[] = {1, 1, 0.75, 0.75, 0.5, 0.5, 0.25, 0.25, 0, 0};
  for (int iteration = 0; iteration < 10; ++iteration) {
    for (int j = 0; j < 7; ++j) {
      const double r = trainable_.trained[iteration * 7 + j].At(1);
      EXPECT_GE(r, 0.0);
      // The noise stays between 0 and an amplitude that falls by 0.25 every two iterations,
      // reaching 0 in the last two.
      EXPECT_LE(r, amplitude[iteration]) << "iteration " << iteration;
    }
  }
  // The draws of an iteration use its amplitude: replay them.
  double largestEarly = 0;
  for (int j = 0; j < 14; ++j) largestEarly = std::max(largestEarly, trainable_.trained[j].At(1));
  // With seed 11, some draw in the first two iterations exceeds 0.75, which shows that the full
  // amplitude is applied early.
  EXPECT_GT(largestEarly, 0.75);
}

TEST_F(TrainerTest, NoiseFactorRange) {
  Trainer trainer;
  for (double good : {0.0, 1.0, 0.5}) {
    EXPECT_NO_THROW(trainer.SetNoise(good));
    EXPECT_EQ(trainer.GetNoise(), good);
  }
  // Values outside 0 to 1 are refused, and so is NaN.
  for (double bad : {1.5, -0.1, std::nan("")}) {
    try {
      trainer.SetNoise(bad);
      FAIL() << bad;
    } catch (const IncompatibleTypeException& e) {
      EXPECT_EQ(StdText(e.GetMessage()), "Cannot set a noise factor that is outside the 0-1 range.");
    }
  }
}

TEST_F(TrainerTest, ConfigurationIsReadInOrderUntilAKeyIsMissing) {
  home_.Write("KestrelwardTrainerConfig.kwl", Configuration({{"Noise", "2.5"}, {"MaxIterations", "7"}}));
  Trainer trainer;
  EXPECT_EQ(trainer.GetNoise(), 2.5);  // as written
  EXPECT_EQ(trainer.GetMaxIterations(), 7.0);
  // Tolerance is absent from this file, so the default 0.03 stays.
  EXPECT_EQ(trainer.GetTolerance(), 0.03);
  home_.Write("KestrelwardTrainerConfig.kwl",
              Configuration({{"Noise", "0.5"}, {"MaxIterations", "4"}, {"Tolerance", "0.2"}}));
  Trainer full;
  EXPECT_EQ(full.GetTolerance(), 0.2);
  home_.Write("KestrelwardTrainerConfig.kwl", "not an object");
  Trainer broken;
  // An unparsable configuration leaves every default in place.
  EXPECT_EQ(broken.GetMaxIterations(), 3.0);
}

TEST_F(TrainerTest, MeasureIsMeanPlusTwoStandardDeviations) {
  auto trainer = TrainerOver(3);
  trainable_.error = [](unsigned index) { return 0.1 * (index + 1); };
  // The errors 0.1, 0.2 and 0.3 have mean 0.2 and sample deviation 0.1, so the measure is 0.2 + 2
  // * 0.1 = 0.4.
  EXPECT_DOUBLE_EQ(trainer->Test(), 0.4);
  EXPECT_TRUE(trainer->NeedsTraining(0.4));
  trainer->SetTolerance(0.4);
  // Training is needed only when the measure exceeds the tolerance; a measure of 0.4 against a
  // tolerance of 0.4 does not.
  EXPECT_FALSE(trainer->NeedsTraining(0.4));
}

TEST_F(TrainerTest, MissingTrainableIsReported) {
  home_.Write("KestrelwardActivationsN2.kwl", TrainingText(10));
  Trainer trainer;
  // Both Train and Test check for a trainable first and throw the same message.
  for (const auto& run : std::vector<std::function<void()>>{[&] { trainer.Train(); }, [&] { trainer.Test(); }}) {
    try {
      run();
      FAIL();
    } catch (const NotInitializedException& e) {
      EXPECT_EQ(StdText(e.GetMessage()), "Trainable not set. Cannot train.");
    }
  }
}

TEST_F(TrainerTest, BadTrainingFiles) {
  const std::string longLine = "1" + std::string(70 * 1024, '0') + Repeat(",0", 65) + "\r\n";
  // Each case keeps the first 9 scenarios valid and breaks the last line, or the whole file.
  const struct {
    const char* label;
    std::string content;
    std::string message;
  } cases[] = {
      {"65 fields", TrainingText(9) + ScenarioLine(9, 65) + "\r\n", "Dimensions of inputs and outputs incompatible."},
      {"67 fields", TrainingText(9) + ScenarioLine(9, 67) + "\r\n", "Dimensions of inputs and outputs incompatible."},
      {"line over 64 KiB", TrainingText(9) + longLine, "Dimensions of inputs and outputs incompatible."},
      {"infinite field", TrainingText(9) + "9,1e999" + ScenarioLine(0, 65).substr(1) + "\r\n",
       "Training scenario 9 holds a field that is not a finite number."},
      {"nan field", TrainingText(9) + "nan" + ScenarioLine(0, 66).substr(1) + "\r\n",
       "Training scenario 9 holds a field that is not a finite number."},
      {"line feeds only", "1,2,3\n4,5,6\n", "Have no training scenarios."},
      {"empty", "", "Have no training scenarios."},
      {"under seven scenarios", TrainingText(6),
       "At least 2 elements are needed in order to calculate a standard deviation."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto trainer = TrainerOver(0);
    home_.Write("KestrelwardActivationsN2.kwl", c.content);
    // The file is rewritten after construction, so the set is reloaded. The tolerance of -1 then
    // rules out stopping early for a good measure.
    trainer->LoadTrainingSet();
    trainer->SetTolerance(-1);
    try {
      trainer->Train();
      FAIL() << "trained";
    } catch (const Exception& e) {
      EXPECT_EQ(StdText(e.GetMessage()), c.message);
    }
    // The counter is back at 0 even after the run fails.
    EXPECT_EQ(trainer->GetIterationCounter(), 0.0);
  }
}

TEST_F(TrainerTest, FieldsAreReadByTheirLeadingNumber) {
  // The field "0.5abc" reads as 0.5 and "x" as 0, and the single line gives a single scenario.
  // Target element 32 is the last field.
  home_.Write("KestrelwardActivationsN2.kwl", "0.5abc,x" + Repeat(",7", 64) + "\r\n");
  Trainer trainer;
  const TrainingSet::Scenario& scenario = trainer.GetTrainingSet().GetScenario(0);
  EXPECT_EQ(scenario.input.At(0), 0.5);
  EXPECT_EQ(scenario.input.At(1), 0.0);
  EXPECT_EQ(scenario.target.At(32), 7.0);
  EXPECT_THROW(trainer.GetTrainingSet().GetScenario(1), IndexOutOfBoundsException);
}

TEST_F(TrainerTest, MoreScenariosThanTheGeneratorCanSplitFail) {
  std::string text;
  // A file of 40000 one-field lines loads, but Test throws an index error.
  for (int i = 0; i < 40000; ++i) text += "0\r\n";
  home_.Write("KestrelwardActivationsN2.kwl", text);
  Trainer trainer;
  trainer.SetTrainable(&trainable_);
  EXPECT_THROW(trainer.Test(), IndexOutOfBoundsException);
}

TEST_F(TrainerTest, MissingTrainingFileIsReportedByTrain) {
  Trainer trainer;
  trainer.SetTrainable(&trainable_);
  // With no training file in the directory, construction succeeds and Train throws.
  EXPECT_THROW(trainer.Train(), FileException);
}

TEST_F(TrainerTest, FileUrlLeadsToTheAbsolutePath) {
  EXPECT_EQ(StdText(Trainer::FilePathOfURL(String("FILE:///tmp/a/b.kwl"))), "/tmp/a/b.kwl");
  const std::string absolute = StdText(home_.PathOf("elsewhere.kwl"));
  EXPECT_EQ(StdText(Trainer::FilePathOfURL(String(("FILE:///" + absolute).c_str()))), absolute);
}

TEST_F(TrainerTest, FailedRunResetsTheCounter) {
  auto trainer = TrainerOver(10);
  trainer->SetTolerance(-1);
  trainable_.failTraining = true;
  // The trainable's IOException escapes Train, but the counter is reset, so the next Train call
  // starts from iteration 0.
  EXPECT_THROW(trainer->Train(), IOException);
  EXPECT_EQ(trainer->GetIterationCounter(), 0.0);
  trainable_.failTraining = false;
  trainer->Train();
  EXPECT_EQ(trainable_.ages, 3);  // a whole run again
}

TEST_F(TrainerTest, OwnLogHoldsTheLatestRunOnly) {
  auto trainer = TrainerOver(10);
  // ".kwl" is appended to the log name inside the fixture directory.
  trainer->SetLogFile(String("TrainerOutput"));
  trainer->Train();
  const std::string first = home_.Read("TrainerOutput.kwl");
  trainer->Train();
  const std::string second = home_.Read("TrainerOutput.kwl");
  // The second run replaces the log, so it holds a single session header, ends with the completion
  // line, and stays near the size of the first run's log.
  EXPECT_EQ(second.find("************ Training session started at "),
            second.rfind("************ Training session started at "));
  EXPECT_EQ(second.rfind("Training completed in 3 iterations.\r\n"), second.size() - std::string("Training completed in 3 iterations.\r\n").size());
  EXPECT_NE(second.find("Iteration #2\r\n"), std::string::npos);
  EXPECT_NE(second.find("Aging Trainable\r\nAdministering tests\r\n"), std::string::npos);
  EXPECT_NE(second.find("Population Fitness Test Results: \r\n"), std::string::npos);
  EXPECT_LT(second.size(), first.size() + 100);
}

TEST_F(TrainerTest, RemovesTheTrainingFileWhenAsked) {
  auto trainer = TrainerOver(10);
  trainer->SetRemoveTrainingFile(true);
  trainer->Train();
  // After a run with SetRemoveTrainingFile(true), the training file is deleted.
  EXPECT_FALSE(std::filesystem::exists(home_.Path() / "KestrelwardActivationsN2.kwl"));
}

}  // namespace
}  // namespace kw
