#pragma once

// Turns what monitors report (lists of texts) into the input vector of the
// learning organisms: every monitor has a fuzzy set and a place (offset) in
// the vector; the memberships of a monitor's values are averaged into its
// places. The default configuration has nine monitors and 33 inputs:
//
//   NeuralNetFuzzifier fuzzifier;
//   Vector input = fuzzifier.Fuzzify(List<NewString>{"Running Processes"},
//                                    List<NewString>{"bash", "sshd"});
//   List<NewString> loud = fuzzifier.MonitorsAbove(activations, 0.5);

#include "foundation/List.h"
#include "foundation/NewString.h"
#include "learning/FuzzySet.h"
#include "learning/Vector.h"

namespace kw {

class NeuralNetFuzzifier : public Object {
 public:
  // The nine default monitors. Fails with InvalidArgumentException "The
  // number of fuzzy categories specified does not match the inputs for a
  // NN." unless their categories add up to the 33 inputs of the default
  // network.
  NeuralNetFuzzifier();
  NeuralNetFuzzifier* Clone() const override { return new NeuralNetFuzzifier(*this); }

  // Registers a monitor after the others. A label already registered fails
  // with InvalidArgumentException "Label for monitor '<label>' has already
  // been initialized.".
  void AddMonitor(const NewString& label, const FuzzySet& set);

  // The sum of the category counts of all monitors.
  int TotalInputs() const;
  // The offset of the monitor's first input. An unknown label fails with
  // ItemNotFoundException "Error during a call to
  // NeuralNetFuzzifier::DetermineMonitorIndex()." (the lookup's failure
  // attached).
  int DetermineMonitorIndex(const NewString& label) const;
  // The average of the memberships of values in the monitor's set (not a
  // number in every element when there are no values).
  FuzzyValue FuzzifyMonitor(const NewString& label, const List<NewString>& values) const;
  // TotalInputs() elements: each labelled monitor's FuzzifyMonitor of values
  // at its offset, 0 elsewhere.
  Vector Fuzzify(const List<NewString>& labels, const List<NewString>& values) const;
  // The labels of the monitors whose first input is above threshold.
  List<NewString> MonitorsAbove(const Vector& activations, double threshold) const;

  const List<NewString>& GetLabels() const { return labels_; }
  const List<int>& GetOffsets() const { return offsets_; }
  const List<FuzzySet>& GetSets() const { return sets_; }

 private:
  const FuzzySet& SetOf(const NewString& label) const;

  List<NewString> labels_;
  List<int> offsets_;
  List<FuzzySet> sets_;
};

}  // namespace kw
