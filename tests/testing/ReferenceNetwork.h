/*
 * ReferenceNeuron holds one neuron's outgoing synapses, bias and the input it has summed so far;
 * ReferenceNetwork lays neurons out in rows taken from one flat weight list, and Weights gives
 * them back in that order. Propagate turns each row's outputs into the next row's inputs, and
 * Train runs it without resetting, then walks the rows backwards, each row's deltas becoming the
 * errors of the row before. Summed inputs persist between calls, so every pass must end in
 * ResetNeurons.
 */
#pragma once

// A plain, step-by-step network used as the yardstick of the library's fast
// network: every neuron is an object with its own vectors, the forward pass
// builds a fresh table per layer, and each vector operation is written out
// as the network's documentation states it (a - b is a + (b * -1.0), sums
// start at 0.0 and run in index order). Nothing here is tuned.

#include <cmath>
#include <vector>

namespace kw::test {

using Values = std::vector<double>;

// The result takes a's length; b.at throws when b is shorter.
inline Values Plus(const Values& a, const Values& b) {
  Values result(a.size());
  for (size_t i = 0; i < a.size(); ++i) result[i] = a[i] + b.at(i);
  return result;
}
inline Values Times(const Values& a, double scalar) {
  Values result(a.size());
  for (size_t i = 0; i < a.size(); ++i) result[i] = a[i] * scalar;
  return result;
}
inline Values Minus(const Values& a, const Values& b) { return Plus(a, Times(b, -1.0)); }
inline double Dot(const Values& a, const Values& b) {
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) sum += a[i] * b.at(i);
  return sum;
}
inline double Magnitude(const Values& a) { return std::sqrt(Dot(a, a)); }

// tempCummAct grows with each Activate call and goes back to 0.0 only through
// ReferenceNetwork::ResetNeurons.
struct ReferenceNeuron {
  Values previousWeightChange;
  Values synapses;
  double bias = 0.0;
  double tempCummAct = 0.0;
  double learningRate = 0.4;
  bool isInput = false;
  bool isOutput = false;

  // Input neurons pass their sum on unchanged; the others give the logistic of bias plus sum, cut
  // to exactly 0 or 1 beyond ±45.
  double Activation() const {
    if (isInput) return tempCummAct;
    double x = bias + tempCummAct;
    if (x < -45) return 0.0;
    if (x > 45) return 1.0;
    return 1 / (1 + std::exp(-x));
  }
  Values Activate(const Values& inputs) {
    double sum = 0.0;
    for (double value : inputs) sum += value;
    tempCummAct += sum;
    double a = Activation();
    return Times(synapses, a);
  }
  // Reads the activation left by the forward pass, so it must run before the reset; input neurons
  // keep their bias, output neurons their synapses.
  double Learn(const Values& errors) {
    double a = Activation();
    double delta = 0.0;
    if (!isInput) {
      delta = a * (1 - a) * Dot(errors, synapses);
      bias = bias + learningRate * delta;
    }
    if (!isOutput) {
      // Momentum is 0.8 of the last change, or zero on the first call.
      Values momentum = previousWeightChange.empty() ? Values(synapses.size(), 0.0)
                                                     : Times(previousWeightChange, 0.8);
      Values change = Plus(Times(errors, learningRate * a), momentum);
      previousWeightChange = change;
      synapses = Plus(synapses, change);
    }
    return delta;
  }
};

struct ReferenceNetwork {
  std::vector<unsigned> sizes;
  std::vector<std::vector<ReferenceNeuron>> layers;

  // An output neuron has a single synapse.
  unsigned FanOut(size_t l) const { return l + 1 < sizes.size() ? sizes[l + 1] : 1; }

  void Build(const std::vector<unsigned>& layerSizes, const Values& weights) {
    sizes = layerSizes;
    layers.clear();
    size_t offset = 0;
    for (size_t l = 0; l < sizes.size(); ++l) {
      // Each neuron takes FanOut synapses plus a bias: sizes {2, 3, 1} give 8 values (4 per
      // neuron) to the first row, and 2 to the output row, where the synapses become {1.0}, only
      // slice[1] is read as the bias, and slice[0] is skipped.
      size_t count = sizes[l] * FanOut(l) + sizes[l];
      Values slice(weights.begin() + offset, weights.begin() + offset + count);
      offset += count;
      size_t per = slice.size() / sizes[l];
      std::vector<ReferenceNeuron> row;
      for (size_t i = 0; i < sizes[l]; ++i) {
        ReferenceNeuron neuron;
        neuron.isInput = l == 0;
        neuron.isOutput = l + 1 == sizes.size();
        neuron.synapses = neuron.isOutput
                              ? Values{1.0}
                              : Values(slice.begin() + i * per, slice.begin() + i * per + per - 1);
        neuron.bias = slice[i * per + per - 1];
        row.push_back(neuron);
      }
      layers.push_back(row);
    }
  }

  Values Weights() const {
    Values result;
    for (const auto& row : layers) {
      for (const auto& neuron : row) {
        result.insert(result.end(), neuron.synapses.begin(), neuron.synapses.end());
        result.push_back(neuron.bias);
      }
    }
    return result;
  }

  void ResetNeurons() {
    for (auto& row : layers) {
      for (auto& neuron : row) neuron.tempCummAct = 0.0;
    }
  }

  // M[k] is the list of weighted inputs of neuron k of the layer at hand.
  Values Propagate(const Values& input, bool reset) {
    std::vector<Values> m;
    for (double value : input) m.push_back(Values{value});
    for (auto& row : layers) {
      std::vector<Values> r;
      for (size_t j = 0; j < row.size(); ++j) {
        // Neuron j reads list j and sends its k-th weighted output to list k, the input of neuron
        // k in the next row; output neurons each return one value, so m[0] collects all outputs.
        Values column = row[j].Activate(m.at(j));
        if (r.size() < column.size()) r.resize(column.size());
        for (size_t k = 0; k < column.size(); ++k) r[k].push_back(column[k]);
      }
      m = r;
    }
    if (reset) ResetNeurons();
    return m[0];
  }

  Values Activate(const Values& input) { return Propagate(input, true); }

  double Test(const Values& input, const Values& target, bool reset) {
    Values output = Propagate(input, reset);
    Values e = Minus(target, output);
    // Dividing by the magnitude of a vector of ones scales by the square root of the output count:
    // 4 outputs halve the error.
    return Magnitude(e) / Magnitude(Values(sizes.back(), 1.0));
  }

  Values TrainLayer(size_t l, const Values& errors) {
    Values result;
    for (size_t j = 0; j < layers[l].size(); ++j) {
      // Output neurons see only their own error; the others see every delta of the next row.
      Values e = l + 1 == layers.size() ? Values{errors.at(j)} : errors;
      result.push_back(layers[l][j].Learn(e));
    }
    return result;
  }

  void Train(const Values& input, const Values& target) {
    Values output = Propagate(input, false);
    Values err = Minus(target, output);
    for (size_t l = layers.size(); l-- > 0;) err = TrainLayer(l, err);
    ResetNeurons();
  }
};

}  // namespace kw::test
