/*
 * Aggregates reports from other monitors into a fuzzified input vector and rates that vector with
 * a trained population. HandleMessage either adds a report to input_ and monitorValues_, or, for a
 * re-test, activates the population on the message's own values at once and writes the residual
 * back into the message. Each DoJob cycle loads the population, activates it on input_ unless its
 * magnitude is zero, and sends the residual to the system monitor, and upstream when asked. It
 * then decays input_ and blanks the values of monitors that fell below the threshold. stateLock_
 * guards input_, output_ and monitorValues_; the trainer is stopped before the population is
 * replaced or saved.
 */
#include "monitoring/AggregationMonitor.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/Double.h"
#include "foundation/Exception.h"
#include "host/Persistent.h"
#include "serialization/ParserFactory.h"

namespace kw {

namespace {

// A residual strength equal to this text asks for an immediate re-test instead of a report.
constexpr const char* kRetest = "(RETEST)";
constexpr const char* kItemSeparator = " * ";

constexpr const char* kLoadingFailure =
    "Exception ocurred during loading in AggregationMonitor::DoJob(). ";
constexpr const char* kActivationFailure =
    "Exception ocurred during activation part in AggregationMonitor::DoJob(). ";
constexpr const char* kReportingFailure =
    "Exception ocurred during reporting in AggregationMonitor::DoJob(). ";
constexpr const char* kAgeingFailure =
    "Exception ocurred during aging in AggregationMonitor::DoJob(). ";

// Attaches cause to a new Failure and throws it; passing ThreadTimeoutException keeps a timeout's
// type visible to callers.
template <typename Failure = Exception>
[[noreturn]] void Rethrow(const char* message, const Exception& cause) {
  Failure failure{String(message)};
  failure += cause;
  throw failure;
}

// Runs step; a failure becomes Exception(text) with the failure as cause.
template <typename Step>
auto Guarded(const char* text, Step&& step) {
  try {
    return step();
  } catch (const Exception& failure) {
    Rethrow(text, failure);
  } catch (...) {
    // Failures of other types lose their details and keep only the text.
    throw Exception(String(text));
  }
}

// For example, "a * b" gives a and b.
List<NewString> SplitItems(const String& text) {
  static const NewString separator(kItemSeparator);
  return NewString(text).Split(separator);
}

}  // namespace

// input_ starts as kInputCount zeros, since += in HandleReport requires equal lengths.
AggregationMonitor::AggregationMonitor() : input_(0.0, kInputCount) {}

AggregationMonitor::AggregationMonitor(const NewString& name, const NewString& upstreamMonitor,
                                       const InputStream* populationInput,
                                       const OutputStream* populationOutput)
    : Monitor(name, NewString(), NewString(), upstreamMonitor, NewString()),
      input_(0.0, kInputCount) {
  SetPopulationSource(populationInput, populationOutput);
}

AggregationMonitor::AggregationMonitor(const AggregationMonitor& other)
    : Monitor(other), fuzzifier_(other.fuzzifier_), trainer_(other.trainer_) {
  {
    // Only other's shared state is copied under its lock; the atomics are read on their own.
    std::lock_guard<std::mutex> lock(other.stateLock_);
    input_ = other.input_;
    output_ = other.output_;
    monitorValues_ = other.monitorValues_;
  }
  lastResidual_.store(other.lastResidual_.load());
  notifyUpstream_.store(other.notifyUpstream_.load());
  firstRun_.store(other.firstRun_.load());
  // The copied trainer still points at other's population, so it is cleared here and pointed at
  // this copy only when one exists.
  trainer_.SetTrainable(nullptr);
  if (other.population_ != nullptr) {
    population_ = std::make_unique<Population>(*other.population_);
    ConfigureTrainer();
  }
}

AggregationMonitor::~AggregationMonitor() {
  // The trainer and the cycles use the population: both end before it goes.
  trainer_.Shutdown();
  StopCycles();
}

void AggregationMonitor::SetPopulationSource(const InputStream* populationInput,
                                             const OutputStream* populationOutput) {
  // The trainer must not work on a population that is about to go.
  trainer_.Stop();
  population_.reset();
  population_ = std::make_unique<Population>(new Persistent(populationInput, populationOutput));
  ConfigureTrainer();
}

Population& AggregationMonitor::GetPopulation() const {
  if (population_ == nullptr) {
    throw NotInitializedException(String(
        "Population member has not been set in a call to AggregationMonitor::GetPopulation()"));
  }
  return *population_;
}

// GetPopulation is called last, so a population must already be set, else NotInitializedException.
void AggregationMonitor::ConfigureTrainer() {
  trainer_.SetTrainingFile(String("KestrelwardActivationsN2"));
  trainer_.SetLogFile(String("TrainerOutput"));
  trainer_.SetRemoveTrainingFile(false);
  trainer_.SetRunForever(true);
  trainer_.SetTrainable(&GetPopulation());
}

void AggregationMonitor::Start() {
  try {
    Monitor::Start();
    // The trainer starts only when there is a population to train.
    if (population_ != nullptr) trainer_.Start();
  } catch (const Exception& failure) {
    Rethrow("Error during AggregationMonitor::Start().", failure);
  } catch (...) {
    throw Exception(String("Error during AggregationMonitor::Start()."));
  }
}

void AggregationMonitor::Stop() {
  try {
    // The trainer stops before the monitor and before the save, so nothing trains the population
    // while it is written.
    trainer_.Stop();
    Monitor::Stop();
    if (population_ != nullptr) SavePopulation();
  } catch (const Exception& failure) {
    Rethrow("Error during AggregationMonitor::Stop().", failure);
  } catch (...) {
    throw Exception(String("Error during AggregationMonitor::Stop()."));
  }
}

void AggregationMonitor::SavePopulationOnlyWhenAsked() {
  GetPopulation().GetPersistent().SetPeriodicSaves(false);
}

void AggregationMonitor::SavePopulation() {
  Population& population = GetPopulation();
  // saveLock_ lets only one save run at a time.
  std::lock_guard<std::mutex> one(saveLock_);
  population.GetPersistent().MakePersistent();
}

void AggregationMonitor::ScheduleNextRun() {
  // exchange makes only the first call use kFirstPeriodSeconds, even with concurrent callers;
  // later calls use the monitor's schedule.
  if (firstRun_.exchange(false)) {
    Job::SetLifetime(kFirstPeriodSeconds);
    return;
  }
  Monitor::ScheduleNextRun();
}

void AggregationMonitor::HandleMessage(Message& message) {
  String strength;
  try {
    // A missing item rethrows the same ItemNotFoundException with a context message added.
    strength = message.Get(String(Message::kResidualStrength));
  } catch (ItemNotFoundException& failure) {
    failure += Exception(String("Residual activation not found in message."));
    throw;
  }
  String labels;
  String values;
  try {
    labels = message.Get(String(Message::kMonitorsToTest));
    values = message.Get(String(Message::kBody));
  } catch (ItemNotFoundException& failure) {
    failure += Exception(String("Event label or value not found in message."));
    throw;
  }
  // An empty body carries nothing to add or re-test, so the message is ignored.
  if (values.Length() == 0) return;
  Guarded("Error ocurred during a call to AggregationMonitor::HandleMessage().", [&] {
    if (strength == kRetest) {
      HandleRetest(message, labels, values);
    } else {
      HandleReport(labels, values);
    }
  });
}

void AggregationMonitor::HandleReport(const String& labels, const String& values) {
  // Fuzzified before the lock: an unknown label changes nothing.
  const Vector report = fuzzifier_.Fuzzify(SplitItems(labels), SplitItems(values));
  // The fuzzified report is added element by element, and its raw labels and values text is
  // recorded under the labels.
  std::lock_guard<std::mutex> lock(stateLock_);
  input_ += report;
  monitorValues_.Add(labels, values);
}

void AggregationMonitor::HandleRetest(Message& message, const String& labels,
                                      const String& values) {
  // Nothing left to re-test (every value was reacted to) rates 0.0, as a
  // cycle does for an all-zero vector.
  double residual = 0.0;
  if (labels.Length() > 0) {
    residual = Activate(fuzzifier_.Fuzzify(SplitItems(labels), SplitItems(values)));
  }
  // A re-test answer never notifies upstream.
  HandleOutput(residual, false);
  // For example, residual "(RETEST)" and an activation of 0.4 give original "0.4"; after
  // SwapValues, residual is "0.4" and original is "(RETEST)".
  message.Set(String(Message::kOriginalStrength), Double::ToString(residual));
  message.SwapValues(String(Message::kOriginalStrength), String(Message::kResidualStrength));
}

void AggregationMonitor::DoJob() {
  // cycle stays in scope until DoJob returns, so the whole rating runs within this turn.
  const CycleTurn cycle = WaitForCycle();
  try {
    RateCycle();
  } catch (const Exception& failure) {
    // RecordOwnCycleEnd is called once on every path, with the failure before any rethrow, or with
    // null on success.
    RecordOwnCycleEnd(&failure);
    throw;
  } catch (...) {
    const Exception unknown(String("Unidentified error."));
    RecordOwnCycleEnd(&unknown);
    throw;
  }
  RecordOwnCycleEnd(nullptr);
}

void AggregationMonitor::RateCycle() {
  // The stages run in order, and each failure is wrapped with its own stage's message.
  Guarded(kLoadingFailure, [&] { GetPopulation().Load(); });
  double residual = 0.0;
  try {
    residual = ActivationStage();
  } catch (const ThreadTimeoutException& timeout) {
    Rethrow<ThreadTimeoutException>(kActivationFailure, timeout);
  } catch (const Exception& failure) {
    Rethrow(kActivationFailure, failure);
  } catch (...) {
    throw Exception(String(kActivationFailure));
  }
  // notifyUpstream_ is read once, so the whole report uses one value even if it changes meanwhile.
  const bool notify = notifyUpstream_.load();
  Guarded(kReportingFailure, [&] { HandleOutput(residual, notify); });
  Guarded(kAgeingFailure, [&] { AgeingStage(); });
}

double AggregationMonitor::ActivationStage() {
  const Vector input = GetInputVector();
  // The negated test also returns 0.0 for a NaN magnitude, so an all-zero or NaN input skips
  // activation.
  if (!(input.Magnitude() > 0.0)) return 0.0;
  return Activate(input);
}

void AggregationMonitor::AgeingStage() {
  std::lock_guard<std::mutex> lock(stateLock_);
  // Every element is scaled by kDecayFactor under the lock. Monitors whose label is not among
  // those above kAgeingThreshold then keep their attribute but lose its value.
  double* values = input_.Values();
  for (unsigned i = 0; i < input_.Count(); ++i) values[i] = values[i] * kDecayFactor;
  const List<NewString> current = fuzzifier_.MonitorsAbove(input_, kAgeingThreshold);
  for (int i = 0; i < monitorValues_.Count(); ++i) {
    Attribute& attribute = monitorValues_.Get(i);
    const String& name = attribute.GetName();
    const bool loud = std::any_of(current.begin(), current.end(),
                                  [&](const NewString& label) { return label == name; });
    if (!loud) attribute.SetValue(String());
  }
}

double AggregationMonitor::Activate(const Vector& vector) {
  Vector output;
  try {
    Population& population = GetPopulation();
    // A re-test may come before the first cycle has loaded the population.
    population.Load();
    output = population.Activate(vector);
  } catch (const Exception& failure) {
    // Only a failure holding a thread timeout is rewrapped as ThreadTimeoutException; any other
    // passes through unchanged.
    if (!HoldsThreadTimeout(failure)) throw;
    Rethrow<ThreadTimeoutException>(
        "Thread timeout ocurred while trying to Activate Population in "
        "AggregationMonitor::Activate().",
        failure);
  }
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    // output_ is stored before the empty check, so an empty output is kept too.
    output_ = output;
  }
  if (output.Count() == 0) {
    throw InvalidArgumentException(
        String("Activation output is not initialized in AggregationMonitor::Activate()."));
  }
  // The first output element is the residual.
  return output.At(0);
}

