/*
 * Evaluates the Gamma function with a Lanczos series for x of at least 0.5 and the reflection
 * formula below that.
 */
#include "learning/GammaFunction.h"

#include <cmath>
#include <numbers>

namespace kw {
namespace {

constexpr double kLanczosG = 7.0;
constexpr double kLanczosCoefficients[9] = {
    0.99999999999980993, 676.5203681218851,     -1259.1392167224028,
    771.32342877765313,  -176.61502916214059,   12.507343278686905,
    -0.13857109526572012, 9.9843695780195716e-6, 1.5056327351493116e-7};

}  // namespace

Double GammaFunction::F(Double x) const {
  const double pi = std::numbers::pi;
  // The reflection recurses once: for x = 0.25 it evaluates F(0.75), which takes the series path.
  if (x < 0.5) return pi / (std::sin(pi * x) * F(1.0 - x));
  const double shifted = x - 1.0;
  double sum = kLanczosCoefficients[0];
  for (int i = 1; i < 9; ++i) sum += kLanczosCoefficients[i] / (shifted + i);
  const double t = shifted + kLanczosG + 0.5;
  return std::sqrt(2.0 * pi) * std::pow(t, shifted + 0.5) * std::exp(-t) * sum;
}

}  // namespace kw
