/*
 * Picks an index at random, with a chance proportional to its fitness value, by one draw compared
 * against the running sum.
 */
#include "learning/Roulette.h"

#include "foundation/Exception.h"
#include "foundation/RandomGenerator.h"

namespace kw {

unsigned Roulette::ChoseOrganism(const Vector& fitness) const {
  const double* values = fitness.Values();
  double total = 0.0;
  for (unsigned i = 0; i < fitness.Count(); ++i) total += values[i];
  const double r = RandomGenerator<double>().Next(total);
  double running = 0.0;
  for (unsigned i = 0; i < fitness.Count(); ++i) {
    running += values[i];
    // Values 1 and 3 give total 4. With r = 2.5, index 0 (running 1) is passed, and the search
    // stops at index 1 (running 4).
    if (running >= r) return i;
  }
  throw NotInitializedException(String(
      "Error detected during Roulette::ChoseOrganism(). Probability is inconsistent with item "
      "fitness. Perhaps not initialized?"));
}

}  // namespace kw
