#pragma once

// The layer sizes of a feed-forward network: index 0 is the input layer, the
// last index the output layer. A default LayerSizes is the default topology
// 33, 16, 33.
//
// Layer l has n_l neurons with m_l synapses each, m_l being the size of the
// next layer (1 for the last layer), and one bias per neuron:
//
//   LayerSizes sizes{2, 1};
//   sizes.WeightCount(0);      // 2 * 1 + 2 = 4
//   sizes.TotalWeightCount();  // 6

#include <initializer_list>

#include "foundation/List.h"

namespace kw {

class LayerSizes : public List<unsigned> {
 public:
  // 33, 16, 33.
  LayerSizes();
  LayerSizes(std::initializer_list<unsigned> sizes);
  LayerSizes(const List<unsigned>& sizes);  // NOLINT: a list of sizes is a topology
  LayerSizes& operator=(const List<unsigned>& sizes);
  LayerSizes* Clone() const override { return new LayerSizes(*this); }

  // An empty topology (no layers).
  static LayerSizes None();

  unsigned Count() const { return List<unsigned>::Count(); }
  // n_l.
  unsigned Size(unsigned layer) const;
  // n_l * m_l.
  unsigned SynapseCount(unsigned layer) const;
  // n_l.
  unsigned BiasCount(unsigned layer) const { return Size(layer); }
  // SynapseCount(l) + BiasCount(l).
  unsigned WeightCount(unsigned layer) const { return SynapseCount(layer) + BiasCount(layer); }
  // Sums over all layers (0 for no layers).
  unsigned SynapseCount() const;
  unsigned BiasCount() const;
  unsigned TotalWeightCount() const;

  // The sizes as decimal integers joined by ",", as in "33,16,33".
  String ToString() const;
};

}  // namespace kw
