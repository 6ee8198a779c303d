#pragma once

// Trains one Trainable (an organism or a whole population) from a training
// file of scenarios. A run repeats iterations until a held-out test says the
// error is small enough or MaxIterations is reached: each iteration tests 30%
// of the scenarios, trains on the rest once each in random order (with a
// noise that shrinks as the run goes on) and ages the trainable.
//
//   Trainer trainer;                     // reads KestrelwardTrainerConfig
//   trainer.SetTrainable(&organism);
//   trainer.SetLogFile(String("TrainerOutput"));
//   trainer.Train();
//
// Files are named by ActivityLog::MakeLogPath: the training file
// (default "KestrelwardActivationsN2"), the log and the configuration
// "KestrelwardTrainerConfig" (members "Noise", "MaxIterations", "Tolerance").
// Every draw comes from RandomGenerator, so a seeded run repeats exactly.
// A trainer is used by one thread at a time and does not lock its trainable.

#include <memory>
#include <vector>

#include "foundation/String.h"
#include "learning/Trainable.h"
#include "learning/TrainingSet.h"

namespace kw {

class OutputStream;
class TextBuilder;

class Trainer {
 public:
  static constexpr const char* kDefaultTrainingFile = "KestrelwardActivationsN2";
  static constexpr const char* kConfigurationFile = "KestrelwardTrainerConfig";

  // Counter 0, noise 1.0, MaxIterations 3.0, Tolerance 0.03, no trace
  // stream, no trainable, SetTrainingFile(kDefaultTrainingFile), remove flag
  // false, then the configuration file (a failure to read it keeps what was
  // read so far).
  Trainer();
  // The default initialisation, then the four values given.
  Trainer(double noise, double maxIterations, double tolerance, Trainable* trainable);
  // Copies noise, MaxIterations, Tolerance and the training set; not the
  // path, trace stream, log file or trainable.
  Trainer(const Trainer& other);
  Trainer& operator=(const Trainer& other);
  virtual ~Trainer();

  // 0 to 1 inclusive, else IncompatibleTypeException "Cannot set a noise
  // factor that is outside the 0-1 range."
  void SetNoise(double noise);
  void SetMaxIterations(double maximum) { maxIterations_ = maximum; }
  void SetTolerance(double tolerance) { tolerance_ = tolerance; }
  // Not owned; null clears it.
  void SetTrainable(Trainable* trainable) { trainable_ = trainable; }
  // Not owned; trace lines go there.
  void SetTraceStream(OutputStream* stream) { traceStream_ = stream; }
  void ClearTraceStream() { traceStream_ = nullptr; }
  void SetRemoveTrainingFile(bool remove) { removeTrainingFile_ = remove; }
  // Opens the file MakeLogPath(name) as the trainer's own log and makes it
  // the trace stream. Every run rewrites the log from its start.
  void SetLogFile(const String& name);
  // path = MakeLogPath(name), then LoadTrainingSet; a failure of the
  // loading is swallowed.
  void SetTrainingFile(const String& name);
  // Reads the training set from the URL "FILE:///" + path, with 33 inputs
  // and 33 outputs.
  void LoadTrainingSet();

  // One training run (see the header comment). Fails with
  // NotInitializedException "Have no training scenarios." or "Trainable not
  // set. Cannot train."; failures of the trainable pass through unchanged.
  // The iteration counter is back to 0 however the run ends.
  virtual void Train();
  // The error measure (mean + 2 sample standard deviations of the test
  // errors) over every scenario. Without a trainable:
  // NotInitializedException "Trainable not set. Cannot train."
  double Test();
  // Tolerance < measure.
  bool NeedsTraining(double measure) const { return tolerance_ < measure; }

  double GetNoise() const { return noise_; }
  double GetMaxIterations() const { return maxIterations_; }
  double GetTolerance() const { return tolerance_; }
  double GetIterationCounter() const { return counter_; }
  Trainable* GetTrainable() const { return trainable_; }
  OutputStream* GetTraceStream() const { return traceStream_; }
  const String& GetTrainingFilePath() const { return path_; }
  TrainingSet& GetTrainingSet() { return trainingSet_; }

  // The local path a "FILE:///" URL text names (the rest of the text for
  // any other).
  static String FilePathOfURL(const String& url);

 protected:
  struct Split {
    std::vector<unsigned> test;
    std::vector<unsigned> train;
  };
  // The test indices (n * fraction, at least 1, distinct, in random order)
  // and the other indices shuffled.
  Split SplitScenarios(double fraction);
  // The input plus one random amount (the noise factor scaled down by the
  // iteration counter) added to every element.
  Vector AddNoise(const Vector& input) const;
  // The noise amplitude at the present iteration counter.
  double NoiseAmplitude() const;
  // Tests every listed scenario; returns the error measure.
  double RunTests(const std::vector<unsigned>& indices);

 private:
  void Initialise();
  void ReadConfiguration();
  void Iterate(const Split& split);
  // Writes line, then a separate "\r\n", to the trace stream.
  void Trace(const TextBuilder& line) const;
  void Trace(const char* line) const;
  bool Tracing() const { return traceStream_ != nullptr; }

  double noise_ = 1.0;
  double maxIterations_ = 3.0;
  double tolerance_ = 0.03;
  double counter_ = 0.0;
  OutputStream* traceStream_ = nullptr;
  std::unique_ptr<OutputStream> logFile_;
  Trainable* trainable_ = nullptr;
  String path_;
  bool removeTrainingFile_ = false;
  TrainingSet trainingSet_;
};

}  // namespace kw
