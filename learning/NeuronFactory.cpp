/*
 * Registers one Neuron prototype, named "FeedForward", in a process-wide factory, and answers the
 * default-prototype request by looking that key up again.
 */
#include "learning/NeuronFactory.h"

#include "learning/Neuron.h"

namespace kw {
namespace {

constexpr const char* kFeedForward = "FeedForward";

}  // namespace

NeuronFactory& NeuronFactory::Instance() {
  static NeuronFactory instance;
  return instance;
}

void NeuronFactory::Populate() {
  Neuron prototype;
  prototype.SetName(String(kFeedForward));
  AddPrototype(prototype, true);
}

Serializable* NeuronFactory::DefaultPrototype() { return GetPrototypes().Find(String(kFeedForward)); }

}  // namespace kw
