/*
 * Derives the parameter counts of a feed-forward topology from its list of layer sizes; the
 * per-layer counts feed the totals, and Size checks each position before reading it.
 */
#include "learning/LayerSizes.h"

#include "foundation/TextBuilder.h"

namespace kw {

LayerSizes::LayerSizes() : List<unsigned>{33, 16, 33} {}

LayerSizes::LayerSizes(std::initializer_list<unsigned> sizes) : List<unsigned>(sizes) {}

LayerSizes::LayerSizes(const List<unsigned>& sizes) : List<unsigned>(sizes) {}

LayerSizes& LayerSizes::operator=(const List<unsigned>& sizes) {
  List<unsigned>::operator=(sizes);
  return *this;
}

LayerSizes LayerSizes::None() {
  LayerSizes none;
  // The default constructor fills in 33, 16, 33, so the list is cleared to leave no layers.
  none.Clear();
  return none;
}

unsigned LayerSizes::Size(unsigned layer) const {
  CheckPosition(layer);
  return Data()[layer];
}

unsigned LayerSizes::SynapseCount(unsigned layer) const {
  // For the default topology: 33*16 + 16*33 + 33*1 = 1089 synapses plus 82 biases, 1171 weights in
  // all.
  const unsigned fanOut = layer + 1 < Count() ? Size(layer + 1) : 1;
  return Size(layer) * fanOut;
}

unsigned LayerSizes::SynapseCount() const {
  unsigned total = 0;
  for (unsigned l = 0; l < Count(); ++l) total += SynapseCount(l);
  return total;
}

unsigned LayerSizes::BiasCount() const {
  unsigned total = 0;
  for (unsigned size : *this) total += size;
  return total;
}

unsigned LayerSizes::TotalWeightCount() const { return SynapseCount() + BiasCount(); }

String LayerSizes::ToString() const {
  TextBuilder text(Count() * 4);
  for (unsigned l = 0; l < Count(); ++l) {
    if (l > 0) text.Add(',');
    text.AddNumber(Data()[l]);
  }
  return text.ToString();
}

}  // namespace kw
