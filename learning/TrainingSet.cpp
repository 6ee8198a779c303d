/*
 * Turns records of the underlying table into cached scenarios, parsing each one on its first
 * request. ReadScenario splits a record's fields at inputCount_: the first fields go to input and
 * the rest to target, so with 33 and 33, field 33 becomes target[0].
 */
#include "learning/TrainingSet.h"

#include <cmath>

#include "foundation/Double.h"
#include "foundation/Exception.h"
#include "foundation/TextBuilder.h"

namespace kw {
namespace {

[[noreturn]] void ThrowDimensions() {
  throw IncompatibleTypeException(String("Dimensions of inputs and outputs incompatible."));
}

}  // namespace

void TrainingSet::SetInputCount(unsigned count) {
  // Cached scenarios were split by the old count, so any change drops them all.
  if (count != inputCount_) parsed_.clear();
  inputCount_ = count;
}

void TrainingSet::SetOutputCount(unsigned count) {
  if (count != outputCount_) parsed_.clear();
  outputCount_ = count;
}

const TrainingSet::Scenario& TrainingSet::GetScenario(unsigned index) {
  if (index < parsed_.size() && parsed_[index]) return *parsed_[index];
  // The scenario is parsed before the cache grows, so a record that fails to parse leaves the
  // cache as it was.
  auto scenario = std::make_shared<const Scenario>(ReadScenario(index));
  if (index >= parsed_.size()) parsed_.resize(index + 1);
  parsed_[index] = scenario;
  return *scenario;
}

TrainingSet::Scenario TrainingSet::ReadScenario(unsigned index) {
  // This check comes before GetRecord, so an over-long line is never read.
  if (GetRecordLength(index) > kMaxLineLength) ThrowDimensions();
  const List<String> fields = GetRecord(index);
  if (fields.Count() != inputCount_ + outputCount_) ThrowDimensions();
  Scenario scenario;
  scenario.input = Vector(0.0, inputCount_);
  scenario.target = Vector(0.0, outputCount_);
  for (unsigned i = 0; i < fields.Count(); ++i) {
    const double value = Double::Parse(fields[i]);
    if (!std::isfinite(value)) {
      TextBuilder message;
      message.Add("Training scenario ").AddNumber(index).Add(" holds a field that is not a finite number.");
      throw IncompatibleTypeException(message.ToString());
    }
    if (i < inputCount_) {
      scenario.input.Values()[i] = value;
    } else {
      scenario.target.Values()[i - inputCount_] = value;
    }
  }
  return scenario;
}

}  // namespace kw
