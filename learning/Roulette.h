#pragma once

// Roulette-wheel selection: an index drawn with a chance proportional to its
// fitness value.
//
//   unsigned parent = Roulette().ChoseOrganism(fitness);
//
// Stateless; draws from RandomGenerator (the process-wide rand).

#include "learning/Vector.h"

namespace kw {

class Roulette {
 public:
  // r = Next(sum of the values), uniform on [0, sum]; the first index whose
  // running sum reaches r. No such index (an empty list, not-a-number
  // values): NotInitializedException "Error detected during
  // Roulette::ChoseOrganism(). Probability is inconsistent with item
  // fitness. Perhaps not initialized?"
  unsigned ChoseOrganism(const Vector& fitness) const;
};

}  // namespace kw
