#pragma once

// The scenarios of a training file: each record holds input count + output
// count decimal fields, the input values first, then the target values.
// Fields are read by their leading number (as strtod reads them; no number
// reads as 0). A scenario is parsed once and kept, so repeated passes over
// the file neither reopen nor reparse it.
//
//   TrainingSet set(String("/var/lib/kw/KestrelwardActivationsN2.kwl"));
//   set.SetInputCount(33);
//   set.SetOutputCount(33);
//   const TrainingSet::Scenario& s = set.GetScenario(0);
//
// Used by one thread at a time.

#include <cstdint>
#include <memory>
#include <vector>

#include "learning/RecordTable.h"
#include "learning/Vector.h"

namespace kw {

class TrainingSet : public RecordTable {
 public:
  // A line longer than this is refused without being read.
  static constexpr int64_t kMaxLineLength = 64 * 1024;

  struct Scenario {
    Vector input;
    Vector target;
  };

  TrainingSet() = default;
  explicit TrainingSet(const String& path) : RecordTable(path) {}

  // The number of lines (indexing the whole file).
  unsigned ScenarioCount() { return RecordCount(); }
  // Scenario index. A line whose field count is not input count + output
  // count (or longer than kMaxLineLength): IncompatibleTypeException
  // "Dimensions of inputs and outputs incompatible."; a field that reads as
  // infinity or not-a-number: IncompatibleTypeException naming the line.
  const Scenario& GetScenario(unsigned index);

  unsigned GetInputCount() const { return inputCount_; }
  unsigned GetOutputCount() const { return outputCount_; }
  void SetInputCount(unsigned count);
  void SetOutputCount(unsigned count);

 private:
  Scenario ReadScenario(unsigned index);

  unsigned inputCount_ = 0;
  unsigned outputCount_ = 0;
  // Parsed scenarios by index; shared by copies, never changed once made.
  std::vector<std::shared_ptr<const Scenario>> parsed_;
};

}  // namespace kw
