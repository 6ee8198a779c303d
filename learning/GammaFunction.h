#pragma once

// The Gamma function by the Lanczos approximation (g = 7, nine coefficients),
// through the reflection formula below 0.5.

#include "learning/ContinuousFunction.h"

namespace kw {

class GammaFunction : public ContinuousFunction {
 public:
  GammaFunction() = default;
  GammaFunction* Clone() const override { return new GammaFunction(*this); }

  Double F(Double x) const override;
};

}  // namespace kw
