#pragma once

// The factory of neurons ("NeuronFactory"): one prototype, a default Neuron
// under the key "FeedForward", which also stands in for unknown keys. The
// network reads its "Neurons" list through it.

#include "serialization/Factory.h"

namespace kw {

class NeuronFactory : public Factory {
 public:
  NeuronFactory() : Factory(String("NeuronFactory")) {}

  // The process-wide instance.
  static NeuronFactory& Instance();

  String GetFactoryName() const override { return String("NeuronFactory"); }

 protected:
  // The "FeedForward" prototype.
  Serializable* DefaultPrototype() override;

 private:
  void Populate() override;
};

}  // namespace kw
