#pragma once

// The judge of the monitor tree. Leaf monitors name it as their upstream
// monitor, so every change report after their baselines arrives here. It
// keeps the last reported value of every leaf (the monitor values), adds the
// fuzzified reports into an input vector of 33 numbers, lets its population
// rate that vector each cycle, and sends the rating (the residual) to the
// system monitor, which logs it. The input vector halves every cycle, so a
// report weighs on the rating for a few cycles only.
//
//   AggregationMonitor judge("Aggregation", "Community", &storeIn, &storeOut);
//   system.Add(&folder);            // leaves name "Aggregation" upstream
//   system.Add(&judge);
//   system.Start();                 // first cycle after 24 s
//
// A "(RETEST)" message (from the community monitor) is rated at once: the
// message goes back with "ResidualStrength" = the new rating and
// "OriginalStrength" = "(RETEST)".
//
// Threads: reports and re-tests arrive on other monitors' workers while a
// cycle runs on this monitor's worker. The input vector, the output vector
// and the monitor values are guarded by one lock, read or copied under it;
// it is never held while the population activates or a message is delivered.

#include <atomic>
#include <memory>
#include <mutex>

#include "learning/AutomatedTrainer.h"
#include "learning/NeuralNetFuzzifier.h"
#include "learning/Population.h"
#include "learning/Vector.h"
#include "monitoring/Monitor.h"
#include "net/InputStream.h"
#include "net/OutputStream.h"
#include "serialization/AttributeList.h"

namespace kw {

class AggregationMonitor : public Monitor {
 public:
  static constexpr unsigned kInputCount = 33;
  static constexpr int64_t kFirstPeriodSeconds = 24;
  static constexpr double kDecayFactor = 0.5;
  // 0.5 to the power 3: a report is forgotten after three quiet cycles.
  static constexpr double kAgeingThreshold = 0.125;

  AggregationMonitor();
  // SetPopulationSource(populationInput, populationOutput): the population
  // store is read through the first stream and saved through the second.
  AggregationMonitor(const NewString& name, const NewString& upstreamMonitor,
                     const InputStream* populationInput, const OutputStream* populationOutput);
  // Copies the vectors, the monitor values and the settings; the copy owns a
  // copy of the population (with a copy of its store) and trains that.
  AggregationMonitor(const AggregationMonitor& other);
  AggregationMonitor& operator=(const AggregationMonitor& other) = delete;
  // Stops the trainer and the cycles before the population goes.
  ~AggregationMonitor() override;
  AggregationMonitor* Clone() const override { return new AggregationMonitor(*this); }

  // Releases the current population, wraps clones of both streams in a
  // Persistent, makes a new Population on it and trains that one.
  void SetPopulationSource(const InputStream* populationInput,
                           const OutputStream* populationOutput);

  // The monitor's own job, then the trainer when a population is set.
  // Failure: Exception "Error during AggregationMonitor::Start()." with the
  // cause.
  void Start() override;
  // The trainer, then the monitor's own job, then a save of a changed
  // population. Failure: Exception "Error during AggregationMonitor::Stop()."
  // with the cause.
  void Stop() override;

  // Change reports and "(RETEST)" requests (see the header comment).
  void HandleMessage(Message& message) override;
  // Loading, activation, reporting and ageing; each stage fails with its own
  // text and the cause. Every cycle, sound or failed, counts in the cycle
  // record.
  void DoJob() override;
  // 24 s before the first cycle, then the schedule of every monitor.
  void ScheduleNextRun() override;

  // The residual of the last rating (cycle or re-test); 0 before the first.
  double GetLastResidual() const { return lastResidual_.load(); }
  // Whether ratings of cycles also go to the upstream monitor (default off).
  void SetNotifyUpstream(bool notify) { notifyUpstream_.store(notify); }
  bool GetNotifyUpstream() const { return notifyUpstream_.load(); }
  // Saves the population now when it has changed. Saves of the store run one
  // at a time. Fails as GetPopulation without a population.
  void SavePopulation();
  // The current population's store is then saved only when asked
  // (SavePopulation): its loading starts no save job. Fails as GetPopulation
  // without a population.
  void SavePopulationOnlyWhenAsked();

  // Copies, taken under the lock.
  Vector GetInputVector() const;
  Vector GetOutputVector() const;
  AttributeList GetMonitorValues() const;
  const NeuralNetFuzzifier& GetFuzzifier() const { return fuzzifier_; }

 protected:
  // "MonitorValues" = the serialized monitor values, "InputOutputVector" =
  // the text of the input vector followed by the output vector.
  void DecorateMessage(Message& message) override;
  // The stages of a cycle after loading (measured on their own by the
  // benchmark): the rating of the input vector (0.0 for an all-zero one),
  // its report, and the halving with the forgetting of faded values.
  double ActivationStage();
  // Sends the rating to the system monitor, and with notifyUpstream to the
  // upstream monitor too.
  void HandleOutput(double residual, bool notifyUpstream);
  void AgeingStage();

 private:
  // NotInitializedException "Population member has not been set in a call
  // to AggregationMonitor::GetPopulation()" without a population.
  Population& GetPopulation() const;
  void ConfigureTrainer();
  // The stages of one cycle, under the cycle's turn.
  void RateCycle();
  // The population's rating of vector; the output vector becomes its output.
  double Activate(const Vector& vector);
  void HandleReport(const String& labels, const String& values);
  void HandleRetest(Message& message, const String& labels, const String& values);
  String MonitorValuesText() const;

  // Guards the two vectors and the monitor values (not the fuzzifier, which
  // is only read).
  mutable std::mutex stateLock_;
  Vector input_;
  Vector output_;
  NeuralNetFuzzifier fuzzifier_;
  AttributeList monitorValues_;
  std::unique_ptr<Population> population_;
  AutomatedTrainer trainer_;
  std::atomic<double> lastResidual_{0.0};
  std::atomic<bool> notifyUpstream_{false};
  std::atomic<bool> firstRun_{true};
  std::mutex saveLock_;
};

}  // namespace kw
