#pragma once

// What the trainer and the population ask of a learner: activate it with an
// input, train it towards a target, and test how far its output lies from a
// target. The other operations do nothing unless a learner needs them.

#include "learning/Vector.h"

namespace kw {

class Trainable {
 public:
  virtual ~Trainable() = default;

  // One step of the learner's slow clock; nothing by default.
  virtual void Age() {}
  // The output for input.
  virtual Vector Activate(const Vector& input) = 0;
  // One learning step towards target for input.
  virtual void Train(const Vector& input, const Vector& target) = 0;
  // An error measure of the output for input against target (0 is perfect);
  // reset says whether the learner forgets the pass afterwards.
  virtual double Test(const Vector& input, const Vector& target, bool reset) = 0;
  // Loads the learner's training set; nothing by default.
  virtual void LoadTrainingSet() {}
  // The fitness values of the learner's members; empty by default.
  virtual Vector CalculateFitnessValueList() { return Vector(); }

 protected:
  Trainable() = default;
  Trainable(const Trainable&) = default;
  Trainable& operator=(const Trainable&) = default;
};

}  // namespace kw