void AggregationMonitor::HandleOutput(double residual, bool notifyUpstream) {
  // The residual is stored first, so it is recorded even when sending fails.
  lastResidual_.store(residual);
  ObjectList values;
  const Vector rating(residual);
  // values holds the address of rating, which lives until HandleOutput returns.
  values.Add(&rating);
  // The body is built once and shared by the system and upstream messages.
  const String body = Guarded(
      "An error was detected while attempting to construct a message in "
      "AggregationMonitor::HandleOutput.",
      [&] { return MonitorValuesText(); });
  Guarded(
      "An error was detected while attempting to send a message in "
      "AggregationMonitor::HandleOutput.",
      [&] {
        Message message = ConstructMessage(values, body, GetSystemMonitorName());
        DeliverMessage(message);
      });
  if (!notifyUpstream) return;
  Guarded(
      "An error was detected while attempting to notify an upstream monitor in "
      "AggregationMonitor::HandleOutput.",
      [&] {
        Message message = ConstructMessage(values, body, GetUpstreamMonitorName());
        DeliverMessage(message);
      });
}

void AggregationMonitor::DecorateMessage(Message& message) {
  // The state is read in place under the lock: no copies of it are made.
  String values;
  Vector joined;
  {
    std::lock_guard<std::mutex> lock(stateLock_);
    values = ParserFactory::ParserOrDefault(nullptr).WriteAttributeList(monitorValues_);
    // joined holds input_ then output_: 3 inputs and 1 output give 4 values, with the output at
    // index 3.
    joined = Vector(0.0, input_.Count() + output_.Count());
    // Each copy is skipped when its source is empty, since Values() is null when nothing is
    // allocated.
    if (input_.Count() > 0) {
      std::memcpy(joined.Values(), input_.Values(), input_.Count() * sizeof(double));
    }
    if (output_.Count() > 0) {
      std::memcpy(joined.Values() + input_.Count(), output_.Values(), output_.Count() * sizeof(double));
    }
  }
  message.Set(String("MonitorValues"), values);
  message.Set(String(Message::kInputOutputVector), joined.ToString());
}

String AggregationMonitor::MonitorValuesText() const {
  std::lock_guard<std::mutex> lock(stateLock_);
  return ParserFactory::ParserOrDefault(nullptr).WriteAttributeList(monitorValues_);
}

// Each getter returns a copy made under stateLock_, so no caller sees a half-applied report.
Vector AggregationMonitor::GetInputVector() const {
  std::lock_guard<std::mutex> lock(stateLock_);
  return input_;
}

Vector AggregationMonitor::GetOutputVector() const {
  std::lock_guard<std::mutex> lock(stateLock_);
  return output_;
}

AttributeList AggregationMonitor::GetMonitorValues() const {
  std::lock_guard<std::mutex> lock(stateLock_);
  return monitorValues_;
}

}  // namespace kw
