/*
 * Runs training sessions of a Trainable over a TrainingSet of 33-value input and target vectors
 * read from a file. Each pass of a session tests the learner on a random share of the scenarios
 * and stops when NeedsTraining declines the error measure. Otherwise it trains on the remaining
 * scenarios, shifting inputs by noise that shrinks as the shared counter_ grows, and then ages the
 * learner. Construction sets defaults and then lets a configuration file override noise, iteration
 * limit and tolerance.
 */
#include "learning/Trainer.h"

#include <utility>

#include "foundation/Double.h"
#include "foundation/Exception.h"
#include "foundation/RandomGenerator.h"
#include "foundation/TextBuilder.h"
#include "foundation/Time.h"
#include "host/ActivityLog.h"
#include "host/File.h"
#include "learning/StatisticsCalculator.h"
#include "net/OutputStream.h"
#include "net/URL.h"
#include "serialization/AttributeList.h"
#include "serialization/Serializable.h"

namespace kw {
namespace {

// The input width and the output width given to every loaded training set.
constexpr unsigned kVectorWidth = 33;
// The share of scenarios held out for testing in each pass of Train.
constexpr double kTrainingShare = 0.3;

// The counter goes back to 0 however a run ends, so the next run starts at
// the beginning of the noise schedule.
class CounterReset {
 public:
  explicit CounterReset(double& counter) : counter_(counter) {}
  ~CounterReset() { counter_ = 0.0; }
  CounterReset(const CounterReset&) = delete;
  CounterReset& operator=(const CounterReset&) = delete;

