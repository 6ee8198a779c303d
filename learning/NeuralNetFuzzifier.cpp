/*
 * Turns monitor readings into one flat input vector for the network. Each registered monitor owns
 * a fuzzy set and a run of consecutive positions that starts at its offset, and the runs are laid
 * end to end in registration order. The constructor registers the default monitors, then checks
 * their total against the first layer of LayerSizes. Fuzzify finds each label's offset and set,
 * averages the memberships and copies them into place, while MonitorsAbove maps positions back to
 * labels. labels_, offsets_ and sets_ stay parallel by index because AddMonitor appends to all
 * three together.
 */
#include "learning/NeuralNetFuzzifier.h"

#include <cstring>

#include "foundation/Exception.h"
#include "learning/LayerSizes.h"

namespace kw {
namespace {

// One default monitor: its label, the upper end of its fuzzy set's range (which starts at 0.0) and
// its number of categories.
struct MonitorSetting {
  const char* label;
  double high;
  int categories;
};

// Ranges: 20 * 256 * 2, 20 * 256, 6 * 256 and 256 * 256.
constexpr MonitorSetting kDefaultMonitors[] = {
    {"Windows Folder", 10240, 5},     {"Running Processes", 5120, 3},
    {"Logged-On Users", 5120, 3},     {"System Users", 5120, 3},
    {"Autorun Registry", 10240, 5},   {"Memory Utilization", 10240, 3},
    {"Listening Ports", 1536, 3},     {"TCP Connections", 10240, 5},
    {"Network Transmission Rate", 65536, 3},
};

}  // namespace

NeuralNetFuzzifier::NeuralNetFuzzifier() {
  for (const MonitorSetting& monitor : kDefaultMonitors) {
    AddMonitor(NewString(monitor.label), FuzzySet(0.0, monitor.high, monitor.categories));
  }
  // The default categories add up to 5+3+3+3+5+3+3+5+3 = 33. Any other sum throws, but only after
  // all monitors have been registered.
  if (static_cast<unsigned>(TotalInputs()) != LayerSizes().Size(0)) {
    throw InvalidArgumentException(
        String("The number of fuzzy categories specified does not match the inputs for a NN."));
  }
}

void NeuralNetFuzzifier::AddMonitor(const NewString& label, const FuzzySet& set) {
  // Rejecting duplicates keeps every label at exactly one index, so Find points at one offset and
  // one set.
  if (labels_.Contains(label)) {
    throw InvalidArgumentException(String("Label for monitor '") + String(label) +
                                   String("' has already been initialized."));
  }
  // The offset is read before appending, so a new monitor starts just past all earlier categories.
  // After a 5-category monitor and a 3-category monitor, the third starts at 8.
  const int offset = TotalInputs();
  sets_.Append(set);
  labels_.Append(label);
  offsets_.Append(offset);
}

int NeuralNetFuzzifier::TotalInputs() const {
  int total = 0;
  for (const FuzzySet& set : sets_) total += static_cast<int>(set.CategoryCount());
  return total;
}

int NeuralNetFuzzifier::DetermineMonitorIndex(const NewString& label) const {
  try {
    // The index Find returns in labels_ is valid in offsets_ because the lists are appended
    // together. A failed lookup is rethrown wrapped, with the lookup's exception attached.
    return offsets_.Data()[labels_.Find(label)];
  } catch (const Exception& lookup) {
    ItemNotFoundException failure(
        String("Error during a call to NeuralNetFuzzifier::DetermineMonitorIndex()."));
    failure += lookup;
    throw failure;
  }
}

const FuzzySet& NeuralNetFuzzifier::SetOf(const NewString& label) const {
  // No wrapping here: an unknown label fails with Find's own exception.
  return sets_.Data()[labels_.Find(label)];
}

FuzzyValue NeuralNetFuzzifier::FuzzifyMonitor(const NewString& label,
                                              const List<NewString>& values) const {
  const FuzzySet& set = SetOf(label);
  Vector sum(0.0, set.CategoryCount());
  // Each value adds a membership vector of CategoryCount elements. Two values with memberships
  // (1,0,0) and (0,1,0) average to (0.5,0.5,0).
  for (const NewString& value : values) sum += set.Memberships(value);
  return FuzzyValue(sum / static_cast<double>(values.Count()));
}

Vector NeuralNetFuzzifier::Fuzzify(const List<NewString>& labels,
                                   const List<NewString>& values) const {
  Vector result(0.0, static_cast<unsigned>(TotalInputs()));
  for (const NewString& label : labels) {
    const int offset = DetermineMonitorIndex(label);
    const FuzzyValue memberships = FuzzifyMonitor(label, values);
    // Only this monitor's run is overwritten. Every label is fuzzified with the same values list.
    std::memcpy(result.Values() + offset, memberships.Values(),
                memberships.Count() * sizeof(double));
  }
  return result;
}

List<NewString> NeuralNetFuzzifier::MonitorsAbove(const Vector& activations,
                                                  double threshold) const {
  List<NewString> above;
  for (unsigned i = 0; i < activations.Count(); ++i) {
    // The negated comparison also skips NaN activations.
    if (!(activations.Values()[i] > threshold)) continue;
    for (unsigned m = 0; m < offsets_.Count(); ++m) {
      // Only a position equal to some monitor's offset yields a label. Activations at later
      // positions inside a run add nothing.
      if (offsets_.Data()[m] == static_cast<int>(i)) above.Append(labels_.Data()[m]);
    }
  }
  return above;
}

}  // namespace kw