 private:
  double& counter_;
};

double ReadNumber(const AttributeList& members, const char* key) {
  return Double::Parse(members.Find(String(key)).GetValue());
}

}  // namespace

Trainer::Trainer() { Initialise(); }

// Initialise runs first, so these arguments replace the configuration file's values. A noise
// outside 0 to 1 throws only after that work is done.
Trainer::Trainer(double noise, double maxIterations, double tolerance, Trainable* trainable) {
  Initialise();
  SetNoise(noise);
  maxIterations_ = maxIterations;
  tolerance_ = tolerance;
  trainable_ = trainable;
}

// Copies only the noise, iteration limit, tolerance and training set; the trainable, path, streams
// and counter are not taken from other.
Trainer::Trainer(const Trainer& other)
    : noise_(other.noise_),
      maxIterations_(other.maxIterations_),
      tolerance_(other.tolerance_),
      trainingSet_(other.trainingSet_) {}

Trainer& Trainer::operator=(const Trainer& other) {
  if (this != &other) {
    noise_ = other.noise_;
    maxIterations_ = other.maxIterations_;
    tolerance_ = other.tolerance_;
    trainingSet_ = other.trainingSet_;
  }
  return *this;
}

Trainer::~Trainer() = default;

// Order matters: defaults come first, then the training file (which sets path_ and tries to load
// it), then the configuration file, whose values win over the defaults.
void Trainer::Initialise() {
  counter_ = 0.0;
  SetNoise(1.0);
  maxIterations_ = 3.0;
  tolerance_ = 0.03;
  traceStream_ = nullptr;
  trainable_ = nullptr;
  SetTrainingFile(String(kDefaultTrainingFile));
  removeTrainingFile_ = false;
  try {
    ReadConfiguration();
  } catch (const Exception&) {
    // Reported as the configuration failure and swallowed: the values read
    // so far stay.
  }
}

void Trainer::ReadConfiguration() {
  try {
    File file(ActivityLog::MakeLogPath(String(kConfigurationFile)));
    const String text(file.ReadAll());
    AttributeList properties;
    AttributeList members;
    Serializable::Split(nullptr, SerializedObject(text), properties, members);
    noise_ = ReadNumber(members, "Noise");  // as written, without the range check
    maxIterations_ = ReadNumber(members, "MaxIterations");
    tolerance_ = ReadNumber(members, "Tolerance");
  } catch (const Exception& e) {
    // Any failure becomes one IOException carrying the cause; assignments already made before the
    // failure stay.
    IOException failure(String("Error loading Trainer configuration options"));
    failure += e;
    throw failure;
  }
}

void Trainer::SetNoise(double noise) {
  // Written as a negated range test, so a not-a-number noise fails as well as one below 0 or above
  // 1.
  if (!(noise >= 0.0 && noise <= 1.0)) {
    throw IncompatibleTypeException(String("Cannot set a noise factor that is outside the 0-1 range."));
  }
  noise_ = noise;
}

void Trainer::SetLogFile(const String& name) {
  auto stream = std::make_unique<OutputStream>();
  stream->SetDataSource(File(ActivityLog::MakeLogPath(name)));
  logFile_ = std::move(stream);
  // Tracing now goes to the owned file; the move releases any previous owned stream.
  traceStream_ = logFile_.get();
}

// path_ is set before loading, so it keeps the new name even when the load fails and the old
// training set stays.
void Trainer::SetTrainingFile(const String& name) {
  path_ = ActivityLog::MakeLogPath(name);
  try {
    LoadTrainingSet();
  } catch (const Exception&) {
    // The path stays; the training set is whatever it was.
  }
}

String Trainer::FilePathOfURL(const String& url) {
  const URL location(url);
  // Other schemes, or a FILE URL that IsLocal accepts, give their path unchanged. Otherwise the
  // leading slashes of the path collapse to one: "///data/t" gives "/data/t", and an empty path
  // gives "/".
  if (location.GetScheme() != "FILE" || location.IsLocal()) return location.GetPath();
  // "FILE:///" followed by an absolute path names that path: one leading
  // "/", however many the text holds.
  const String rest = location.GetPath();
  const auto length = static_cast<size_t>(rest.Length());
  size_t start = 0;
  while (start < length && rest.Data()[start] == '/') ++start;
  TextBuilder path(length + 1);
  path.Add('/').Add(rest.Data() + start, length - start);
  return path.ToString();
}

void Trainer::LoadTrainingSet() {
  TextBuilder url(path_.Length() + 8);
  url.Add("FILE:///").Add(path_);
  TrainingSet loaded(FilePathOfURL(url.ToString()));
  loaded.SetInputCount(kVectorWidth);
  loaded.SetOutputCount(kVectorWidth);
  // Assigned only after the load and the width settings succeed, so a failure leaves the previous
  // set in place.
  trainingSet_ = std::move(loaded);
}

// Writes without checking Tracing, so each caller tests it first; traceStream_ may be null.
void Trainer::Trace(const TextBuilder& line) const {
  traceStream_->Write(Buffer(line.ToString()));
  traceStream_->Write(Buffer("\r\n"));
}

void Trainer::Trace(const char* line) const {
  if (!Tracing()) return;
  traceStream_->Write(Buffer(line));
  traceStream_->Write(Buffer("\r\n"));
}

Trainer::Split Trainer::SplitScenarios(double fraction) {
  const unsigned n = trainingSet_.ScenarioCount();
  // k is the truncated share, at least 1: 10 scenarios give 3 test indices at 0.3 and all 10 at
  // 1.0.
  unsigned k = static_cast<unsigned>(n * fraction);
  if (k == 0) k = 1;
  Split split;
  const List<int> test = RandomGenerator<int>().MakeList(k, static_cast<int>(n) - 1, true);
  std::vector<bool> tested(n, false);
  split.test.reserve(k);
  for (const int index : test) {
    split.test.push_back(static_cast<unsigned>(index));
    tested[static_cast<unsigned>(index)] = true;
  }
  split.train.reserve(n - k);
  for (unsigned i = 0; i < n; ++i) {
    if (!tested[i]) split.train.push_back(i);
  }
  if (split.train.empty()) return split;
  const List<int> draws =
      RandomGenerator<int>().MakeList(static_cast<unsigned>(split.train.size()),
                                      static_cast<int>(split.train.size()) - 1, false);
  // Shuffles the training order by swapping each position j with the drawn position draws[j].
  for (unsigned j = 0; j < split.train.size(); ++j) {
    std::swap(split.train[j], split.train[static_cast<unsigned>(draws[j])]);
  }
  return split;
}

double Trainer::NoiseAmplitude() const {
  // Steps down with the iteration count. With maxIterations 3, counters 0, 1, 2 and 3 give the
  // full noise, half, a quarter and 0.
  if (counter_ <= 0.1 * maxIterations_) return noise_;
  if (counter_ <= 0.3 * maxIterations_) return noise_ * 0.75;
  if (counter_ <= 0.5 * maxIterations_) return noise_ * 0.5;
  if (counter_ <= 0.7 * maxIterations_) return noise_ * 0.25;
  return 0.0;
}

Vector Trainer::AddNoise(const Vector& input) const {
  // One draw shifts every component of the input by the same amount r.
  const double r = RandomGenerator<double>().Next(NoiseAmplitude());
  Vector noisy(input);
  double* values = noisy.Values();
  for (unsigned i = 0; i < noisy.Count(); ++i) values[i] += r;
  return noisy;
}

double Trainer::RunTests(const std::vector<unsigned>& indices) {
  if (trainable_ == nullptr) {
    throw NotInitializedException(String("Trainable not set. Cannot test."));
  }
  Trace("Administering tests");
  StatisticsCalculator<double> errors;
  for (const unsigned index : indices) {
    const TrainingSet::Scenario& scenario = trainingSet_.GetScenario(index);
    const double error = trainable_->Test(scenario.input, scenario.target, true);
    errors.Add(error);
    if (Tracing()) {
      TextBuilder line;
      line.Add("Test scenario ").AddNumber(index).Add(":\t").Add(scenario.input.ToString())
          .Add(" --> ").Add(scenario.target.ToString()).Add(" Resemblance: ")
          .Add(Double::ToString(error));
      Trace(line);
    }
  }
  const Vector fitness = trainable_->CalculateFitnessValueList();
  if (Tracing()) {
    TextBuilder line;
    line.Add("Population Fitness Test Results: ").Add(fitness.ToString());
    Trace(line);
  }
  // Fewer than 2 indices make StandardDeviation throw. Errors 0.1 and 0.3 give mean 0.2, deviation
  // 0.141 and measure 0.483.
  const double mean = errors.Mean();
  const double deviation = errors.StandardDeviation();
  const double measure = mean + 2 * deviation;
  if (Tracing()) {
    TextBuilder line;
    line.Add("Error measurement --> ").Add(Double::ToString(measure)).Add(" Mean: ")
        .Add(Double::ToString(mean)).Add(" StdDev: ").Add(Double::ToString(deviation));
    Trace(line);
  }
  return measure;
}

double Trainer::Test() {
  if (trainable_ == nullptr) {
    throw NotInitializedException(String("Trainable not set. Cannot train."));
  }
  return RunTests(SplitScenarios(1.0).test);
}

void Trainer::Iterate(const Split& split) {
  if (Tracing()) {
    TextBuilder line;
    line.Add("Iteration #").AddNumber(static_cast<long long>(counter_));
    Trace(line);
  }
  for (const unsigned index : split.train) {
    const TrainingSet::Scenario& scenario = trainingSet_.GetScenario(index);
    const Vector noisy = AddNoise(scenario.input);
    if (Tracing()) {
      TextBuilder line;
      line.Add("Training scenario ").AddNumber(index).Add(":\t").Add(noisy.ToString())
          .Add(" --> ").Add(scenario.target.ToString());
      Trace(line);
    }
    trainable_->Train(noisy, scenario.target);
  }
  // Counted after the whole pass, so NoiseAmplitude sees the same counter for every scenario of
  // one iteration.
  counter_ = counter_ + 1;
  Trace("Aging Trainable");
  trainable_->Age();
}

void Trainer::Train() {
  // Created before the checks, so the counter returns to 0 on every exit, thrown or not, and only
  // after the completion trace has read it.
  CounterReset reset(counter_);
  if (trainingSet_.ScenarioCount() == 0) {
    throw NotInitializedException(String("Have no training scenarios."));
  }
  if (trainable_ == nullptr) {
    throw NotInitializedException(String("Trainable not set. Cannot train."));
  }
  // The own log holds the latest run only; a caller's stream is its own.
  if (logFile_ && traceStream_ == logFile_.get()) logFile_->Reset();
  if (Tracing()) {
    TextBuilder start;
    start.Add("\r\n************ Training session started at ").Add(Time().ToString());
    Trace(start);
    TextBuilder from;
    from.Add("\r\nTraining from file: ").Add(path_);
    Trace(from);
  }
  trainable_->LoadTrainingSet();
  do {
    const Split split = SplitScenarios(kTrainingShare);
    // Each pass draws a fresh random split, so the tested and trained scenarios can differ from
    // pass to pass.
    if (!NeedsTraining(RunTests(split.test))) {
      Trace("Training not needed. Exiting.");
      break;
    }
    Iterate(split);
  } while (counter_ < maxIterations_);
  if (Tracing()) {
    TextBuilder done;
    done.Add("Training completed in ").AddNumber(static_cast<long long>(counter_)).Add(" iterations.");
    Trace(done);
  }
  // Reached only when the run ends without an exception.
  if (removeTrainingFile_ && path_.NotEmpty()) File(path_).Delete();
}

}  // namespace kw
